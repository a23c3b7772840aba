// CDS_List: the store of a ds_list, a growable array of values addressed from 0; a value may
// carry the list or map mark that makes the list own a nested container.
#pragma once

#include <cstdint>

class DS_GCProxy;
struct RValue;

class CDS_List {
  public:
    int32_t count = 0;
    int32_t capacity = 0;
    // Owned; slots from count to capacity - 1 hold the real 0 (all bits zero).
    RValue* values = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_List() = default;
    // Clears (nested containers destroyed), frees the array, detaches the proxy.
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    // Appends a copy, growing a full list by max(16, capacity / 8).
    void Add(const RValue* value);
    // Nothing outside 0 to count; else the tail moves up and a copy goes in at the position.
    void Insert(int32_t position, const RValue* value);
    // A position past the end lengthens the list (the values between are the real 0); old
    // (when given) gets the slot's value as stored. False, after the script error, for a
    // negative position.
    bool Set(int32_t position, const RValue* value, RValue* old);
    // The script error outside 0 to count - 1.
    void Replace(int32_t position, const RValue* value);
    // Nothing outside 0 to count - 1; a nested container marked in the value stays.
    void Delete(int32_t position);
    // Under DsMutex: nested containers destroyed, every slot zeroed, count 0, proxy detached.
    void Clear();
    // Count, capacity and every slot of the source's capacity, kind words as stored; no source
    // clears. Copying a list onto itself changes nothing.
    void Copy(const CDS_List* source);
    // The value slot, or null outside 0 to count - 1.
    RValue* Get(int32_t position) const;
    int32_t Count() const { return count; }
    bool IsEmpty() const { return count == 0; }
    // The first position whose value compares equal, or -1.
    int32_t FindIndex(const RValue* value) const;
    void Sort(bool ascending);
    // 8 × count swaps of two positions drawn from the runner's generator.
    void Shuffle();
    // Clears (nested containers destroyed), then n real 0s with capacity n, for a reader.
    bool Reset(int32_t n);
    void MarkValues() const;

  private:
    bool Reserve(int64_t newCapacity);
};
