// Helpers of the rollback built-ins.
#include "runner/rollback/builtin_helpers.h"

#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/rollback/rollback_state.h"

// Gives the rollback built-ins a checked struct argument, a boolean result and a lock test that
// raises its own error.
VVObjectBase* RollbackArg_Struct(const RValue* args, int32_t argc, int32_t position) {
    if (position >= argc || args[position].Kind() != VALUE_OBJECT) return nullptr;
    VVObjectBase* o = args[position].pObj;
    return o && o->kind == OBJECT_KIND_STRUCT ? o : nullptr;
}

void RollbackResult_Bool(RValue* result, bool value) {
    // Freed first, since overwriting the fields would lose track of what the old value held.
    RValue_Free(result);
    result->val = value ? 1.0 : 0.0;
    result->flags = 0;
    result->kind = VALUE_BOOL;
}

bool Rollback_RefuseWhenLocked(const char* name) {
    // On true the error is already reported, so the caller just returns.
    if (!g_Rollback.definitionsLocked) return false;
    Error_Report("%s must be called before rollback_create_game and rollback_join_game.", name);
    return true;
}
