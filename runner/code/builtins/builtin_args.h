// Helpers of built-in handlers: a guard that gives a fixed-count handler all its arguments, and
// the result setters.
#pragma once

#include <cstdint>

#include "runner/code/builtins/builtin_result.h"
#include "runner/core/objects/handler_call.h"
#include "runner/core/objects/script_function.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

// Runs the handler with at least N arguments: when the caller passed fewer, the missing ones
// read as undefined, so the readers report them instead of reading past the caller's values.
template <int32_t N, BuiltinHandler Handler>
void Builtin_Fixed(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                   RValue* args) {
    if (argc >= N) {
        Handler(result, self, other, argc, args);
        return;
    }
    Handler_Call(Handler, N, result, self, other, argc, args);
}

inline void Result_SetReal(RValue* result, double d) {
    RealResult(result, d);
}

inline void Result_SetBool(RValue* result, bool b) {
    RValue_Free(result);
    result->val = b ? 1.0 : 0.0;
    result->flags = 0;
    result->kind = VALUE_BOOL;
}

inline void Result_SetUndefined(RValue* result) {
    RValue_SetUndefined(result);
}
