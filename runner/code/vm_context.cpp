// The interpreter's current run.
#include "runner/code/vm_context.h"

VMContext* g_VMCurrentContext = nullptr;
