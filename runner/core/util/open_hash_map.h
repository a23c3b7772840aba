// COpenHashMap: open addressing with Robin Hood probing and backward-shift deletion.
// Used as slot id -> cell (variable maps), pointer -> pointer, int -> int and text -> int.
#pragma once

#include "runner/core/memory/memory_manager.h"
#include "runner/core/util/string_key.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// Key kinds: the key type, its hash before the 31-bit mask, and its equality.

// Variable slot ids. The hash is one-to-one on the ids stored, so equal stored hashes mean
// equal keys; these maps carry no release routine.
struct SlotKey {
    using Key = int32_t;
    static constexpr bool kHashOnly = true;
    static constexpr bool kHasRelease = false;
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key) + 1u; }
};

// Other 32-bit integers: 1 - key * 0x61C8864F, i.e. 1 + key * 0x9E3779B1.
struct IntKey {
    using Key = int32_t;
    static constexpr bool kHashOnly = false;
    static constexpr bool kHasRelease = true;
    static uint32_t Hash(int32_t key) { return 1u - static_cast<uint32_t>(key) * 0x61C8864Fu; }
    static bool Equals(int32_t a, int32_t b) { return a == b; }
};

// Addresses.
template <class T> struct PtrKey {
    using Key = T*;
    static constexpr bool kHashOnly = false;
    static constexpr bool kHasRelease = true;
    static uint32_t Hash(T* key) {
        return static_cast<uint32_t>((reinterpret_cast<uint64_t>(key) >> 6) * 7u + 1u);
    }
    static bool Equals(T* a, T* b) { return a == b; }
};

// Zero-terminated texts; the map holds the pointer, not a copy.
struct StringKey {
    using Key = const char*;
    static constexpr bool kHashOnly = false;
    static constexpr bool kHasRelease = true;
    static uint32_t Hash(const char* key) { return StringKey_Hash(key); }
    static bool Equals(const char* a, const char* b) { return StringKey_Equals(a, b); }
};

template <class KeyKind, class Value> struct COpenHashMap {
    using Key = typename KeyKind::Key;
    // Stored hash 0 marks an empty entry; a live entry's hash is positive.
    struct Entry {
        Value value;
        Key key;
        int32_t hash;
    };
    // Called with the entry's key and value when it is overwritten, deleted or cleared.
    using ReleaseFn = void (*)(Key* key, Value* value);
    struct NoRelease {};

    static constexpr bool kIntKey = std::is_same_v<Key, int32_t>;
    static constexpr bool kStringKey = std::is_same_v<KeyKind, StringKey>;
    static constexpr bool kPtrKey = !kIntKey && !kStringKey;

    int32_t capacity;
    int32_t count;
    int32_t mask;
    int32_t growThreshold;
    Entry* entries;
    [[no_unique_address]] std::conditional_t<KeyKind::kHasRelease, ReleaseFn, NoRelease>
        onRelease{};

    // The capacity is a power of two.
    explicit COpenHashMap(int32_t initialCapacity = 8)
        : capacity(initialCapacity), count(0), mask(initialCapacity - 1),
          growThreshold(Threshold(initialCapacity)), entries(nullptr) {
        AllocEntries();
    }
    ~COpenHashMap() { MM_FREE(entries); }
    COpenHashMap(const COpenHashMap&) = delete;
    COpenHashMap& operator=(const COpenHashMap&) = delete;

    // A fresh entry array of `capacity` empty entries.
    void AllocEntries() { entries = static_cast<Entry*>(MM_ALLOC(sizeof(Entry) * capacity, true)); }

    void InsertInt(int32_t key, Value value) requires kIntKey { Insert(key, value); }
    void InsertPtr(Key key, Value value) requires kPtrKey { Insert(key, value); }
    void InsertString(const char* key, Value value) requires kStringKey { Insert(key, value); }

    // The stored value, or null when the key is absent.
    Value* FindInt(int32_t key) requires kIntKey { return Find(key); }
    Value* FindPtr(Key key) requires kPtrKey { return Find(key); }
    Value* FindString(const char* key) requires kStringKey { return Find(key); }

    // FindInt starting from a remembered entry index: a key that still sits at `at` costs one
    // comparison; otherwise the probe runs and `at` learns where the key sits. Only for keys that
    // their stored hash identifies; any `at` is safe.
    Value* FindIntAt(int32_t key, int32_t& at) requires(kIntKey && KeyKind::kHashOnly) {
        const int32_t h = StoredHash(key);
        if (h != 0 && static_cast<uint32_t>(at) < static_cast<uint32_t>(capacity) &&
            entries[at].hash == h)
            return &entries[at].value;
        const int32_t i = Locate(key);
        if (i < 0) return nullptr;
        at = i;
        return &entries[i].value;
    }

    void DeleteInt(int32_t key) requires kIntKey { Delete(key); }
    void DeletePtr(Key key) requires kPtrKey { Delete(key); }
    void DeleteString(const char* key) requires kStringKey { Delete(key); }

    // Releases every live entry and starts over with empty entries at the same capacity.
    void Clear() {
        for (Entry& e : *this)
            Release(e);
        MM_FREE(entries);
        AllocEntries();
        count = 0;
    }

    // Live entries in index order.
    class Iterator {
      public:
        Iterator(Entry* at, Entry* end) : m_at(at), m_end(end) { Skip(); }
        Entry& operator*() const { return *m_at; }
        Entry* operator->() const { return m_at; }
        Iterator& operator++() {
            ++m_at;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

      private:
        void Skip() {
            while (m_at != m_end && m_at->hash <= 0)
                ++m_at;
        }
        Entry* m_at;
        Entry* m_end;
    };
    Iterator begin() { return Iterator(entries, entries + capacity); }
    Iterator end() { return Iterator(entries + capacity, entries + capacity); }

    // The stored hash of a key: the kind's hash masked to 31 bits. A hash of 0 would read as
    // empty: other kinds move it to 1; slot ids (only -1 and 0x7FFFFFFF) cannot be stored.
    static int32_t StoredHash(Key key) {
        int32_t h = static_cast<int32_t>(KeyKind::Hash(key) & 0x7FFFFFFFu);
        if constexpr (!KeyKind::kHashOnly) {
            if (h == 0) h = 1;
        }
        return h;
    }

    // capacity * 0.6 in single precision, truncated.
    static int32_t Threshold(int32_t capacity) {
        return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
    }

  private:
    int32_t Distance(int32_t index, int32_t hash) const {
        return (capacity + index - (hash & mask)) & mask;
    }

    bool Matches(const Entry& e, [[maybe_unused]] Key key, int32_t hash) const {
        if constexpr (KeyKind::kHashOnly) {
            return e.hash == hash;
        } else {
            return e.hash == hash && KeyKind::Equals(e.key, key);
        }
    }

    void Release(Entry& e) {
        if constexpr (KeyKind::kHasRelease) {
            if (onRelease) onRelease(&e.key, &e.value);
        }
    }

    void Insert(Key key, Value value) {
        int32_t h = StoredHash(key);
        if (h == 0) return;
        if (count > growThreshold) Grow();
        Place(key, value, h);
    }

    // Robin Hood insertion: a carried entry takes the slot of a resident closer to its home.
    void Place(Key key, Value value, int32_t h) {
        count += 1;
        Entry carried{value, key, h};
        int32_t i = h & mask;
        int32_t d = 0;
        for (;;) {
            Entry& e = entries[i];
            if (e.hash == 0) {
                e = carried;
                return;
            }
            int32_t ed = Distance(i, e.hash);
            if (ed < d) {
                std::swap(carried, e);
                d = ed;
            } else if (ed == d && Matches(e, carried.key, carried.hash)) {
                Release(e);
                e = carried;
                count -= 1;
                return;
            }
            i = (i + 1) & mask;
            d += 1;
        }
    }

    void Grow() { Rebuild(capacity * 2); }

  public:
    // Re-inserts every live entry, in index order, into a fresh array of the given capacity
    // (a power of two that holds them all).
    void Rebuild(int32_t newCapacity) {
        Entry* old = entries;
        int32_t oldCapacity = capacity;
        capacity = newCapacity;
        mask = capacity - 1;
        count = 0;
        growThreshold = Threshold(capacity);
        AllocEntries();
        for (int32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash > 0) Place(old[i].key, old[i].value, old[i].hash);
        }
        MM_FREE(old);
    }

  private:
    // The index of the key's entry, or -1.
    int32_t Locate(Key key) const {
        int32_t h = StoredHash(key);
        if (h == 0) return -1;
        int32_t i = h & mask;
        if (Matches(entries[i], key, h)) return i;
        for (int32_t d = 0;; ++d) {
            const Entry& e = entries[i];
            if (e.hash == 0 || Distance(i, e.hash) < d) return -1;
            i = (i + 1) & mask;
            if (Matches(entries[i], key, h)) return i;
        }
    }

    Value* Find(Key key) {
        int32_t i = Locate(key);
        return i < 0 ? nullptr : &entries[i].value;
    }

    void Delete(Key key) {
        int32_t i = Locate(key);
        if (i < 0) return;
        Release(entries[i]);
        int32_t j = (i + 1) & mask;
        while (entries[j].hash > 0 && Distance(j, entries[j].hash) != 0) {
            entries[i] = entries[j];
            i = j;
            j = (j + 1) & mask;
        }
        entries[i].hash = 0;
        count -= 1;
    }
};
