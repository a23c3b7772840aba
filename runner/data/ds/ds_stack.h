// CDS_Stack: the store of a ds_stack, values from the bottom (position 0) to the top.
#pragma once

#include <cstdint>

class DS_GCProxy;
struct RValue;

class CDS_Stack {
  public:
    int32_t count = 0;
    int32_t capacity = 0;
    // Owned; slots past the top hold the real 0.
    RValue* values = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    // Grows to count + 16 when full.
    void Push(const RValue* value);
    // The top value moves to the result; false when empty.
    bool Pop(RValue* result);
    // The top value, or null.
    const RValue* Top() const;
    // Every value released, the array freed, the proxy detached.
    void Clear();
    // Count, capacity and every slot of the source's capacity; onto itself nothing changes.
    void Copy(const CDS_Stack* source);
    // Replaces the contents by count real 0s (capacity = count) for a reader.
    bool Reset(int32_t n);
    void MarkValues() const;
};
