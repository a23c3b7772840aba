// Script objects: the root prototypes, plain structs, function objects and member look-up.
#pragma once

#include <cstdint>

#include "runner/core/objects/script_function.h"

class VVObjectBase;
struct RValue;

// The "Object" prototype, made with its "Function" prototype on first call.
VVObjectBase* JS_CreateObjectPrototype();
// result: a new plain object (extensible, class "Object", the hooks, the "Object" prototype).
void JS_CreateObject(RValue* result);
// A new function object of class "Function" with the handler and a "length" member; a
// constructible one constructs plain objects.
VVObjectBase* JS_CreateBuiltinFunction(BuiltinHandler handler, int32_t length, bool constructible);
// 1 when the function's prototype (fixed slot 0) is on the chain of the value's object, 0 when
// not or when the value is no object, 2 when the function has no object prototype.
int32_t JS_FunctionHasInstance(VVObjectBase* function, const RValue* value);
// Gives an object the three property hooks of script objects.
void JS_SetDefaultHooks(VVObjectBase* object);
// Copies the object's own member of that name into result; unset when absent.
void JS_DefaultGetOwnProperty(VVObjectBase* object, RValue* result, const char* name);
// The member along the prototype chain through the objects' hooks; returns the result's kind.
uint32_t JS_GetProperty(VVObjectBase* object, RValue* result, const char* name);

// The default toString of plain objects: "{ name : value, ... }" of the own members, then the
// property members of the prototypes.
void Struct_DefaultToString(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                            RValue* args);

// The value becomes a new plain object; returns it.
VVObjectBase* Struct_CreateValue(RValue* value);
// Makes a new plain object a struct: extensible, class "Object", hooks, the struct prototype.
void Struct_InitObject(RValue* value);
// The value becomes a new empty method object.
void ScriptRef_CreateValue(RValue* value);

// The root prototypes (null until made).
extern VVObjectBase* g_ObjectPrototype;
// Forgets the shared prototype of structs (shut-down, with the global object container).
void Struct_ForgetPrototype();
extern VVObjectBase* g_FunctionPrototype;
