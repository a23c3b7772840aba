// The index of a marked value and the counted copies of a ds container's entries.
#include "runner/data/json/json_walk.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"

// Reads the index out of a marked value and copies the entries of a ds container for the writers.
// The entries are held copies, so they stay valid if the container changes during writing. For the
// index, the whole 64-bit payload is moved and the marks are masked off, so RValue_ToInt32 sees an
// ordinary number.
int32_t JsonWalk_MarkedIndex(const RValue* value) {
    RValue plain;
    plain.v64 = value->v64;
    plain.flags = 0;
    plain.kind = value->kind & KIND_MASK;
    return RValue_ToInt32(&plain);
}

CJsonEntries JsonWalk_ListEntries(CDS_List* list) {
    CJsonEntries entries;
    // A count of zero or below gives an empty result.
    entries.count = list->count > 0 ? list->count : 0;
    entries.values.reset(new CHeldValue[size_t(entries.count)]);
    for (int32_t i = 0; i < entries.count; ++i)
        RValue_Copy(entries.values[size_t(i)].Get(), &list->values[i]);
    return entries;
}

CJsonEntries JsonWalk_MapEntries(CDS_Map* map) {
    CJsonEntries entries;
    const int32_t size = map->Size() > 0 ? map->Size() : 0;
    entries.values.reset(new CHeldValue[size_t(size)]);
    entries.keys.reserve(size_t(size));
    map->ForEach([&](const CDS_MapEntry* entry) {
        // The values array was sized before the walk, so entries beyond that size are dropped
        // rather than written past its end.
        if (entries.count >= size) return;
        const RValue* key = &entry->key;
        if (key->Kind() == VALUE_STRING) {
            const char* text = RValue_GetText(key);
            entries.keys.emplace_back(text ? text : "");
        } else {
            char* start = nullptr;
            char* position = nullptr;
            int32_t capacity = 0;
            // The text runs from start to position, and the buffer is freed here once the key
            // holds its own copy.
            RValue_ToString(&start, &position, &capacity, key);
            entries.keys.emplace_back(start ? std::string(start, size_t(position - start)) : "");
            MM_FREE(start);
        }
        RValue_Copy(entries.values[size_t(entries.count)].Get(), &entry->value);
        ++entries.count;
    });
    return entries;
}
