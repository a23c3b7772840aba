// ScriptRef_Validate: the script values of layer and camera scripts.
#include "runner/layer/layers/script_ref_validate.h"

#include <cstdint>

#include "runner/code/compiled/method_call.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue.h"

// Decides by the value's kind: numbers and booleans pass as they are, an object must be of the
// script-ref kind, and a ref must carry the script tag. Everything else, a null object pointer
// included, leaves the switch for the error.
bool ScriptRef_Validate(const RValue* value, const char* builtinName) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return true;
    case VALUE_OBJECT:
        if (value->pObj && value->pObj->kind == OBJECT_KIND_SCRIPTREF) return true;
        break;
    case VALUE_REF:
        if (static_cast<uint32_t>(static_cast<uint64_t>(value->v64) >> 32) == REF_TAG_SCRIPT)
            return true;
        break;
    default:
        break;
    }
    Error_Report("%s :: invalid script reference", builtinName);
    return false;
}
