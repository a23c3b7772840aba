// The running code's arguments.
#include "runner/code/objects/script_arguments.h"

RValue* g_CurrentArguments = nullptr;
int32_t g_CurrentArgumentCount = 0;
