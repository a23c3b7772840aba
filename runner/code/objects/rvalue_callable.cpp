// RValue_IsCallable over the built-in table and the script table.
#include "runner/code/objects/rvalue_callable.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"

namespace {

// Decides whether a value can be called by reducing it to an object test or to an integer. Objects
// pass on their kind alone, while the numeric kinds are cut to an integer that NamesFunction looks
// up, first among the built-in rows and then among the scripts.
constexpr uint32_t kScriptRefTag = 0x01000005;

bool NamesFunction(int64_t index) {
    if (index >= 0 && index < Builtin_Count()) return true;
    // Without the INT32_MAX bound the cast would cut 4295067296 to 100000 and find a script that
    // the value does not name.
    return index >= FUNCTION_INDEX_SCRIPT && index <= INT32_MAX &&
           Script_Exists(static_cast<int32_t>(index));
}

} // namespace

bool RValue_IsCallable(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_OBJECT:
        return value->pObj && value->pObj->kind == OBJECT_KIND_SCRIPTREF;
    case VALUE_REAL:
    case VALUE_BOOL:
        return NamesFunction(Double_TruncInt64(value->val));
    case VALUE_INT32:
        return NamesFunction(value->v32);
    case VALUE_INT64:
        return NamesFunction(value->v64);
    case VALUE_REF:
        // The high half must hold the tag; the low half, read as v32, is the index.
        return static_cast<uint32_t>(static_cast<uint64_t>(value->v64) >> 32) == kScriptRefTag &&
               NamesFunction(value->v32);
    default:
        return false;
    }
}
