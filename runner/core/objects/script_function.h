// Signatures of the functions scripts call: compiled script functions and built-in handlers.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// A compiled script or method: (self, other, result, argument count, argument pointers).
using ScriptFunction = RValue* (*)(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                                   RValue** args);
// A built-in function: (result, self, other, argument count, contiguous arguments).
using BuiltinHandler = void (*)(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                                RValue* args);
