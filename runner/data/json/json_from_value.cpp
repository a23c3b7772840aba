// Script values and ds maps to json-c objects: the replacer, the special texts, the cycle guard
// and the nesting bound.
#include "runner/data/json/json_convert.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json-c/json_object.h>

#include "runner/code/compiled/method_call.h"
#include "runner/code/objects/held_value.h"
#include "runner/code/objects/rvalue_callable.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/ref_type.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/core/values/visited_set.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/json/json_special_text.h"
#include "runner/data/json/json_state.h"
#include "runner/data/json/json_walk.h"

// Builds json-c trees from script values and ds containers by mutual recursion. Json_FromRValue is
// the step taken for each value: it counts the depth, lets the replacer swap the value, then
// Convert picks the JSON form by kind, and the container builders call Json_FromRValue again for
// their members. The builders mark their container as visited while they work and Convert looks
// there first, so a container met again inside itself becomes null. Unfinished trees are held by
// JsonObjectPtr and released to the caller, who then owns them.
void JsonObjectPut::operator()(json_object* json) const {
    json_object_put(json);
}

namespace {

// The number of Json_FromRValue calls now open. A conversion started from inside a replacer adds
// to the same count, so the bound covers both together.
int32_t g_depth = 0;

// One level of nesting.
class DepthScope {
  public:
    DepthScope() { ++g_depth; }
    ~DepthScope() { --g_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

// Asks for each element just before converting it, and a null answer ends the array early. The
// index is handed on as text ("0", "1") because the replacer receives it as the key; ten digits
// and the terminator fit in the buffer.
json_object* IndexedArray(int32_t count, const RValue* (*at)(void*, int32_t), void* context) {
    JsonObjectPtr array(json_object_new_array());
    char key[16];
    for (int32_t i = 0; i < count; ++i) {
        const RValue* value = at(context, i);
        if (!value) break;
        std::snprintf(key, sizeof key, "%d", i);
        json_object_array_add(array.get(), Json_FromRValue(key, value));
    }
    return array.release();
}

json_object* FromList(CDS_List* list) {
    CVisitScope visit(list);
    // The entries are gathered before the first element is converted, and the loop runs over them
    // instead of the list.
    CJsonEntries entries = JsonWalk_ListEntries(list);
    return IndexedArray(
        entries.count,
        [](void* e, int32_t i) -> const RValue* {
            return static_cast<CJsonEntries*>(e)->values[size_t(i)].Get();
        },
        &entries);
}

json_object* FromArray(RValueArray* array) {
    if (!array) return json_object_new_array();
    CVisitScope visit(array);
    // The length is read again for every element: a replacer may shorten the array.
    return IndexedArray(
        array->length,
        [](void* a, int32_t i) -> const RValue* {
            auto* held = static_cast<RValueArray*>(a);
            return i < held->length ? held->Item(i) : nullptr;
        },
        array);
}

json_object* FromInt64(int64_t v) {
    // Both ends of the 32-bit range are left out: 2147483647 goes on to the next test and is
    // written as a double.
    if (v >= -2147483647 && v <= 2147483646) return json_object_new_int(static_cast<int32_t>(v));
    auto d = static_cast<double>(v);
    // A double is used only when it gives the same integer back: 9007199254740992 passes, while
    // 9007199254740993 rounds to its neighbour and becomes special text. The range is tested
    // before the cast back, which would be undefined outside it; the largest int64 rounds up to
    // 9223372036854775808.0 and stops there.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<int64_t>(d) == v)
        return json_object_new_double(d);
    return json_object_new_string(JsonSpecial_Int64Text(v).c_str());
}

json_object* FromRef(const RValue* value) {
    // The upper 32 bits of a reference are its tag; the index is read through v32.
    auto tag = static_cast<uint32_t>(static_cast<uint64_t>(value->v64) >> 32);
    return json_object_new_string(JsonSpecial_RefText(tag, value->v32).c_str());
}

json_object* Convert(const RValue* value) {
    // The marks are tested before the kind, because a marked value names a ds container by its
    // index and the switch below would write it as its plain kind.
    if (value->kind & DS_MARK_MAP) {
        CDS_Map* map = g_DsMapPool.Get(JsonWalk_MarkedIndex(value));
        return map && !VisitedSet_Contains(map) ? Json_FromDsMap(map) : nullptr;
    }
    if (value->kind & DS_MARK_LIST) {
        CDS_List* list = g_DsListPool.Get(JsonWalk_MarkedIndex(value));
        return list && !VisitedSet_Contains(list) ? FromList(list) : nullptr;
    }
    switch (value->Kind()) {
    case VALUE_REAL:
        // JSON has no number for NaN or the infinities, so these go out as special texts.
        if (std::isnan(value->val) || std::isinf(value->val))
            return json_object_new_string(JsonSpecial_RealText(value->val));
        return json_object_new_double(value->val);
    case VALUE_STRING: {
        const char* text = RValue_GetText(value);
        return json_object_new_string(text ? text : "");
    }
    case VALUE_ARRAY:
        return VisitedSet_Contains(value->pRefArray) ? nullptr : FromArray(value->pRefArray);
    case VALUE_PTR: {
        if (!value->ptr) return nullptr;
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_OBJECT:
        if (!value->pObj || VisitedSet_Contains(value->pObj)) return nullptr;
        return Struct_GetVariableNames(value->pObj);
    case VALUE_INT32:
        return json_object_new_int(value->v32);
    case VALUE_INT64:
        return FromInt64(value->v64);
    case VALUE_BOOL:
        return json_object_new_boolean(value->val != 0);
    case VALUE_REF:
        return FromRef(value);
    default:
        return nullptr;
    }
}

} // namespace

json_object* Json_FromRValue(const char* key, const RValue* value) {
    // Past the bound the conversion stops; where errors do not throw the value is cut as null.
    if (g_depth >= JSON_MAX_DEPTH) {
        Error_Report("JSON nesting deeper than %d levels", JSON_MAX_DEPTH);
        return nullptr;
    }
    DepthScope depth;
    // Declared outside the block below, since value may point into it until Convert has returned.
    CHeldValue replaced;
    // The replacer sees a container before its members. What it returns is what Convert walks, so
    // the members of a returned struct or array are passed to the replacer in their turn. The top
    // value has the key "".
    if (JsonReplacer && RValue_IsCallable(JsonReplacer)) {
        CHeldValue arguments[2];
        RValue_InitString(arguments[0].Get(), key ? key : "");
        RValue_Copy(arguments[1].Get(), value);
        RValue* pointers[2] = {arguments[0].Get(), arguments[1].Get()};
        Method_Call(g_GlobalObject, g_GlobalObject, replaced.Get(), 2, JsonReplacer, pointers);
        value = replaced.Get();
    }
    // Taken after this level's replacer call. Inner levels take it again while the outer ones
    // still hold it, so the lock has to allow re-entry by its own thread.
    DsLock lock;
    return Convert(value);
}

json_object* Json_FromDsMap(CDS_Map* map) {
    DsLock lock;
    CVisitScope visit(map);
    CJsonEntries entries = JsonWalk_MapEntries(map);
    JsonObjectPtr object(json_object_new_object());
    for (int32_t i = 0; i < entries.count; ++i) {
        const char* name = entries.keys[size_t(i)].c_str();
        json_object_object_add(object.get(), name,
                               Json_FromRValue(name, entries.values[size_t(i)].Get()));
    }
    return object.release();
}

json_object* Struct_GetVariableNames(VVObjectBase* object) {
    CVisitScope visit(object);
    JsonObjectPtr json(json_object_new_object());
    CJsonWalkStacks stacks;
    JsonWalk_Members(object, stacks, [&](const char* name, const RValue* value) {
        // The copy keeps the name usable across Json_FromRValue, which may run script code.
        const std::string key = name;
        json_object_object_add(json.get(), key.c_str(), Json_FromRValue(key.c_str(), value));
    });
    return json.release();
}
