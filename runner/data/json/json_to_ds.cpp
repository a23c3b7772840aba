// JSON to ds maps and lists: the builders of json_decode and of secured maps.
#include "runner/data/json/json_convert.h"

#include <memory>

#include <json-c/json_object.h>
#include <json-c/linkhash.h>

#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_nested.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/json/json_special_text.h"

namespace {

// Turns json-c documents into ds maps and lists, depth first. The fillers pass each member or
// element to ToStored, which converts a scalar through Json_ToDsValue or builds a nested container
// and stores its pool index as a real with a map or list mark in the kind. That mark is all that
// tells a nested container from an ordinary number.
void SetMarked(RValue* out, int32_t index, uint32_t mark) {
    out->val = index;
    out->flags = 0;
    out->kind = VALUE_REAL | mark;
}

// The stored form of a member or element: nested containers built and marked.
void ToStored(json_object* json, RValue* out) {
    switch (json_object_get_type(json)) {
    case json_type_null:
        RValue_InitUndefined(out);
        break;
    case json_type_object:
        SetMarked(out, Json_ToDsMap(json), DS_MARK_MAP);
        break;
    case json_type_array:
        SetMarked(out, Json_ToDsList(json), DS_MARK_LIST);
        break;
    default:
        Json_ToDsValue(json, out);
        break;
    }
}

} // namespace

// Booleans are stored as the reals 1 and 0. Null stays undefined, and so would an object or array,
// which ToStored handles before it gets here.
void Json_ToDsValue(json_object* json, RValue* out) {
    RValue_InitUndefined(out);
    switch (json_object_get_type(json)) {
    case json_type_boolean:
        out->val = json_object_get_boolean(json) ? 1.0 : 0.0;
        out->kind = VALUE_REAL;
        break;
    case json_type_double:
        out->val = json_object_get_double(json);
        out->kind = VALUE_REAL;
        break;
    case json_type_int:
        // json_object_get_int clamps to the 32-bit range, so 3000000000 is stored as 2147483647.
        out->val = json_object_get_int(json);
        out->kind = VALUE_REAL;
        break;
    case json_type_string: {
        const char* text = json_object_get_string(json);
        // JsonKeepSpecialText is not consulted on this path: a special text is decoded whatever
        // the flag says.
        if (!JsonSpecial_Decode(text, out)) RValue_InitString(out, text);
        break;
    }
    default:
        break;
    }
}

void Json_FillDsMap(json_object* json, CDS_Map* map) {
    json_object_object_foreach(json, name, member) {
        RValue key;
        RValue_InitString(&key, name);
        RValue value;
        ToStored(member, &value);
        // A key the map has keeps its value; a container built for the refused one goes.
        if (!map->Add(&key, &value) && (value.kind & (DS_MARK_MAP | DS_MARK_LIST)))
            DsNested_Release(&value);
        RValue_Free(&key);
        RValue_Free(&value);
    }
}

void Json_FillDsList(json_object* json, CDS_List* list) {
    auto length = json_object_array_length(json);
    for (size_t i = 0; i < length; ++i) {
        RValue value;
        ToStored(json_object_array_get_idx(json, i), &value);
        list->Add(&value);
        RValue_Free(&value);
    }
}

// The lock must allow re-entry, since a nested object comes back here through ToStored while the
// outer call still holds it. A json that is not an object gives an empty map.
int32_t Json_ToDsMap(json_object* json) {
    DsLock lock;
    auto map = std::make_unique<CDS_Map>();
    if (json_object_is_type(json, json_type_object)) Json_FillDsMap(json, map.get());
    // The index is taken after the filling, so nested maps have theirs before the outer one. Until
    // release() hands the map to the pool, the unique_ptr deletes it on the early return.
    int32_t index = DsMap_NewIndex();
    if (index < 0) return -1;
    g_DsMapPool.slots[index] = map.release();
    return index;
}

// Unlike Json_ToDsMap this does not check the type, so the caller must pass an array.
int32_t Json_ToDsList(json_object* json) {
    auto list = std::make_unique<CDS_List>();
    Json_FillDsList(json, list.get());
    int32_t index = DsList_NewIndex();
    if (index < 0) return -1;
    g_DsListPool.slots[index] = list.release();
    return index;
}

// An index is returned only for a map built here, when mapIndex is negative. Filling an existing
// map returns -1, as do an unknown index, null text and text whose top level is not an object.
int32_t Json_TextToDsMap(const char* text, int32_t mapIndex) {
    int32_t error = 0;
    JsonObjectPtr json(text ? Json_Tokenize(text, &error) : nullptr);
    if (!json || !json_object_is_type(json.get(), json_type_object)) return -1;
    DsLock lock;
    if (mapIndex < 0) return Json_ToDsMap(json.get());
    if (CDS_Map* map = g_DsMapPool.Get(mapIndex)) Json_FillDsMap(json.get(), map);
    return -1;
}
