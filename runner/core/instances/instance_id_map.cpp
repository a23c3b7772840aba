// The instance-by-id table and the shut-down release of what it still holds.
#include "runner/core/instances/instance_id_map.h"

#include "runner/core/instances/instance.h"

#include <bit>
#include <cstddef>

namespace {

constexpr uint32_t kFirstCapacity = 1024;

} // namespace

CInstance* CInstanceIdMap::Find(int32_t id) const {
    if (m_entries.empty()) return nullptr;
    for (uint32_t at = Home(id);; at = Next(at)) {
        const Entry& e = m_entries[at];
        if (!e.instance) return nullptr;
        if (e.id == id) return e.instance;
    }
}

// After every entry of the id's run, so that an older entry of the same id stays first.
void CInstanceIdMap::Place(const Entry& entry) {
    uint32_t at = Home(entry.id);
    while (m_entries[at].instance)
        at = Next(at);
    m_entries[at] = entry;
}

void CInstanceIdMap::Insert(int32_t id, CInstance* instance) {
    if (2 * (static_cast<size_t>(m_count) + 1) > m_entries.size()) Grow();
    Place({id, instance});
    ++m_count;
}

// Re-places the runs from an empty entry on, each run in its own order.
void CInstanceIdMap::Grow() {
    std::vector<Entry> old(m_entries.empty() ? kFirstCapacity : 2 * m_entries.size(), Entry{});
    old.swap(m_entries);
    m_mask = static_cast<uint32_t>(m_entries.size()) - 1;
    m_shift = 32 - static_cast<uint32_t>(std::countr_zero(m_entries.size()));
    uint32_t start = 0;
    while (start < old.size() && old[start].instance)
        ++start;
    for (size_t k = 1; k <= old.size(); ++k) {
        const Entry& e = old[(start + k) % old.size()];
        if (e.instance) Place(e);
    }
}

// Entries after the hole move back into it when their home allows, which keeps every probe run
// unbroken and in its order.
void CInstanceIdMap::Remove(int32_t id) {
    if (m_entries.empty()) return;
    uint32_t hole = Home(id);
    while (m_entries[hole].instance && m_entries[hole].id != id)
        hole = Next(hole);
    if (!m_entries[hole].instance) return;
    for (uint32_t at = Next(hole); m_entries[at].instance; at = Next(at)) {
        const uint32_t home = Home(m_entries[at].id);
        if (((at - home) & m_mask) >= ((at - hole) & m_mask)) {
            m_entries[hole] = m_entries[at];
            hole = at;
        }
    }
    m_entries[hole] = Entry{};
    --m_count;
}

std::vector<CInstance*> CInstanceIdMap::TakeAll() {
    std::vector<CInstance*> instances;
    instances.reserve(static_cast<size_t>(m_count));
    for (Entry& e : m_entries) {
        if (e.instance) instances.push_back(e.instance);
        e = Entry{};
    }
    m_count = 0;
    return instances;
}

CInstanceIdMap& Instance_IdMap() {
    static CInstanceIdMap map;
    return map;
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    return Instance_IdMap().Find(id);
}

void Instance_IdMapAdd(CInstance* instance) {
    Instance_IdMap().Insert(instance->id, instance);
}

void Instance_IdMapRemove(int32_t id) {
    Instance_IdMap().Remove(id);
}

void Instance_FreeAll() {
    // The table is emptied first, so no destructor meets a half-emptied one.
    for (CInstance* instance : Instance_IdMap().TakeAll())
        delete instance;
}
