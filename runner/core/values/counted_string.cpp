// Counted strings: records from the memory manager, counts raised freely and lowered under
// the memory-manager lock.
#include "runner/core/values/counted_string.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_manager_mutex.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

#include <cstring>

namespace {

// Builds string values and lets them go again. A value points to a record and the record to a
// text: most builders allocate a zeroed record, fill it with a private copy of the text at count 1
// and hand it to StoreRecord. The setters finish the new record before they free the old value.
// CountedString_Release and CountedString_Delete both lower the count through DropReference and
// differ in when the record itself is freed.
const char g_empty[1] = "";

CountedString* NewRecord() {
    return static_cast<CountedString*>(MM_ALLOC(sizeof(CountedString), true));
}

void StoreRecord(RValue* value, CountedString* record) {
    value->pRefString = record;
    value->kind = VALUE_STRING;
}

// Drops one reference; true when it was the last one (the text is then freed unless
// constant and the fields are cleared).
bool DropReference(CountedString* record) {
    // The test for the last reference and the decrement share one lock, so two threads letting go
    // together cannot both see themselves as last and free the text twice.
    MemoryManagerMutex_Lock();
    bool last = record->count-- == 1;
    if (last) {
        if (!(record->length & COUNTED_STRING_CONST)) MM_FREE(record->text);
        // Cleared because the record can outlive its text: CountedString_Delete without bit 0
        // leaves it allocated.
        record->text = nullptr;
        record->length = 0;
        record->count = 0;
    }
    MemoryManagerMutex_Unlock();
    return last;
}

} // namespace

char* String_Duplicate(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MM_ALLOC(n, false));
    std::memcpy(copy, text, n);
    return copy;
}

void CountedString_InitSized(CountedString* record, int32_t n) {
    if (n < 0) n = 0;
    // Widened before the addition, so n = INT32_MAX does not overflow. The zero fill also supplies
    // the terminator.
    record->text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(n) + 1, true));
    record->length = static_cast<uint32_t>(n);
    record->count = 1;
}

void CountedString_InitCopy(CountedString* record, const char* text) {
    record->text = String_Duplicate(text);
    // Null text stays a null text with length 0, which RValue_GetText returns as null, not as "".
    record->length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    record->count = 1;
}

void RValue_InitConstString(RValue* value, const char* text) {
    CountedString* record = NewRecord();
    record->text = const_cast<char*>(text);
    record->count = 1;
    // The constant bit shares the field with the length: "abc" gives 0x80000003, so a reader of
    // the length must mask bit 31 off.
    record->length = text ? static_cast<uint32_t>(std::strlen(text)) | COUNTED_STRING_CONST : 0;
    StoreRecord(value, record);
}

void RValue_InitString(RValue* value, const char* text) {
    CountedString* record = NewRecord();
    CountedString_InitCopy(record, text);
    StoreRecord(value, record);
}

void RValue_SetString(RValue* value, const char* text) {
    // Copy first: the text may belong to the value being replaced.
    CountedString* record = NewRecord();
    CountedString_InitCopy(record, text);
    RValue_Free(value);
    StoreRecord(value, record);
}

void RValue_SetStringRecord(RValue* value, const CountedString* source) {
    CountedString* record = NewRecord();
    std::memcpy(static_cast<void*>(record), source, sizeof(CountedString));
    RValue_Free(value);
    StoreRecord(value, record);
}

void CountedString_Release(CountedString* record) {
    if (record && DropReference(record)) MM_FREE(record);
}

void CountedString_Delete(CountedString* record, uint32_t freeFlag) {
    if (!record) return;
    DropReference(record);
    if (freeFlag & 1) MM_FREE(record);
}

void Path_EnsureTrailingSlash(RValue* value, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n == 0 || text[n - 1] == '/' || text[n - 1] == '\\') {
        RValue_SetString(value, text ? text : "");
        return;
    }
    // Room for the slash and the terminator: "saves" has n = 5, takes 7 bytes, and gets "/" at
    // index 5 and zero at index 6.
    auto* path = static_cast<char*>(MM_ALLOC(n + 2, false));
    std::memcpy(path, text, n);
    path[n] = '/';
    path[n + 1] = 0;
    RValue_SetString(value, path);
    // RValue_SetString has made its own copy, so the scratch block ends here.
    MM_FREE(path);
}

const char* String_Empty() {
    return g_empty;
}

int32_t BoundedStrLen(const char* text, int32_t limit) {
    if (!text || limit <= 0) return 0;
    // At most limit bytes are read, so the text needs no terminator within them.
    return static_cast<int32_t>(strnlen(text, static_cast<size_t>(limit)));
}

const char* RValue_GetText(const RValue* value) {
    if (value->Kind() != VALUE_STRING || !value->pRefString) return nullptr;
    return value->pRefString->text;
}
