// PointerList: a growable array of pointers that holds each pointer once.
#pragma once

#include <cstdint>

struct PointerList {
    void** items;
    int32_t capacity;
    int32_t count;

    PointerList();
    ~PointerList();
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    // The index of p, appended when it is not in the list yet. A full list grows first.
    int32_t AddOnce(void* p);
    // Removes p, keeping the order of the other entries.
    void Remove(void* p);
};
