// COpenHashMap: open addressing with Robin Hood probing and backward-shift deletion, for
// integer (variable slot id), pointer and text keys. A stored hash of 0 marks an empty entry.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runner/core/memory_manager.h"

// MurmurHash3 (x86, 32-bit) of the text's bytes without the terminator, seed 0.
uint32_t StringKey_Hash(const char* text);
bool StringKey_Equals(const char* a, const char* b);

// An Init call must come before the first insert, and the capacity must be a power of two because
// indexes are wrapped with a mask. Keys and values are stored as given: for text keys only the
// pointer is kept, so the text must outlive its entry.
template <typename K, typename V>
class COpenHashMap {
public:
    struct Entry {
        V value;
        K key;
        int32_t hash;
    };
    using ReleaseFn = void (*)(K* key, V* value);

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t mask = 0;
    // An insert that finds count above this doubles the array first.
    int32_t growThreshold = 0;
    Entry* entries = nullptr;
    // Called with an entry's key and value when it is deleted, replaced or cleared, but not when a
    // rebuild moves it. Init resets it to null, so it is set after Init.
    ReleaseFn onRelease = nullptr;

    static constexpr bool kIntKey = std::is_same_v<K, int32_t>;
    static constexpr bool kTextKey = std::is_same_v<K, const char*>;

    // Slot ids hash to key + 1, pointers to ((address >> 6) * 7) + 1, texts by MurmurHash3;
    // all masked to 31 bits.
    static int32_t Hash(K key) {
        if constexpr (kIntKey) {
            // Slot ids from 0 to 0x7FFFFFFE give distinct hashes of at least 1, which is why Same
            // can compare the hash alone for them.
            return static_cast<int32_t>((static_cast<uint32_t>(key) + 1u) & 0x7FFFFFFFu);
        } else if constexpr (kTextKey) {
            uint32_t h = StringKey_Hash(key) & 0x7FFFFFFFu;
            // A hash of 0 would read as an empty entry, so it is replaced by 1.
            return static_cast<int32_t>(h == 0 ? 1 : h);
        } else {
            uint64_t a = reinterpret_cast<uint64_t>(key);
            // The shift drops the low six bits, so pointers within one 64-byte block share a hash
            // and Same has to compare the key too. Address 0x1000 gives 64 * 7 + 1 = 449.
            uint32_t h = static_cast<uint32_t>((a >> 6) * 7 + 1) & 0x7FFFFFFFu;
            return static_cast<int32_t>(h == 0 ? 1 : h);
        }
    }

    void InitInt(int32_t initialCapacity = 8)
        requires kIntKey
    {
        Init(initialCapacity);
    }
    void InitPtr(int32_t initialCapacity)
        requires(!kIntKey && !kTextKey)
    {
        Init(initialCapacity);
    }
    void InitString(int32_t initialCapacity = 8)
        requires kTextKey
    {
        Init(initialCapacity);
    }
    void InsertString(K key, V value)
        requires kTextKey
    {
        Insert(key, value);
    }
    // The entry's value, or null when absent.
    const V* FindString(K key) const
        requires kTextKey
    {
        int32_t i = Locate(key);
        // The pointer leads into the entry array, so a later insert, delete or clear can make it
        // stale.
        return i < 0 ? nullptr : &entries[i].value;
    }
    void DeleteString(K key)
        requires kTextKey
    {
        Delete(key);
    }
    void InsertInt(K key, V value)
        requires kIntKey
    {
        Insert(key, value);
    }
    void InsertPtr(K key, V value)
        requires(!kIntKey && !kTextKey)
    {
        Insert(key, value);
    }
    V FindInt(K key) const
        requires kIntKey
    {
        return Find(key);
    }
    V FindPtr(K key) const
        requires(!kIntKey && !kTextKey)
    {
        return Find(key);
    }
    void DeleteInt(K key)
        requires kIntKey
    {
        Delete(key);
    }
    void DeletePtr(K key)
        requires(!kIntKey && !kTextKey)
    {
        Delete(key);
    }

    // Entry array of `capacity` entries, every stored hash 0.
    void AllocEntries() {
        entries = static_cast<Entry*>(MM_ALLOC(sizeof(Entry) * static_cast<uint64_t>(capacity), true));
    }

    // Calls onRelease for every live entry, then starts a fresh entry array at the same capacity.
    void Clear() {
        if (onRelease) {
            for (int32_t i = 0; i < capacity; ++i)
                if (entries[i].hash > 0) onRelease(&entries[i].key, &entries[i].value);
        }
        MM_FREE(entries);
        count = 0;
        AllocEntries();
    }

    // Frees the entry array (the header is the owner's).
    void FreeEntries() {
        // onRelease is not called here. Look-ups and deletes on the null array then find nothing.
        MM_FREE(entries);
        entries = nullptr;
        count = 0;
    }

    // Re-inserts the live entries, in index order, into a new array of the given capacity.
    void Rebuild(int32_t newCapacity) {
        Entry* old = entries;
        int32_t oldCapacity = capacity;
        SetCapacity(newCapacity);
        // Insert counts each entry again, so the count starts from zero. The old array is freed
        // only after its entries have been copied over.
        count = 0;
        AllocEntries();
        for (int32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash > 0) Insert(old[i].key, old[i].value);
        MM_FREE(old);
    }

    // How many steps an entry sits past its home index, wrapping at the end of the array. With
    // capacity 8, a hash of 6 stored at index 1 gives (8 + 1 - 6) & 7 = 3.
    int32_t Distance(int32_t index, int32_t hash) const { return (capacity + index - (hash & mask)) & mask; }

private:
    void SetCapacity(int32_t c) {
        capacity = c;
        mask = c - 1;
        // Capacity 8 gives 4, so the sixth insert, which finds a count of 5, grows the array to
        // 16.
        growThreshold = static_cast<int32_t>(static_cast<float>(c) * 0.6f);
    }

    void Init(int32_t initialCapacity) {
        SetCapacity(initialCapacity);
        count = 0;
        onRelease = nullptr;
        AllocEntries();
    }

    static bool Same(const Entry& e, int32_t hash, K key) {
        if constexpr (kIntKey) {
            (void)key;
            return e.hash == hash;
        } else if constexpr (kTextKey) {
            return e.hash == hash && StringKey_Equals(e.key, key);
        } else {
            return e.hash == hash && e.key == key;
        }
    }

    void Insert(K key, V value) {
        // Growth is checked before the key is looked for, so replacing an existing key can also
        // enlarge the array.
        if (count > growThreshold) Rebuild(capacity * 2);
        ++count;
        Entry carried{value, key, Hash(key)};
        int32_t i = carried.hash & mask;
        int32_t d = 0;
        for (;;) {
            Entry& e = entries[i];
            if (e.hash == 0) {
                e = carried;
                return;
            }
            int32_t ed = Distance(i, e.hash);
            // The entry further from home takes the place and the displaced one is carried on.
            // With capacity 8 and slot ids 0 and 1 at indexes 1 and 2, id 8 has home 1, takes
            // index 2 at distance 1, and pushes id 1 to index 3.
            if (ed < d) {
                Entry displaced = e;
                e = carried;
                carried = displaced;
                d = ed;
            } else if (ed == d && Same(e, carried.hash, carried.key)) {
                // The old pair is released before it is overwritten, and the count raised above is
                // taken back because no entry was added.
                if (onRelease) onRelease(&e.key, &e.value);
                e = carried;
                --count;
                return;
            }
            i = (i + 1) & mask;
            ++d;
        }
    }

    int32_t Locate(K key) const {
        if (!entries) return -1;
        int32_t h = Hash(key);
        int32_t i = h & mask;
        for (int32_t d = 0;; ++d) {
            const Entry& e = entries[i];
            // Insert would have displaced an entry closer to its home than this probe is, so
            // meeting one proves the key absent without scanning on to an empty entry.
            if (e.hash == 0 || Distance(i, e.hash) < d) return -1;
            if (Same(e, h, key)) return i;
            i = (i + 1) & mask;
        }
    }

    V Find(K key) const {
        int32_t i = Locate(key);
        // An absent key answers V{}, which a caller cannot tell from a stored value equal to it.
        return i < 0 ? V{} : entries[i].value;
    }

    void Delete(K key) {
        int32_t i = Locate(key);
        if (i < 0) return;
        // The release runs while the entry is still in place, so the callback must not change this
        // table.
        if (onRelease) onRelease(&entries[i].key, &entries[i].value);
        int32_t j = (i + 1) & mask;
        // Later entries of the run move back one place until an empty entry or one already at its
        // home. Merely emptying the slot would cut the run and hide the entries behind it from
        // Locate.
        while (entries[j].hash > 0 && Distance(j, entries[j].hash) != 0) {
            entries[i] = entries[j];
            i = j;
            j = (j + 1) & mask;
        }
        entries[i].hash = 0;
        --count;
    }
};
