// F_JS_ToPrimitive and JS_DefaultValue: an object's primitive value from its valueOf and
// toString members, called as script functions.
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_accessor.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/values/rvalue_copy.h"

#include <cstring>
#include <limits>

namespace {

// Turns a value into a primitive, calling an object's own script methods where needed.
// F_JS_ToPrimitive copies primitives and sends objects to JS_DefaultValue, which asks
// ToStringFirst for the order, fetches each method with ReadMember and runs it on the object. The
// first primitive returned wins.
bool ToStringFirst(const VVObjectBase* object, int32_t hint) {
    if (hint == HINT_STRING) return true;
    // A number hint rules out toString even for a "Date"; with other hints the class name decides.
    if (hint == 0 || hint == VALUE_INT32 || hint == VALUE_INT64) return false;
    return object && object->className && std::strcmp(object->className, "Date") == 0;
}

// A counted copy of the member, its getter run: through the object's own hook, else its
// prototypes.
void ReadMember(VVObjectBase* object, RValue* member, const char* name) {
    RValue cell{};
    JS_GetOwnProperty(object, &cell, name);
    if (cell.Kind() == VALUE_UNSET && object->prototype)
        JS_GetProperty(object->prototype, &cell, name);
    if (RValue_IsAccessor(&cell)) {
        RValue_InitUnset(member);
        Accessor_CallGetter(object, member, &cell);
    } else {
        // The look-ups return uncounted bit copies, so a counted one is made here for
        // JS_DefaultValue to free.
        RValue_Copy(member, &cell);
    }
}

} // namespace

int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint) {
    if (RValue_IsPrimitive(value)) {
        RValue_Copy(result, value);
        return CONVERT_DONE;
    }
    if (value->Kind() == VALUE_OBJECT) return JS_DefaultValue(value->pObj, result, hint);
    Error_Report("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(value->Kind()));
    return CONVERT_FAILED;
}

int32_t JS_DefaultValue(VVObjectBase* object, RValue* result, int32_t hint) {
    bool stringFirst = ToStringFirst(object, hint);
    // String order tries toString and then valueOf. Number order has a count of 1 and tries
    // valueOf alone.
    const char* const names[2] = {stringFirst ? "toString" : "valueOf", "valueOf"};
    int32_t count = stringFirst ? 2 : 1;
    for (int32_t i = 0; object && i < count; ++i) {
        RValue member{};
        ReadMember(object, &member, names[i]);
        if (!JS_IsCallable(&member)) {
            RValue_Free(&member);
            continue;
        }
        RValue called{};
        called.kind = VALUE_UNDEFINED;
        int32_t status = JS_RunFunction(object, object, &called, member.pObj, 0, nullptr);
        RValue_Free(&member);
        // An exception ends the conversion at once, without trying the next method.
        if (status == CONVERT_EXCEPTION) {
            RValue_Free(&called);
            return status;
        }
        if (RValue_IsPrimitive(&called)) {
            // The bits move to result and called is not freed, so result takes over its reference.
            std::memcpy(static_cast<void*>(result), &called, sizeof(RValue));
            return CONVERT_DONE;
        }
        RValue_Free(&called);
    }
    // With no primitive found, or a null object, string order fails, while number order succeeds
    // with NaN.
    if (stringFirst) return CONVERT_FAILED;
    result->val = std::numeric_limits<double>::quiet_NaN();
    result->flags = 0;
    result->kind = VALUE_REAL;
    return CONVERT_DONE;
}
