// COpenHashMap against std::unordered_map under random operations for each key kind, and the
// growth, replacement, backward-shift and empty-hash cases.
#include "runner/core/util/open_hash_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// What the release routine saw.
struct Released {
    int calls = 0;
    int64_t lastValue = 0;
};
Released g_released;

template <class Value> int64_t AsNumber(Value v) {
    if constexpr (std::is_pointer_v<Value>)
        return reinterpret_cast<intptr_t>(v);
    else
        return v;
}

template <class Key, class Value> void CountRelease(Key*, Value* value) {
    ++g_released.calls;
    g_released.lastValue = AsNumber(*value);
}

// Checks every oracle key and the count, and that iteration sees exactly the oracle's entries.
template <class Map, class OracleKey, class Value, class ToKey>
void ExpectSame(Map& map, const std::unordered_map<OracleKey, Value>& oracle, ToKey toKey) {
    ASSERT_EQ(map.count, static_cast<int32_t>(oracle.size()));
    for (const auto& [k, v] : oracle) {
        auto* found = map.Lookup(toKey(k));
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(*found, v);
    }
    size_t seen = 0;
    for (auto& e : map) {
        ASSERT_GT(e.hash, 0);
        ++seen;
    }
    ASSERT_EQ(seen, oracle.size());
    ASSERT_LE(map.count, map.growThreshold + 1);
}

// Random inserts, finds and deletes over a key space small enough to hit replacements,
// misses and long clusters; the release routine must see every replaced or deleted value.
template <class Map, class OracleKey, class Value, class ToKey, class MakeKey, class MakeValue>
void RunAgainstOracle(Map& map, MakeKey makeKey, ToKey toKey, MakeValue makeValue,
                      bool hasRelease) {
    std::mt19937 rng(1234);
    std::unordered_map<OracleKey, Value> oracle;
    g_released = {};
    int expectedReleases = 0;
    for (int step = 0; step < 60000; ++step) {
        OracleKey k = makeKey(rng);
        int op = static_cast<int>(rng() % 10);
        if (op < 5) {
            Value v = makeValue(rng);
            auto it = oracle.find(k);
            if (it != oracle.end()) {
                ++expectedReleases;
                map.Put(toKey(k), v);
                if (hasRelease) {
                    ASSERT_EQ(g_released.lastValue, AsNumber(it->second));
                }
                it->second = v;
            } else {
                map.Put(toKey(k), v);
                oracle.emplace(k, v);
            }
        } else if (op < 8) {
            auto* found = map.Lookup(toKey(k));
            auto it = oracle.find(k);
            if (it == oracle.end()) {
                ASSERT_EQ(found, nullptr);
            } else {
                ASSERT_NE(found, nullptr);
                ASSERT_EQ(*found, it->second);
            }
        } else {
            if (oracle.erase(k)) ++expectedReleases;
            map.Remove(toKey(k));
        }
        ASSERT_EQ(map.count, static_cast<int32_t>(oracle.size()));
        if (step % 5000 == 0) ExpectSame(map, oracle, toKey);
        if (step == 40000) {
            // Empty most of the map so that deletion runs through shrinking clusters.
            std::vector<OracleKey> keys;
            for (auto& [key, value] : oracle)
                keys.push_back(key);
            for (size_t i = 0; i < keys.size(); i += 4) {
                if (i % 8 == 0) continue;
                map.Remove(toKey(keys[i]));
                oracle.erase(keys[i]);
                ++expectedReleases;
            }
        }
    }
    ExpectSame(map, oracle, toKey);
    EXPECT_EQ(g_released.calls, hasRelease ? expectedReleases : 0);
}

// Uniform names over the kind-named operations, for the shared oracle run.
struct SlotMap : COpenHashMap<SlotKey, intptr_t*> {
    void Put(int32_t k, intptr_t* v) { InsertInt(k, v); }
    intptr_t** Lookup(int32_t k) { return FindInt(k); }
    void Remove(int32_t k) { DeleteInt(k); }
};
// Finds through remembered entry indices shared by ids of equal low bits, so that most hints
// are stale after the inserts, deletes and growth the oracle run makes.
struct HintedSlotMap : COpenHashMap<SlotKey, intptr_t*> {
    int32_t hints[16] = {};
    void Put(int32_t k, intptr_t* v) { InsertInt(k, v); }
    intptr_t** Lookup(int32_t k) { return FindIntAt(k, hints[static_cast<uint32_t>(k) % 16]); }
    void Remove(int32_t k) { DeleteInt(k); }
};
struct IntMap : COpenHashMap<IntKey, int32_t> {
    void Put(int32_t k, int32_t v) { InsertInt(k, v); }
    int32_t* Lookup(int32_t k) { return FindInt(k); }
    void Remove(int32_t k) { DeleteInt(k); }
};
struct PtrMap : COpenHashMap<PtrKey<char>, char*> {
    void Put(char* k, char* v) { InsertPtr(k, v); }
    char** Lookup(char* k) { return FindPtr(k); }
    void Remove(char* k) { DeletePtr(k); }
};
struct TextMap : COpenHashMap<StringKey, int32_t> {
    void Put(const char* k, int32_t v) { InsertString(k, v); }
    int32_t* Lookup(const char* k) { return FindString(k); }
    void Remove(const char* k) { DeleteString(k); }
};

intptr_t* FakePointer(std::mt19937& rng) {
    return reinterpret_cast<intptr_t*>((rng() | 1u) * 8);
}

TEST(OpenHashMapOracle, SlotIdKeys) {
    SlotMap map;
    auto makeKey = [](std::mt19937& rng) {
        // Mostly dense ids, some from the whole stored range.
        return rng() % 8 == 0 ? static_cast<int32_t>(rng() % 0x7FFFFFFF)
                              : static_cast<int32_t>(rng() % 3000);
    };
    RunAgainstOracle<SlotMap, int32_t, intptr_t*>(
        map, makeKey, [](int32_t k) { return k; }, FakePointer, false);
}

TEST(OpenHashMapOracle, SlotIdKeysFoundFromHints) {
    HintedSlotMap map;
    auto makeKey = [](std::mt19937& rng) { return static_cast<int32_t>(rng() % 3000); };
    RunAgainstOracle<HintedSlotMap, int32_t, intptr_t*>(
        map, makeKey, [](int32_t k) { return k; }, FakePointer, false);
}

TEST(OpenHashMapOracle, IntegerKeys) {
    IntMap map;
    map.onRelease = CountRelease<int32_t, int32_t>;
    auto makeKey = [](std::mt19937& rng) {
        switch (rng() % 4) {
        case 0:
            return static_cast<int32_t>(rng());
        case 1:
            return -static_cast<int32_t>(rng() % 2000);
        default:
            return static_cast<int32_t>(rng() % 2000);
        }
    };
    auto makeValue = [](std::mt19937& rng) { return static_cast<int32_t>(rng()); };
    RunAgainstOracle<IntMap, int32_t, int32_t>(
        map, makeKey, [](int32_t k) { return k; }, makeValue, true);
}

TEST(OpenHashMapOracle, PointerKeys) {
    // Keys 8 bytes apart: eight neighbours share one hash and differ only by address.
    static char pool[3000 * 8];
    PtrMap map;
    map.onRelease = CountRelease<char*, char*>;
    auto makeKey = [](std::mt19937& rng) { return &pool[(rng() % 3000) * 8]; };
    auto makeValue = [](std::mt19937& rng) { return &pool[rng() % sizeof pool]; };
    RunAgainstOracle<PtrMap, char*, char*>(
        map, makeKey, [](char* k) { return k; }, makeValue, true);
}

TEST(OpenHashMapOracle, TextKeys) {
    // Inserted and looked up through different copies of the text: equality is by content.
    std::vector<std::string> first, second;
    for (int i = 0; i < 3000; ++i) {
        first.push_back("name_" + std::to_string(i * 7919));
        second.push_back(first.back());
    }
    TextMap map;
    map.onRelease = CountRelease<const char*, int32_t>;
    int round = 0;
    auto makeKey = [](std::mt19937& rng) { return static_cast<int>(rng() % 3000); };
    auto toKey = [&](int k) { return (++round & 1 ? first : second)[k].c_str(); };
    auto makeValue = [](std::mt19937& rng) { return static_cast<int32_t>(rng()); };
    RunAgainstOracle<TextMap, int, int32_t>(map, makeKey, toKey, makeValue, true);
}

TEST(OpenHashMap, ThresholdIsSixTenthsTruncated) {
    const std::pair<int32_t, int32_t> cases[] = {{8, 4},    {16, 9},    {32, 19},  {64, 38},
                                                 {128, 76}, {256, 153}, {512, 307}};
    for (auto [capacity, threshold] : cases) {
        COpenHashMap<IntKey, int32_t> map(capacity);
        EXPECT_EQ(map.growThreshold, threshold) << capacity;
        EXPECT_EQ(map.mask, capacity - 1);
    }
}

TEST(OpenHashMap, GrowsBeforeTheSixthInsert) {
    COpenHashMap<IntKey, int32_t> map;
    for (int32_t k = 0; k < 5; ++k)
        map.InsertInt(k, k * 10);
    EXPECT_EQ(map.capacity, 8);
    EXPECT_EQ(map.count, 5);
    map.InsertInt(5, 50);
    EXPECT_EQ(map.capacity, 16);
    EXPECT_EQ(map.mask, 15);
    EXPECT_EQ(map.growThreshold, 9);
    EXPECT_EQ(map.count, 6);
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ(*map.FindInt(k), k * 10);
}

TEST(OpenHashMap, ReplacingReleasesTheOldKeyAndValue) {
    static const char* releasedKey;
    static int32_t releasedValue;
    static int calls;
    calls = 0;
    std::string a = "speed", b = "speed";
    COpenHashMap<StringKey, int32_t> map;
    map.onRelease = [](const char** key, int32_t* value) {
        releasedKey = *key;
        releasedValue = *value;
        ++calls;
    };
    map.InsertString(a.c_str(), 1);
    map.InsertString(b.c_str(), 2);
    EXPECT_EQ(map.count, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(releasedKey, a.c_str());
    EXPECT_EQ(releasedValue, 1);
    EXPECT_EQ(*map.FindString("speed"), 2);
    // The entry now holds the newer key text.
    for (auto& e : map)
        EXPECT_EQ(e.key, b.c_str());
}

TEST(OpenHashMap, ClearReleasesEveryEntryAndKeepsTheCapacity) {
    static int calls;
    calls = 0;
    COpenHashMap<IntKey, int32_t> map;
    map.onRelease = [](int32_t*, int32_t*) { ++calls; };
    for (int32_t k = 0; k < 20; ++k)
        map.InsertInt(k, k);
    int32_t capacity = map.capacity;
    map.Clear();
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(map.count, 0);
    EXPECT_EQ(map.capacity, capacity);
    EXPECT_EQ(map.FindInt(3), nullptr);
    map.InsertInt(3, 33);
    EXPECT_EQ(*map.FindInt(3), 33);
}

// Slot ids hash to id + 1, so their home index is (id + 1) AND 7 in a map of 8.
TEST(OpenHashMap, DeleteShiftsTheClusterBack) {
    struct Case {
        std::vector<int32_t> keys;
        int32_t removed;
        std::vector<int32_t> layout; // key at indices 1.., -1 for empty
    };
    const Case cases[] = {
        // 0, 8 and 16 share home 1; 2 (home 3) was pushed to 4 and shifts back to its home.
        {{0, 8, 16, 2}, 0, {8, 16, 2, -1}},
        // The shift stops at 2, which sits at its home index 3.
        {{0, 8, 2}, 0, {8, -1, 2, -1}},
        // Deleting the last of a cluster moves nothing.
        {{0, 8, 16}, 16, {0, 8, -1, -1}},
    };
    for (const Case& c : cases) {
        COpenHashMap<SlotKey, int32_t> map;
        for (int32_t k : c.keys)
            map.InsertInt(k, k + 100);
        map.DeleteInt(c.removed);
        for (size_t i = 0; i < c.layout.size(); ++i) {
            const auto& e = map.entries[i + 1];
            if (c.layout[i] < 0) {
                EXPECT_EQ(e.hash, 0) << "index " << i + 1;
            } else {
                EXPECT_EQ(e.key, c.layout[i]) << "index " << i + 1;
            }
        }
        EXPECT_EQ(map.FindInt(c.removed), nullptr);
        for (int32_t k : c.keys) {
            if (k != c.removed) {
                EXPECT_EQ(*map.FindInt(k), k + 100);
            }
        }
    }
}

TEST(OpenHashMap, ClusterWrapsPastTheLastIndex) {
    COpenHashMap<SlotKey, int32_t> map;
    // Ids 6, 14 and 22 share home 7; the last two spill over to indices 0 and 1.
    for (int32_t k : {6, 14, 22})
        map.InsertInt(k, k);
    EXPECT_EQ(map.entries[0].key, 14);
    EXPECT_EQ(map.entries[1].key, 22);
    map.DeleteInt(6);
    EXPECT_EQ(map.entries[7].key, 14);
    EXPECT_EQ(map.entries[0].key, 22);
    EXPECT_EQ(map.entries[1].hash, 0);
    EXPECT_EQ(*map.FindInt(22), 22);
}

TEST(OpenHashMap, FindOnAnEmptyHomeIsNull) {
    COpenHashMap<SlotKey, int32_t> map;
    map.InsertInt(0, 1);
    EXPECT_EQ(map.FindInt(4), nullptr);
    EXPECT_EQ(map.FindInt(8), nullptr); // same home as 0, one step on is empty
}

// -1 (and 0x7FFFFFFF) hash to 0 under the slot hash and would read as an empty entry.
TEST(OpenHashMap, SlotIdWithHashZeroIsNeverStoredOrFound) {
    COpenHashMap<SlotKey, intptr_t> map;
    // Leave a stale value in entry 0: id 7 lives there until it is deleted.
    map.InsertInt(7, 77);
    map.DeleteInt(7);
    EXPECT_EQ(map.FindInt(-1), nullptr);
    map.InsertInt(-1, 5);
    map.InsertInt(0x7FFFFFFF, 6);
    EXPECT_EQ(map.count, 0);
    EXPECT_EQ(map.FindInt(-1), nullptr);
    map.DeleteInt(-1);
    EXPECT_EQ(map.count, 0);
}

// A hint outside the entries, or on an empty entry that an id of hash 0 would match, is ignored.
TEST(OpenHashMap, HintsThatNameNoEntryOfTheKey) {
    COpenHashMap<SlotKey, intptr_t> map;
    map.InsertInt(3, 33);
    for (int32_t hint : {-1, 8, 1 << 30, 0, 4}) {
        int32_t at = hint;
        ASSERT_NE(map.FindIntAt(3, at), nullptr) << hint;
        EXPECT_EQ(at, 4) << hint;
        EXPECT_EQ(*map.FindIntAt(3, at), 33);
    }
    for (int32_t hint : {0, 1, 7, -5}) {
        int32_t at = hint;
        EXPECT_EQ(map.FindIntAt(-1, at), nullptr) << hint;
        EXPECT_EQ(map.FindIntAt(11, at), nullptr) << hint;
        EXPECT_EQ(at, hint);
    }
}

TEST(OpenHashMap, IntegerKeyWhoseHashMasksToZeroStillWorks) {
    // 1 + k * 0x9E3779B1 is a multiple of 2^31 for these keys.
    for (int32_t k : {1903481007, -244002641}) {
        EXPECT_EQ(IntKey::Hash(k) & 0x7FFFFFFFu, 0u);
        COpenHashMap<IntKey, int32_t> map;
        map.InsertInt(k, 9);
        EXPECT_EQ(map.count, 1);
        EXPECT_EQ(*map.FindInt(k), 9);
        map.DeleteInt(k);
        EXPECT_EQ(map.FindInt(k), nullptr);
        EXPECT_EQ(map.count, 0);
    }
}

TEST(OpenHashMap, HashFunctions) {
    for (int32_t k : {0, 1, -1, 12345, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(IntKey::Hash(k), 1u + static_cast<uint32_t>(k) * 0x9E3779B1u);
        EXPECT_EQ(SlotKey::Hash(k), static_cast<uint32_t>(k) + 1u);
    }
    EXPECT_EQ(PtrKey<char>::Hash(reinterpret_cast<char*>(0x1000)), 449u);
    EXPECT_EQ(PtrKey<char>::Hash(reinterpret_cast<char*>(0x103F)), 449u);
    // The address is taken whole as 64 bits before the product is cut to 32.
    EXPECT_EQ(PtrKey<char>::Hash(reinterpret_cast<char*>(0x7F0000001000)),
              static_cast<uint32_t>((0x7F0000001000ull >> 6) * 7 + 1));
    using IntMapType = COpenHashMap<IntKey, int32_t>;
    EXPECT_EQ(IntMapType::StoredHash(1), 0x1E3779B2);
}

TEST(OpenHashMap, IterationVisitsLiveEntriesInIndexOrder) {
    COpenHashMap<SlotKey, int32_t> map;
    for (int32_t k : {5, 1, 3})
        map.InsertInt(k, k);
    std::vector<int32_t> keys;
    for (auto& e : map)
        keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 3, 5}));
}

} // namespace
