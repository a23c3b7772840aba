// The ds_map test double: a vector of optional maps, lowest free slot first.
#include "tests/data/ds_map_double.h"

#include <cstdarg>
#include <mutex>
#include <optional>

namespace {

// Stores maps as plain vectors of entries, so that what a request put into a map can be read back.
// An index is a slot position: destroying a map empties its slot without moving the others, and a
// later create reuses it. One lock guards the table, and DsMutex_Lock lets a caller hold it across
// several calls.
std::vector<std::optional<std::vector<DoubleEntry>>> g_maps;
std::recursive_mutex g_lock;

} // namespace

int32_t DsMap_Create(int32_t count, ...) {
    std::vector<DoubleEntry> entries;
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count; ++i) {
        // Arguments come in threes and are read as exactly these types, so the real has to be
        // passed as 1.0, not 1.
        const char* key = va_arg(args, const char*);
        double real = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        // A repeated key is kept as a further entry.
        entries.push_back({key, real, text ? text : "", text != nullptr});
    }
    va_end(args);
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (size_t i = 0; i < g_maps.size(); ++i) {
        if (!g_maps[i]) {
            g_maps[i] = entries;
            return static_cast<int32_t>(i);
        }
    }
    g_maps.emplace_back(entries);
    return static_cast<int32_t>(g_maps.size() - 1);
}

void DsMap_DestroyIfExists(int32_t index) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (index >= 0 && index < static_cast<int32_t>(g_maps.size())) g_maps[index].reset();
}

void DsMutex_Lock() {
    g_lock.lock();
}

void DsMutex_Unlock() {
    g_lock.unlock();
}

std::vector<DoubleEntry> DsDouble_Entries(int32_t index) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // This call takes the lock again on the same thread, which needs a recursive mutex.
    if (!DsDouble_Live(index)) return {};
    return *g_maps[index];
}

bool DsDouble_Live(int32_t index) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return index >= 0 && index < static_cast<int32_t>(g_maps.size()) && g_maps[index];
}

int32_t DsDouble_LiveCount() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    int32_t live = 0;
    for (const auto& map : g_maps)
        live += map ? 1 : 0;
    return live;
}

void DsDouble_Reset() {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_maps.clear();
}
