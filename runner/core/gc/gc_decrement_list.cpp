// The decrement list's growable arrays.
#include "runner/core/gc/gc_decrement_list.h"

#include "runner/core/memory/memory_manager.h"

// Appends deferred values and array holders to arrays that grow by doubling, where values and
// markers share one count and one capacity, so that index i in both describes the same entry.
void GCDecrementList_AddValue(GCDecrementList* list, RValue* value, uint8_t marker) {
    if (list->valueCount == list->valueCapacity) {
        list->valueCapacity = list->valueCapacity ? list->valueCapacity * 2 : 1;
        uint64_t n = static_cast<uint64_t>(list->valueCapacity);
        list->values = static_cast<RValue**>(MM_REALLOC(list->values, sizeof(RValue*) * n));
        list->markers = static_cast<uint8_t*>(MM_REALLOC(list->markers, n));
    }
    list->values[list->valueCount] = value;
    list->markers[list->valueCount] = marker;
    ++list->valueCount;
}

void GCDecrementList_AddArray(GCDecrementList* list, GCArrayThing* array) {
    if (list->arrayCount == list->arrayCapacity) {
        // The first append makes room for one holder and later growth doubles it, so a fifth
        // holder takes the capacity from 4 to 8.
        list->arrayCapacity = list->arrayCapacity ? list->arrayCapacity * 2 : 1;
        list->arrays = static_cast<GCArrayThing**>(
            MM_REALLOC(list->arrays, sizeof(GCArrayThing*) * static_cast<uint64_t>(list->arrayCapacity)));
    }
    list->arrays[list->arrayCount++] = array;
}
