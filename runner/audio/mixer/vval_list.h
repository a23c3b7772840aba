// The audio layer's intrusive two-way lists: the context's sources and buffers, a source's queue.
#pragma once

#include <cstdint>

// Puts the node at the tail of the list.
template <class T, T* T::*Prev, T* T::*Next> void VVAL_ListAppend(T*& head, T*& tail, T* node) {
    node->*Next = nullptr;
    node->*Prev = tail;
    if (tail)
        tail->*Next = node;
    else
        head = node;
    tail = node;
}

// Takes the node out of the list; its own links are left as they were.
template <class T, T* T::*Prev, T* T::*Next> void VVAL_ListUnlink(T*& head, T*& tail, T* node) {
    if (node->*Prev)
        (node->*Prev)->*Next = node->*Next;
    else
        head = node->*Next;
    if (node->*Next)
        (node->*Next)->*Prev = node->*Prev;
    else
        tail = node->*Prev;
}

// Whether the id is one of the count ids.
inline bool VVAL_IdListed(const uint32_t* ids, int32_t count, uint32_t id) {
    for (int32_t i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}
