// method: makes a method object over a built-in's handler or another method's function, with
// an optional bound self.
#include "runner/lib/method.h"

#include "runner/code/builtin_registry.h"
#include "runner/code/code_entry.h"
#include "runner/code/code_link.h"
#include "runner/code/error.h"
#include "runner/code/method_call.h"
#include "runner/core/gc.h"
#include "runner/core/rvalue.h"
#include "runner/core/rvalue_convert.h"
#include "runner/core/rvalue_copy.h"
#include "runner/core/script_ref.h"
#include "runner/run/script_table.h"

namespace {

bool IsIndexKind(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
           kind == VALUE_REF;
}

// The self to bind: an object, or null. False after an instance id that names no instance
// (no instance exists before the instance table is built).
bool BoundSelf(const RValue* value, VVObjectBase** self) {
    *self = nullptr;
    if (value->Kind() == VALUE_OBJECT) {
        *self = value->pObj;
        return true;
    }
    if (!IsIndexKind(value->Kind())) return true;
    Error_Report("Unable to find instance for id %d", RValue_ToInt32(value));
    return false;
}

} // namespace

void method(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    VVObjectBase* bound = nullptr;
    if (!BoundSelf(&args[0], &bound)) return;
    const RValue* function = &args[1];
    CScriptRef* source = nullptr;
    const BuiltinFunction* row = nullptr;
    if (function->Kind() == VALUE_OBJECT && function->pObj &&
        function->pObj->kind == OBJECT_KIND_SCRIPTREF)
        source = static_cast<CScriptRef*>(function->pObj);
    else if (IsIndexKind(function->Kind()))
        row = Builtin_Row(RValue_ToInt32(function));
    if (!source && !row) {
        // A script's function index: a method over the script's compiled function.
        CScript* script = IsIndexKind(function->Kind()) && RValue_ToInt32(function) >= FUNCTION_INDEX_SCRIPT
                              ? Script_Data(RValue_ToInt32(function))
                              : nullptr;
        if (script && script->entry) Method_Create(result, script->entry->function.script, bound);
        return;
    }

    auto* made = new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET);
    if (source) {
        made->code = source->code;
        made->nativeHandler = source->nativeHandler;
        made->compiledEntry = source->compiledEntry;
    } else {
        made->nativeHandler = row->handler;
    }
    if (bound) {
        RValue_SetObject(&made->boundSelf, bound);
        GC_WriteBarrier(made, bound);
    }
    RValue_Free(result);
    RValue_SetObject(result, made);
}
