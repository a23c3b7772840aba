// The instance-by-id table shared by the whole runner: ids to instances, open addressing with
// linear probing from a multiplicative hash of the id. The hash spreads ids made one after
// another over the table, so that its runs stay short however many of them live at once: a
// look-up reads about one entry and a removal moves few.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

class CInstanceIdMap {
  public:
    // Null when no instance is entered under the id.
    CInstance* Find(int32_t id) const;
    // Enters the instance under the id; an instance entered under it before stays the one found.
    void Insert(int32_t id, CInstance* instance);
    // Takes out the entry Find answers; the instance itself stays.
    void Remove(int32_t id);
    // Empties the table and gives back the instances it held.
    std::vector<CInstance*> TakeAll();
    int32_t Count() const { return m_count; }

  private:
    struct Entry {
        int32_t id;
        CInstance* instance; // null: empty
    };
    uint32_t Home(int32_t id) const {
        return (static_cast<uint32_t>(id) * kGoldenRatio) >> m_shift;
    }
    uint32_t Next(uint32_t at) const { return (at + 1) & m_mask; }
    void Place(const Entry& entry);
    void Grow();

    static constexpr uint32_t kGoldenRatio = 0x9E3779B9u; // 2^32 / the golden ratio

    std::vector<Entry> m_entries;
    uint32_t m_mask = 0;
    uint32_t m_shift = 32; // 32 - log2 of the capacity
    int32_t m_count = 0;
};

// The table, made on first use.
CInstanceIdMap& Instance_IdMap();
// Null for a negative id or an id without an instance.
CInstance* Instance_FindById(int32_t id);
// Enters the instance under its id.
void Instance_IdMapAdd(CInstance* instance);
// Takes out the entry of the id that Instance_FindById answers; the instance itself stays.
void Instance_IdMapRemove(int32_t id);
// Shut-down: deletes every instance the table holds and empties it.
void Instance_FreeAll();
