// Records of the stack (103), queue (203), list (303), map (403) and priority (503).
#include "runner/data/ds/ds_text.h"

#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/stream.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_priority.h"
#include "runner/data/ds/ds_queue.h"
#include "runner/data/ds/ds_record.h"
#include "runner/data/ds/ds_stack.h"
#include "runner/data/ds/ds_value.h"
#include "runner/data/ds/ds_value_stream.h"

namespace {

// Converts containers to hex text and back. Each writer puts its header first, then the sizes,
// then the values, and the matching reader must take the fields in exactly that order. Readers
// decode the text, reject a wrong header before touching the container, cap the count by the bytes
// left, reset the container and then fill its slots. The map differs: it is cleared first, has an
// extra text form and is rebuilt by adding entries.
constexpr int32_t kStackHeader = 103;
constexpr int32_t kQueueHeader = 203;
constexpr int32_t kListHeader = 303;
constexpr int32_t kMapHeader = 403;
constexpr int32_t kPriorityHeader = 503;

void WriteValues(CStream* stream, const RValue* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        WriteValue(stream, &values[i]);
}

// Decodes the text and answers the mode of its header (kind's current header given), or -1.
int32_t OpenRecord(CStream* stream, const char* text, int32_t currentHeader, bool legacy) {
    // The text has to be decoded before the header can be read. Passing the current header less 3
    // gives the base: 103 becomes 100, so 101 to 103 are accepted.
    stream->FromHex(text);
    return DsRecord_Mode(stream->ReadInt32(), currentHeader - 3, legacy);
}

} // namespace

void DsText_WriteStack(RValue* result, const CDS_Stack* stack) {
    CStream stream;
    stream.WriteInt32(kStackHeader);
    stream.WriteInt32(stack->count);
    WriteValues(&stream, stack->values, stack->count);
    DsRecord_ToResult(result, &stream);
}

void DsText_WriteQueue(RValue* result, const CDS_Queue* queue) {
    CStream stream;
    stream.WriteInt32(kQueueHeader);
    // The order is end, head, capacity, as the reader expects.
    stream.WriteInt32(queue->end);
    stream.WriteInt32(queue->head);
    stream.WriteInt32(queue->capacity);
    // All capacity slots are written, not just the live ones, so that head and end still point at
    // the same values: head 2, end 5 and capacity 16 write 16 values.
    WriteValues(&stream, queue->values, queue->capacity);
    DsRecord_ToResult(result, &stream);
}

void DsText_WriteList(RValue* result, const CDS_List* list) {
    CStream stream;
    stream.WriteInt32(kListHeader);
    stream.WriteInt32(list->count);
    WriteValues(&stream, list->values, list->count);
    DsRecord_ToResult(result, &stream);
}

void DsText_WriteMap(RValue* result, const CDS_Map* map) {
    CStream stream;
    stream.WriteInt32(kMapHeader);
    // The reader loops by this number, so it has to equal the number of pairs that ForEach writes.
    stream.WriteInt32(map->Size());
    map->ForEach([&stream](const CDS_MapEntry* entry) {
        WriteValue(&stream, &entry->key);
        WriteValue(&stream, &entry->value);
    });
    DsRecord_ToResult(result, &stream);
}

void DsText_WritePriority(RValue* result, const CDS_Priority* priority) {
    CStream stream;
    stream.WriteInt32(kPriorityHeader);
    stream.WriteInt32(priority->count);
    // All priorities come before all values; the reader makes the same two passes.
    WriteValues(&stream, priority->priorities, priority->count);
    WriteValues(&stream, priority->values, priority->count);
    DsRecord_ToResult(result, &stream);
}

void DsText_ReadStack(CDS_Stack* stack, const char* text, bool legacy) {
    CStream stream;
    int32_t mode = OpenRecord(&stream, text, kStackHeader, legacy);
    // Returning before Reset is what keeps the old contents when the header is wrong.
    if (mode < 0) return;
    int32_t count = DsRecord_Count(stream.ReadInt32(), &stream, 1);
    if (!stack->Reset(count)) return;
    for (int32_t i = 0; i < count; ++i)
        DsRecord_ReadInto(&stack->values[i], &stream, mode, &stack->proxy, DS_KIND_STACK, stack);
}

void DsText_ReadQueue(CDS_Queue* queue, const char* text, bool legacy) {
    CStream stream;
    int32_t mode = OpenRecord(&stream, text, kQueueHeader, legacy);
    if (mode < 0) return;
    int32_t end = stream.ReadInt32();
    int32_t head = stream.ReadInt32();
    // The capacity is limited by the bytes left, and head and end are later clamped to it, so the
    // indexes stay inside the array that was allocated.
    int32_t capacity = DsRecord_Count(stream.ReadInt32(), &stream, 1);
    if (!queue->Reset(capacity)) return;
    for (int32_t i = 0; i < capacity; ++i)
        DsRecord_ReadInto(&queue->values[i], &stream, mode, &queue->proxy, DS_KIND_QUEUE, queue);
    // The built-ins index the array with head and end: keep 0 <= head <= end <= capacity, and
    // the slots outside the contents the real 0.
    queue->end = end < 0 ? 0 : (end > capacity ? capacity : end);
    // This relies on end being clamped already: with capacity 16, an end of 20 becomes 16 and a
    // head of 18 then becomes 16, an empty queue.
    queue->head = head < 0 ? 0 : (head > queue->end ? queue->end : head);
    for (int32_t i = 0; i < capacity; ++i)
        if (i < queue->head || i >= queue->end) DsValue_Clear(&queue->values[i]);
}

void DsText_ReadList(CDS_List* list, const char* text, bool legacy) {
    CStream stream;
    int32_t mode = OpenRecord(&stream, text, kListHeader, legacy);
    if (mode < 0) return;
    int32_t count = DsRecord_Count(stream.ReadInt32(), &stream, 1);
    if (!list->Reset(count)) return;
    for (int32_t i = 0; i < count; ++i)
        DsRecord_ReadInto(&list->values[i], &stream, mode, &list->proxy, DS_KIND_LIST, list);
}

void DsText_ReadPriority(CDS_Priority* priority, const char* text, bool legacy) {
    CStream stream;
    int32_t mode = OpenRecord(&stream, text, kPriorityHeader, legacy);
    if (mode < 0) return;
    // Each item needs a priority and a value, at least 8 bytes: 80 bytes left allow no more than
    // 10 items.
    int32_t count = DsRecord_Count(stream.ReadInt32(), &stream, 2);
    if (!priority->Reset(count)) return;
    for (int32_t i = 0; i < count; ++i)
        DsRecord_ReadInto(&priority->priorities[i], &stream, mode, &priority->proxy,
                          DS_KIND_PRIORITY, priority);
    for (int32_t i = 0; i < count; ++i)
        DsRecord_ReadInto(&priority->values[i], &stream, mode, &priority->proxy, DS_KIND_PRIORITY,
                          priority);
}

void DsText_ReadMap(CDS_Map* map, const char* text) {
    map->Clear();
    // The tests run from left to right, so text[1] is looked at only when the string has a first
    // character. Shorter text leaves the map empty.
    if (!text || !text[0] || !text[1]) return;
    if (text[1] == ':') {
        DsText_ReadLegacyMap(map, text);
        return;
    }
    CStream stream;
    // The legacy flag is false because legacy map text was already sent off above.
    int32_t mode = OpenRecord(&stream, text, kMapHeader, false);
    if (mode < 0) return;
    int32_t count = DsRecord_Count(stream.ReadInt32(), &stream, 2);
    for (int32_t i = 0; i < count; ++i) {
        // Both must start zeroed in each round, since ReadValue releases what it is given before
        // reading into it.
        RValue key{};
        RValue value{};
        ReadValue(&key, &stream, mode);
        ReadValue(&value, &stream, mode);
        map->Add(&key, &value);
        // These drop the references held by the two locals, once Add is done with them.
        RValue_Free(&key);
        RValue_Free(&value);
    }
}
