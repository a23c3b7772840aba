// The running code's arguments: what the argument built-in variables read and write.
#pragma once

#include <cstdint>

struct RValue;

// The current argument array (null when none) and its count.
extern RValue* g_CurrentArguments;
extern int32_t g_CurrentArgumentCount;
