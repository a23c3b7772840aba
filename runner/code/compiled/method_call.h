// Method values for compiled code: calling a method or a function index, and making methods
// over compiled entry points.
#pragma once

#include <cstdint>

#include "runner/core/objects/script_function.h"

class VVObjectBase;
struct RValue;

// The ref tag of script references: such a ref calls as its index.
constexpr uint32_t REF_TAG_SCRIPT = 0x01000005;

// Calls the callee (a method, or a FunctionIndex as a number or script ref) with the arguments.
// A compiled method runs directly with the caller's argument pointers, any other through
// ScriptRef_Call; a method bound to an object runs with it as self.
void Method_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                 const RValue* callee, RValue** args);
// result: a new method over the compiled entry point, bound to boundSelf when given. A
// script's method takes the script's statics object as prototype; a constructor script's
// method is marked constructible.
void Method_Create(RValue* result, ScriptFunction entry, VVObjectBase* boundSelf);
void RValue_MakeMethod(RValue* result, ScriptFunction entry, VVObjectBase* boundSelf);
