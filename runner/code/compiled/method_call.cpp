// Method_Call and Method_Create.
#include "runner/code/compiled/method_call.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/objects/script_ref_call.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

#include <alloca.h>

namespace {

// Calls method values and makes them over compiled functions. Method_Call sorts the callee by
// kind: a number or script ref is checked as an index and turned into an unbound method by the
// method built-in, while a function object is used directly. Both ways end in CallFunction, which
// picks between the compiled entry point and ScriptRef_Call. Method_Create makes a fresh object
// for each call and does not use the cache of unbound methods.
constexpr const char* kNotAMethod = "argument is not a method, unable to call";

bool IsFunctionIndexKind(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// Code indices between the built-in rows and 100000 are refused here, although the method built-in
// would look them up.
bool IsCallableIndex(int32_t index) {
    if (index >= 0 && index < Builtin_Count()) return true;
    return index >= FUNCTION_INDEX_SCRIPT && Script_Exists(index);
}

// Runs the function object: compiled entry points with the caller's pointers, the rest with
// counted copies laid side by side.
void CallFunction(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                  CScriptRef* method, RValue** args) {
    // The result is undefined before the call, so a function that writes nothing still leaves a
    // valid value.
    RValue_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    if (method->compiledEntry) {
        // The bound object replaces self only; other is passed on unchanged.
        VVObjectBase* bound =
            method->boundSelf.Kind() == VALUE_OBJECT ? method->boundSelf.pObj : nullptr;
        method->compiledEntry(bound ? bound : self, other, result, argc, args);
        return;
    }
    // The extra byte keeps the request above zero when there are no arguments.
    auto* copies =
        static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>(argc > 0 ? argc : 0) + 1));
    for (int32_t i = 0; i < argc; ++i)
        RValue_CopyInto(&copies[i], args[i]);
    // A destructor frees the copies, so they are also released when the call leaves by an
    // exception.
    struct Release {
        RValue* values;
        int32_t count;
        ~Release() {
            for (int32_t i = 0; i < count; ++i)
                RValue_Free(&values[i]);
        }
    } release{copies, argc};
    ScriptRef_Call(self, other, result, method, argc, copies);
}

} // namespace

void Method_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                 const RValue* callee, RValue** args) {
    uint32_t kind = callee->Kind();
    // The upper half of a ref is its tag and the lower half its index: 0x01000005000186A3 has the
    // script tag and index 100003, the script in row 3.
    if (kind == VALUE_REF && static_cast<uint32_t>(callee->v64 >> 32) != REF_TAG_SCRIPT) {
        Error_Report("%s", kNotAMethod);
        return;
    }
    if (kind == VALUE_REF || IsFunctionIndexKind(kind)) {
        int32_t index = kind == VALUE_REF ? callee->v32 : RValue_ToInt32(callee);
        if (!IsCallableIndex(index)) {
            Error_Report("attempting to call invalid function with script index %d", index);
            Error_Report("%s", kNotAMethod);
            return;
        }
        // Slot 0 receives the method; slots 1 and 2 are its arguments, an undefined target and the
        // index. With no target the method comes from the cache, so repeated calls of one index
        // reuse the same object.
        RValue made[3]{};
        made[1].kind = VALUE_UNDEFINED;
        made[2].val = index;
        made[2].kind = VALUE_REAL;
        made[0].kind = VALUE_UNDEFINED;
        method(&made[0], self, other, 2, &made[1]);
        // If no method could be made, slot 0 stays undefined and nothing is called.
        if (RValue_IsFunctionObject(&made[0]))
            CallFunction(self, other, result, argc, static_cast<CScriptRef*>(made[0].pObj), args);
        RValue_Free(&made[0]);
        return;
    }
    if (!RValue_IsFunctionObject(callee)) {
        Error_Report("%s", kNotAMethod);
        return;
    }
    CallFunction(self, other, result, argc, static_cast<CScriptRef*>(callee->pObj), args);
}

void Method_Create(RValue* result, ScriptFunction entry, VVObjectBase* boundSelf) {
    auto* method = new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET);
    RValue_Free(result);
    RValue_SetObject(result, method);
    if (boundSelf) {
        RValue_SetObject(&method->boundSelf, boundSelf);
        GC_WriteBarrier(method, boundSelf);
    }
    method->compiledEntry = entry;
    CScript* script = Script_FindByFunction(entry);
    // A function that belongs to no script still gives a callable method, but without a prototype
    // or the constructor flag.
    if (!script) return;
    if (script->codeIndex < 0) method->flags |= OBJECT_FLAG_CONSTRUCTOR;
    method->prototype = Script_StaticsOf(script);
    GC_WriteBarrier(method, method->prototype);
}

void RValue_MakeMethod(RValue* result, ScriptFunction entry, VVObjectBase* boundSelf) {
    Method_Create(result, entry, boundSelf);
}
