// Kind tests of the script conversions and the object protocol.
#pragma once

#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue.h"

// Number, string, undefined, int32, int64, null, bool and ref.
inline bool RValue_IsPrimitive(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF:
        return true;
    default:
        return false;
    }
}

// An object value holding an object of that ObjectKind.
inline bool RValue_HoldsObjectKind(const RValue* value, int32_t objectKind) {
    return value->Kind() == VALUE_OBJECT && value->pObj && value->pObj->kind == objectKind;
}

// A member cell holding an accessor object (getter and setter).
inline bool RValue_IsAccessor(const RValue* value) {
    return RValue_HoldsObjectKind(value, OBJECT_KIND_SCRIPT_ACCESSOR);
}

// An object value holding a function object.
inline bool RValue_IsFunctionObject(const RValue* value) {
    return RValue_HoldsObjectKind(value, OBJECT_KIND_SCRIPTREF);
}
