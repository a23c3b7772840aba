// CDS_Priority: the store of a ds_priority, unordered entries of a value and a priority; the
// minimum and maximum are found by a scan that prefers the lowest position.
#pragma once

#include <cstdint>

class DS_GCProxy;
struct RValue;

class CDS_Priority {
  public:
    int32_t count = 0;
    int32_t valueCapacity = 0;
    RValue* values = nullptr;
    int32_t priorityCapacity = 0;
    RValue* priorities = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    // Appends the entry; both arrays grow to count + 16 when full.
    void Add(const RValue* value, const RValue* priority);
    // The first position whose value compares equal, or -1.
    int32_t FindValue(const RValue* value) const;
    // The position of the lowest (highest) priority, the earliest among equals; -1 when empty.
    int32_t SelectMin() const;
    int32_t SelectMax() const;
    void ChangePriority(int32_t position, const RValue* priority);
    // Removes entry i: the last entry moves into its place. With a result, the value moves to
    // it; without, it is released.
    void Remove(int32_t position, RValue* result);
    // count 0, both arrays released and freed, the proxy detached.
    void Clear();
    // count, both capacities and every slot; onto itself nothing changes.
    void Copy(const CDS_Priority* source);
    // Replaces the contents by n entries of real 0s (capacities = n) for a reader.
    bool Reset(int32_t n);
    void MarkValues() const;

  private:
    int32_t Select(int32_t sign) const;
};
