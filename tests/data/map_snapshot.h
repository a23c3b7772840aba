// Reading the runner's ds_maps in tests: a copy of a map's entries by key text, taken while the
// map is live, and the live map count.
#pragma once

#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "tests/core/value_test_util.h"

#include <cstdint>
#include <map>
#include <string>

struct MapEntry {
    double real = 0;
    std::string text;
    bool isText = false;
};
using MapSnapshot = std::map<std::string, MapEntry>;

// The entries of a live map by key text; empty for none.
inline MapSnapshot Map_Snapshot(int32_t index) {
    DsLock lock;
    MapSnapshot snapshot;
    const CDS_Map* map = g_DsMapPool.Get(index);
    if (!map) return snapshot;
    map->ForEach([&](const CDS_MapEntry* e) {
        MapEntry& entry = snapshot[TextOf(&e->key)];
        entry.isText = e->value.Kind() == VALUE_STRING;
        if (entry.isText)
            entry.text = TextOf(&e->value);
        else
            entry.real = e->value.val;
    });
    return snapshot;
}

inline bool Map_IsLive(int32_t index) {
    DsLock lock;
    return g_DsMapPool.IsLive(index);
}

inline int32_t Map_LiveCount() {
    int32_t highest = 0, count = 0;
    return DsMap_CountLive(&highest, &count);
}
