// The per-event object lists (which objects define each event) and the collision pair set,
// built once per game start.
#pragma once

#include <cstdint>

// The objects listed for (type, subtype), in increasing index order.
struct ObjectList {
    const int32_t* indices;
    int32_t count;
};

// Builds the lists and then the collision flags and, when some object is managed or uses
// physics or bit 57 of the header's function-usage word is set, the pair set.
void ObjectLists_Build(uint64_t functionUsage);
// Frees every list and the pair set (shut-down).
void ObjectLists_Free();
// The list of (type, subtype); empty outside the built lists.
ObjectList ObjectList_Get(int32_t type, int32_t subtype);
// Whether the pair set holds the pair of objects, in either order.
bool ObjectLists_HasPair(int32_t a, int32_t b);
// Calls visit for every pair of the set, the lower object index first, in increasing order.
void ObjectLists_ForEachPair(void (*visit)(int32_t low, int32_t high, void* user), void* user);
// The number of pairs in the set.
int32_t ObjectLists_PairCount();
