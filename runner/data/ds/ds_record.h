// What the container records of the text format share: the hex text in and out, the header's
// read mode, capped counts and the values read into a store.
#pragma once

#include <cstdint>

class CStream;
class DS_GCProxy;
struct RValue;

// The stream's hex text as a string result ("" for an empty stream).
void DsRecord_ToResult(RValue* result, const CStream* stream);
// The read mode of a header: base + 1 the first format, base + 2 the second, base + 3 the
// current one; the legacy flag wins. -1 for a header the kind does not accept.
int32_t DsRecord_Mode(int32_t header, int32_t base, bool legacy);
// A count read from a record: below 0 counts as 0, and no more than the rest of the stream can
// hold at valuesPerItem values of at least 4 bytes each.
int32_t DsRecord_Count(int32_t count, const CStream* stream, int32_t valuesPerItem);
// Reads a value in the mode into a store's slot (which holds the real 0), attaching the
// store's proxy when the value is collector-tracked.
void DsRecord_ReadInto(RValue* slot, CStream* stream, int32_t mode, DS_GCProxy** proxy,
                       int32_t kind, void* container);
