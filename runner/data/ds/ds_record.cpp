// Shared steps of the container records.
#include "runner/data/ds/ds_record.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/stream.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_value.h"
#include "runner/data/ds/ds_value_stream.h"

// Reading a record goes through these steps in order: the header picks the mode, the count is cut
// to what the stream can still hold, and then each value is read into its slot. Writing ends by
// turning the stream into a hex string.
void DsRecord_ToResult(RValue* result, const CStream* stream) {
    char* text = stream->ToHex();
    RValue_SetString(result, text ? text : "");
    MM_FREE(text);
}

int32_t DsRecord_Mode(int32_t header, int32_t base, bool legacy) {
    // The range is checked before the legacy flag, so the flag cannot rescue a foreign header:
    // with base 100, 104 gives -1 either way.
    if (header < base + 1 || header > base + 3) return -1;
    if (legacy) return DS_READ_LEGACY;
    if (header == base + 1) return DS_READ_FIRST;
    if (header == base + 2) return DS_READ_SECOND;
    return DS_READ_CURRENT;
}

int32_t DsRecord_Count(int32_t count, const CStream* stream, int32_t valuesPerItem) {
    if (count <= 0) return 0;
    // With 40 bytes left and two values per item, at most 5 items are accepted.
    int64_t most = stream->Remaining() / (int64_t{4} * valuesPerItem);
    return count < most ? count : static_cast<int32_t>(most);
}

void DsRecord_ReadInto(RValue* slot, CStream* stream, int32_t mode, DS_GCProxy** proxy,
                       int32_t kind, void* container) {
    RValue value{};
    ReadValue(&value, stream, mode);
    // The proxy can be chosen only once the value is known, and must be in place before the owner
    // scope takes it.
    DsProxy_AttachFor(proxy, kind, container, &value);
    {
        DsOwnerScope owner(*proxy);
        DsValue_Assign(slot, &value);
    }
    RValue_Free(&value);
}
