// Calling a built-in function by row from compiled code, and the built-in being run.
#pragma once

#include <cstdint>

struct BuiltinFunction;
struct RValue;
class VVObjectBase;

// The row being run by Builtin_Call; null outside one. Argument errors take its name.
extern const BuiltinFunction* g_CurrentBuiltin;

// Copies the pointed-to arguments side by side (no counting), sets the result undefined and
// runs row index as the current built-in. An index outside the table runs nothing.
void Builtin_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                  int32_t index, RValue** args);
