// CDS_Queue: the store of a ds_queue; the values live at positions head to end - 1 of the
// array, and dequeues compact the array when the dead slots before head grow.
#pragma once

#include <cstdint>

class DS_GCProxy;
struct RValue;

class CDS_Queue {
  public:
    // One past the last value.
    int32_t end = 0;
    // The first value; equal to end when empty.
    int32_t head = 0;
    int32_t capacity = 0;
    // Owned; slots before head and from end on hold the real 0.
    RValue* values = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    int32_t Size() const { return end - head; }
    // Appends at end, growing to end + 16 when full.
    void Enqueue(const RValue* value);
    // The head value moves to the result; false when empty.
    bool Dequeue(RValue* result);
    // The value at head or at end - 1, or null when empty.
    const RValue* Head() const;
    const RValue* Tail() const;
    // end, head and capacity 0, every slot released.
    void Clear();
    // end, head, capacity and every slot of the source; onto itself nothing changes.
    void Copy(const CDS_Queue* source);
    // Replaces the contents by capacity real 0s for a reader.
    bool Reset(int32_t newCapacity);
    void MarkValues() const;
};
