// The instance-by-id table shared by the whole runner: ids to instances, open addressing with
// linear probing from the id's low bits, so that instances made one after another sit side by
// side and a look-up reads one entry.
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
    uint32_t Home(int32_t id) const { return static_cast<uint32_t>(id) & m_mask; }
    uint32_t Next(uint32_t at) const { return (at + 1) & m_mask; }
    void Place(const Entry& entry);
    void Grow();

    std::vector<Entry> m_entries;
    uint32_t m_mask = 0;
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
