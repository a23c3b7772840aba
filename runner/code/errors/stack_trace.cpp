// The head of the call-trace chain.
#include "runner/code/errors/stack_trace.h"

StackTraceRecord* g_StackTraceHead = nullptr;
