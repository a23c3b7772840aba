// Method_GetFunctionIndex: a method back to the script or built-in it calls.
#include "runner/lib/method_function_index.h"

#include "runner/code/builtin_registry.h"
#include "runner/code/code_entry.h"
#include "runner/core/script_ref.h"
#include "runner/run/script_table.h"

// Maps a method object back to a function index by searching tables from their last entry down. A
// compiled function or code unit is looked for among the scripts, and a method with neither is
// matched by handler against the built-in rows.
int32_t Method_GetFunctionIndex(VVObjectBase* method) {
    if (!method || method->kind != OBJECT_KIND_SCRIPTREF) return FUNCTION_INDEX_NONE;
    auto* ref = static_cast<CScriptRef*>(method);
    if (ref->compiledEntry || ref->code) {
        for (int32_t n = Script_Number() - 1; n >= 0; --n) {
            CScript* script = Script_Data(n);
            if (!script) continue;
            bool compiled = ref->compiledEntry && script->entry &&
                            script->entry->function.script == ref->compiledEntry;
            if (compiled || (ref->code && script->code == ref->code))
                return FUNCTION_INDEX_SCRIPT + n;
        }
        // A handler carried beside script code is not tried against the built-in rows.
        return FUNCTION_INDEX_NONE;
    }
    for (int32_t row = Builtin_Count() - 1; row >= 0; --row) {
        const BuiltinFunction* function = Builtin_Row(row);
        // The null test keeps a method without a handler from matching a row whose handler is
        // null.
        if (ref->nativeHandler && function->handler == ref->nativeHandler) return row;
    }
    return FUNCTION_INDEX_NONE;
}
