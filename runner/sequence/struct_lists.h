// Results of the sequence and curve structs' built-ins and properties: a struct, and the child
// lists, read as new arrays of structs and written only whole, every element checked first.
#pragma once

#include <optional>
#include <vector>

#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"

// The struct, or -1 for none.
inline void StructResult_Object(RValue* result, VVObjectBase* object) {
    RValue_Free(result);
    result->v64 = 0;
    result->flags = 0;
    if (object)
        RValue_SetObject(result, object);
    else
        RealResult(result, -1);
}

// The whole list as a new array, or one element; `outOfRange` reports (index, count).
template <class T>
void StructResult_List(RValue* result, const std::vector<T*>& items, int32_t index,
                       const char* outOfRange) {
    const auto count = int32_t(items.size());
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index >= count)
            Error_Report(outOfRange, index, count);
        else
            StructResult_Object(result, items[size_t(index)]);
        return;
    }
    RValueArray* array = ArrayResult_Make(result, count);
    for (int32_t i = 0; i < count; ++i) {
        RValue v{};
        RValue_SetObject(&v, items[size_t(i)]);
        ArrayResult_Store(array, i, &v);
    }
}

// The elements of a whole-list write, each a struct of the kind; nothing after a reported error,
// for a value that is not an array, or for an indexed write. `what` names the kind in the error.
template <class T>
std::optional<std::vector<T*>> StructResult_Written(const RValue* value, int32_t index,
                                                    int32_t kind, const char* property,
                                                    const char* what) {
    if (index != ARRAY_INDEX_NONE) {
        Error_Report("Can't currently set an individual element of the %s property", property);
        return std::nullopt;
    }
    if (value->Kind() != VALUE_ARRAY || !value->pRefArray) return std::nullopt;
    RValueArray* array = value->pRefArray;
    std::vector<T*> items;
    for (int32_t i = 0; i < array->Length(); ++i) {
        const RValue* item = array->Item(i);
        if (item->Kind() != VALUE_OBJECT || !item->pObj || item->pObj->kind != kind) {
            Error_Report("Entry %d in array passed to %s property is not %s", i, property, what);
            return std::nullopt;
        }
        items.push_back(static_cast<T*>(item->pObj));
    }
    return items;
}
