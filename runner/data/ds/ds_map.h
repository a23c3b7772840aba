// CDS_Map: the store of a ds_map, a chained hash table from values to values with a fixed
// number of buckets; entries iterate bucket by bucket, each bucket in arrival order.
#pragma once

#include "runner/core/util/linked_hash.h"
#include "runner/core/values/rvalue.h"

#include <cstdint>

class DS_GCProxy;

struct CDS_MapEntry {
    RValue key;
    RValue value;
};

class CDS_Map {
  public:
    using Table = CLinkedHash<CDS_MapEntry>;
    using Node = Table::Node;

    static constexpr int32_t kDefaultBuckets = 256;

    // The node key is the entry key's hash.
    Table table;
    DS_GCProxy* proxy = nullptr;

    // bucketCount buckets (at least 1), mask bucketCount - 1.
    explicit CDS_Map(int32_t bucketCount = kDefaultBuckets);
    // Clears (nested containers destroyed), frees the table, detaches the proxy.
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // CRC-32 of a real's bytes, a string's text, a pointer kind's payload; 0 for undefined and
    // unset; other kinds through their real value.
    static uint32_t HashKey(const RValue* key);

    // False when the key exists; else copies of both appended at their bucket's end.
    bool Add(const RValue* key, const RValue* value);
    // Leaves the given key and value in the map; old (when given) gets the value as stored
    // before, or the given value for a new key. Refuses the key kinds that cannot be keys.
    void Set(const RValue* key, const RValue* value, RValue* old);
    // True when the key existed (its value replaced), false when the entry was added.
    bool Replace(const RValue* key, const RValue* value);
    // Removes the entry of the key; a nested container marked in its value stays.
    void Delete(const RValue* key);
    // The entry of the same hash whose key compares equal, or null.
    CDS_MapEntry* Find(const RValue* key) const;
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    CDS_MapEntry* FindFirst() const;
    CDS_MapEntry* FindLast() const;
    // The entry after the key's entry in iteration order, or null.
    CDS_MapEntry* FindNext(const RValue* key) const;
    // The entry before the first entry whose key compares equal (any hash), or null.
    CDS_MapEntry* FindPrevious(const RValue* key) const;
    // Under DsMutex: nested containers destroyed, every entry released, the proxy detached.
    void Clear();
    // The source's entries in its order, kind words as stored; this map's entries are released
    // first (nested containers stay). Copying a map onto itself changes nothing.
    void Copy(const CDS_Map* source);
    int32_t Size() const { return table.count; }
    bool IsEmpty() const { return table.count == 0; }
    // Add with a string key and a string value when text is given, else the real.
    bool AddCStr(const char* key, double real, const char* text);
    // Appends an entry without looking for its key.
    void Append(const RValue* key, const RValue* value);
    // Calls visit(entry) for every entry in iteration order.
    template <class Visit> void ForEach(Visit visit) const {
        for (Node& node : table)
            visit(node.value);
    }
    // The collector's view: every key and value.
    void MarkValues() const;

  private:
    Node* FindNode(const RValue* key, uint32_t hash) const;
    Node* NextNode(const Node* node) const;
    void Unlink(Node* node);
    void ReleaseAll(bool nested);
};
