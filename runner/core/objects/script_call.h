// Calling values that hold methods.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

// True only for an object value holding a function object (a method). Arrays, pointers,
// vectors, accessors and iterators report "unhandled type for JS_IsCallable %d".
bool JS_IsCallable(const RValue* value);

// Runs a function object with self and other (the code layer's ScriptRef_Call, set at
// start-up): 0 called, 2 a script exception is in flight.
using FunctionObjectRunner = int32_t (*)(VVObjectBase* self, VVObjectBase* other, RValue* result,
                                         VVObjectBase* function, int32_t argc, RValue* args);
void JS_SetFunctionRunner(FunctionObjectRunner runner);
// Runs the function object through the runner set; ends the process when none is set.
int32_t JS_RunFunction(VVObjectBase* self, VVObjectBase* other, RValue* result,
                       VVObjectBase* function, int32_t argc, RValue* args);
// Calls the method the value holds with self as self and other: 0 called, 2 a script
// exception is in flight, 1 not callable.
int32_t Method_CallIfCallable(VVObjectBase* self, RValue* result, const RValue* value, int32_t argc,
                              RValue** args);
