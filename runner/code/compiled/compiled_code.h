// What the compiled game's functions are written with: the references the loader binds, the
// call-trace record, built-in and method calls, variables by slot id and the with-loop.
//
//   NameRef v_hp = Compiled_VariableRef("hp");           // in the link record's variable list
//   NameRef f_abs = Compiled_FunctionRef("abs");         // in its function list
//   RValue* lfc_Script_heal(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
//                           RValue** args) {
//       CStackTraceScope trace("lfc_Script_heal", 1);
//       Compiled_CallBuiltin(self, other, result, f_abs, args[0]);
//       Compiled_SetVariable(self, v_hp, result);
//       return result;
//   }
#pragma once

#include <cstdint>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/with_iterator.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/variable_access.h"

// A variable reference: the loader replaces -1 by the name's slot id.
constexpr NameRef Compiled_VariableRef(const char* name) {
    return NameRef{name, -1};
}
// A function reference: the loader replaces 0 by the name's FunctionIndex.
constexpr NameRef Compiled_FunctionRef(const char* name) {
    return NameRef{name, 0};
}

// Reads the object's variable (whole) into out; false when it does not exist.
inline bool Compiled_GetVariable(VVObjectBase* object, const NameRef& variable, RValue* out) {
    return Variable_GetFromObject(object, variable.index, ARRAY_INDEX_NONE, out, false, false);
}
// Writes the object's variable (whole).
inline bool Compiled_SetVariable(VVObjectBase* object, const NameRef& variable,
                                 const RValue* value) {
    return Variable_SetOnObject(object, variable.index, ARRAY_INDEX_NONE, value);
}

// Calls the built-in the reference names: Builtin_Call with its FunctionIndex.
template <class... Args>
inline RValue* Compiled_CallBuiltin(VVObjectBase* self, VVObjectBase* other, RValue* result,
                                    const NameRef& function, Args*... args) {
    RValue* argv[] = {args..., nullptr};
    Builtin_Call(self, other, result, static_cast<int32_t>(sizeof...(Args)), function.index, argv);
    return result;
}

// Calls a method value (or a FunctionIndex) through Method_Call.
template <class... Args>
inline RValue* Compiled_CallMethod(VVObjectBase* self, VVObjectBase* other, RValue* result,
                                   const RValue* callee, Args*... args) {
    RValue* argv[] = {args..., nullptr};
    Method_Call(self, other, result, static_cast<int32_t>(sizeof...(Args)), callee, argv);
    return result;
}
