// Running a function object from native code.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// Runs a function object (its native handler, else its compiled entry point) with its bound self
// when it has one, self on the owner stack. Returns 0; 2 is kept for a script exception of the
// interpreter in flight. A function with neither does nothing.
int32_t ScriptRef_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, VVObjectBase* function,
                       int32_t argc, RValue* args);
