// Running a function object from native code.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// Runs a function object with its bound self when it has one; 0, or 2 when a script exception
// is in flight afterwards.
int32_t ScriptRef_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, VVObjectBase* function,
                       int32_t argc, RValue* args);
