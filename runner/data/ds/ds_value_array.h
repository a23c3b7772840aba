// The value arrays of the stack, queue and priority stores: growth, release and the copy of
// one store's slots over another's.
#pragma once

#include <cstdint>

class DS_GCProxy;
struct RValue;

// Reallocates *values from capacity to newCapacity slots (new slots the real 0; slots beyond
// the new capacity released first). False, with nothing changed, when the slots cannot be had.
bool DsValueArray_Resize(RValue** values, int32_t capacity, int64_t newCapacity);
// Releases the first n values and leaves them the real 0.
void DsValueArray_Clear(RValue* values, int32_t n);
// Every one of the n source slots over the destination's (old values released first), with
// the proxy on the owner stack.
void DsValueArray_CopyOver(RValue* destination, const RValue* source, int32_t n, DS_GCProxy* proxy);
// The collector's view of n values.
void DsValueArray_Mark(const RValue* values, int32_t n);
