// Running a built-in handler with at least the arguments it reads: every road into a handler
// (a row by number, a native function value, an accessor, an extension's handler) calls it here.
#pragma once

#include <cstdint>

#include "runner/core/objects/script_function.h"

// Runs the handler with at least count arguments: when the caller passed fewer, the missing ones
// read as undefined (the given ones are copied as bytes, not counted), so the handler's readers
// report them instead of reading past the caller's values. It is still told argc.
void Handler_Call(BuiltinHandler handler, int32_t count, RValue* result, VVObjectBase* self,
                  VVObjectBase* other, int32_t argc, RValue* args);
