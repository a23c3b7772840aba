// CDS_Map: hashing, look-up, iteration order and the stores of a ds_map.
#include "runner/data/ds/ds_map.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/util/crc32.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_nested.h"
#include "runner/data/ds/ds_value.h"

#include <cstring>

namespace {

// Stores script values under script values in a chained hash table. A key is reduced to a 32-bit
// hash, whose low bits pick the bucket, and an entry matches when both the full hash and
// DsValue_Compare agree. Single stores offer what they write to DsProxy_AttachFor first and then
// write copies inside a DsOwnerScope. Nodes and entries are separate allocations, so a removal has
// to deal with both. Bucket order, then arrival order within a bucket, is the sequence that
// iteration and the first, last, next and previous look-ups follow.
uint32_t CrcOfDouble(double d) {
    return CRC32(&d, sizeof d);
}

// The last test refuses kinds numbered above VALUE_REF, so a kind added past it is no valid key
// until this condition is changed.
bool IsIllegalKey(uint32_t kind) {
    return kind == VALUE_VEC3 || kind == VALUE_VEC4 || kind == VALUE_VEC44 ||
           kind == VALUE_ACCESSOR || kind == VALUE_NULL || kind == VALUE_ITERATOR ||
           kind > VALUE_REF;
}

// DsValue_Store fills fresh memory that holds no value yet; Set and Replace use DsValue_Assign
// instead because their targets already hold one.
CDS_MapEntry* NewEntry(const RValue* key, const RValue* value) {
    auto* entry = static_cast<CDS_MapEntry*>(MM_ALLOC(sizeof(CDS_MapEntry), true));
    DsValue_Store(&entry->key, key);
    DsValue_Store(&entry->value, value);
    return entry;
}

} // namespace

// A count of 0 or less becomes 1, which keeps the mask from going negative: 256 buckets give mask
// 255, 1 bucket gives mask 0 and a single chain. The CRC table is prepared here because hashing
// depends on it.
CDS_Map::CDS_Map(int32_t bucketCount) : table(bucketCount > 0 ? bucketCount : 1) {
    CRC32_InitTable();
}

CDS_Map::~CDS_Map() {
    Clear();
}

uint32_t CDS_Map::HashKey(const RValue* key) {
    switch (key->Kind()) {
    case VALUE_REAL:
        return CrcOfDouble(key->val);
    case VALUE_STRING:
        return CRC32_String(RValue_GetText(key));
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
        // The payload is hashed as it stands, so the hash of an array or object key follows the
        // reference and not the contents.
        return CRC32(&key->v64, sizeof key->v64);
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return 0;
    default:
        // Remaining kinds become a double first, so int64 5 hashes like real 5.0 and both lead to
        // the same bucket.
        return CrcOfDouble(RValue_ToReal(key));
    }
}

// With mask 255, hash 0x1A2B3C4D is searched in bucket 0x4D. Testing the hash first spares the
// value comparison for entries that merely share the bucket. Among duplicates the earliest in the
// chain wins.
CDS_Map::Node* CDS_Map::FindNode(const RValue* key, uint32_t hash) const {
    auto h = static_cast<int32_t>(hash);
    for (Node* n = table.buckets[h & table.mask].first; n; n = n->next)
        if (n->key == h && DsValue_Compare(&n->value->key, key) == 0) return n;
    return nullptr;
}

// Goes on in the node's own chain, then to the head of the next filled bucket: from the end of
// bucket 5, with 6 and 7 empty, to the head of 8.
CDS_Map::Node* CDS_Map::NextNode(const Node* node) const {
    if (node->next) return node->next;
    for (int32_t b = (node->key & table.mask) + 1; b <= table.mask; ++b)
        if (table.buckets[b].first) return table.buckets[b].first;
    return nullptr;
}

// Joins the neighbours, or moves the bucket's first or last when the node stands at an end; a lone
// node leaves both null. The entry is not released, so the caller must take node->value
// beforehand.
void CDS_Map::Unlink(Node* node) {
    Table::Bucket& bucket = table.buckets[node->key & table.mask];
    if (node->prev)
        node->prev->next = node->next;
    else
        bucket.first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        bucket.last = node->prev;
    MM_FREE(node);
    table.count -= 1;
}

void CDS_Map::Append(const RValue* key, const RValue* value) {
    DsProxy_AttachFor(&proxy, DS_KIND_MAP, this, key);
    DsProxy_AttachFor(&proxy, DS_KIND_MAP, this, value);
    uint32_t hash = HashKey(key);
    // Built after the two attach calls, because they may set the proxy pointer that the scope is
    // given.
    DsOwnerScope owner(proxy);
    table.Insert(static_cast<int32_t>(hash), NewEntry(key, value));
}

bool CDS_Map::Add(const RValue* key, const RValue* value) {
    if (Find(key)) return false;
    Append(key, value);
    return true;
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* old) {
    if (IsIllegalKey(key->Kind())) {
        Error_Report("Illegal key type for ds_map");
        return;
    }
    Node* node = FindNode(key, HashKey(key));
    if (!node) {
        // A new key has no earlier value, so the given one is reported in its place.
        if (old) *old = *value;
        Append(key, value);
        return;
    }
    CDS_MapEntry* entry = node->value;
    if (old) *old = entry->value;
    DsProxy_AttachFor(&proxy, DS_KIND_MAP, this, key);
    DsProxy_AttachFor(&proxy, DS_KIND_MAP, this, value);
    DsOwnerScope owner(proxy);
    // The key is rewritten as well: setting int64 5 over real 5.0 leaves the int64 in the map, and
    // the node's hash still fits since both hash alike.
    DsValue_Assign(&entry->key, key);
    DsValue_Assign(&entry->value, value);
}

bool CDS_Map::Replace(const RValue* key, const RValue* value) {
    CDS_MapEntry* entry = Find(key);
    if (!entry) {
        Append(key, value);
        return false;
    }
    DsProxy_AttachFor(&proxy, DS_KIND_MAP, this, value);
    DsOwnerScope owner(proxy);
    // The stored key stays as it was, unlike in Set.
    DsValue_Assign(&entry->value, value);
    return true;
}

void CDS_Map::Delete(const RValue* key) {
    Node* node = FindNode(key, HashKey(key));
    if (!node) return;
    // Saved first, since Unlink frees the node that holds this pointer.
    CDS_MapEntry* entry = node->value;
    Unlink(node);
    RValue_Free(&entry->key);
    RValue_Free(&entry->value);
    MM_FREE(entry);
}

CDS_MapEntry* CDS_Map::Find(const RValue* key) const {
    Node* node = FindNode(key, HashKey(key));
    return node ? node->value : nullptr;
}

CDS_MapEntry* CDS_Map::FindFirst() const {
    for (int32_t b = 0; b <= table.mask; ++b)
        if (table.buckets[b].first) return table.buckets[b].first->value;
    return nullptr;
}

CDS_MapEntry* CDS_Map::FindLast() const {
    for (int32_t b = table.mask; b >= 0; --b)
        if (table.buckets[b].last) return table.buckets[b].last->value;
    return nullptr;
}

CDS_MapEntry* CDS_Map::FindNext(const RValue* key) const {
    // The first equal key of the same hash in iteration order is the one Find meets first.
    Node* node = FindNode(key, HashKey(key));
    if (!node) return nullptr;
    Node* next = NextNode(node);
    return next ? next->value : nullptr;
}

// Walks from the start and remembers one entry. Null means either that the key comes first or that
// it is absent; the caller cannot tell which.
CDS_MapEntry* CDS_Map::FindPrevious(const RValue* key) const {
    CDS_MapEntry* previous = nullptr;
    for (Node& node : table) {
        if (DsValue_Compare(&node.value->key, key) == 0) return previous;
        previous = node.value;
    }
    return nullptr;
}

void CDS_Map::ReleaseAll(bool nested) {
    for (Node& node : table) {
        CDS_MapEntry* entry = node.value;
        // Must come before RValue_Free, while the value's mark and index can still be read.
        if (nested) DsNested_Release(&entry->value);
        RValue_Free(&entry->key);
        RValue_Free(&entry->value);
        MM_FREE(entry);
    }
    // The nodes are dropped only after the loop, because the iteration moves along them.
    table.Clear();
}

void CDS_Map::Clear() {
    DsLock lock;
    DsClearScope clearing(this);
    ReleaseAll(true);
    DsProxy_Detach(&proxy);
}

void CDS_Map::Copy(const CDS_Map* source) {
    // Releasing the entries below would otherwise empty the source itself.
    if (source == this) return;
    ReleaseAll(false);
    // One attach for the whole map, when the source has a proxy, stands in for the separate checks
    // of keys and values in Append.
    if (source->proxy) DsProxy_Attach(&proxy, DS_KIND_MAP, this);
    DsOwnerScope owner(proxy);
    source->ForEach([this](const CDS_MapEntry* entry) {
        table.Insert(static_cast<int32_t>(HashKey(&entry->key)),
                     NewEntry(&entry->key, &entry->value));
    });
}

bool CDS_Map::AddCStr(const char* key, double real, const char* text) {
    RValue k{};
    RValue_InitString(&k, key);
    RValue v{};
    if (text) {
        RValue_InitString(&v, text);
    } else {
        v.val = real;
        v.kind = VALUE_REAL;
    }
    bool added = Add(&k, &v);
    // The map holds its own copies, so both temporaries are released whether or not Add took them.
    RValue_Free(&k);
    RValue_Free(&v);
    return added;
}

// Keys are marked too, since an array or object may serve as a key.
void CDS_Map::MarkValues() const {
    ForEach([](const CDS_MapEntry* entry) {
        GC_MarkRValue(&entry->key);
        GC_MarkRValue(&entry->value);
    });
}
