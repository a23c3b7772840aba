// GCDecrementList: what the collector's thread leaves for the main thread to release.
#pragma once

#include <cstdint>

class GCArrayThing;
struct RValue;

struct GCDecrementList {
    RValue* cellChainFirst = nullptr;
    RValue* cellChainLast = nullptr;
    RValue** values = nullptr;
    uint8_t* markers = nullptr;  // 1: a pooled variable cell; 0: an element inside an array
    int32_t valueCapacity = 0;
    int32_t valueCount = 0;
    GCArrayThing** arrays = nullptr;
    int32_t arrayCapacity = 0;
    int32_t arrayCount = 0;
};

// Defers the release of a string or array value to the main thread.
void GCDecrementList_AddValue(GCDecrementList* list, RValue* value, uint8_t marker);
// Queues an array holder for deletion after its deferred values are released.
void GCDecrementList_AddArray(GCDecrementList* list, GCArrayThing* array);
