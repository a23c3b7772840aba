// Fuzzes the data-structure text readers. The first byte picks the reader (stack, queue, list,
// map, priority, grid, legacy map text, inflating stream), the legacy flag and whether the rest
// is given raw or hex-encoded. A container read is written back, read again (the two texts
// must agree) and worked on, then everything it made is freed.
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/stream.h"
#include "runner/data/buffers/z_decompress_stream.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_priority.h"
#include "runner/data/ds/ds_queue.h"
#include "runner/data/ds/ds_stack.h"
#include "runner/data/ds/ds_text.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

DummyConsole g_quiet;

std::string Text(const RValue* value) {
    const char* text = RValue_GetText(value);
    return text ? text : "";
}

// Writes, reads the text into a fresh container, writes again: the texts must agree.
template <class T, class Write, class Read> void RoundTrip(T* container, Write write, Read read) {
    RValue first{};
    write(&first, container);
    T again{};
    read(&again, Text(&first).c_str());
    RValue second{};
    write(&second, &again);
    if (Text(&first) != Text(&second)) __builtin_trap();
    RValue_Free(&first);
    RValue_Free(&second);
}

void Stack(const std::string& text, bool legacy) {
    CDS_Stack stack;
    DsText_ReadStack(&stack, text.c_str(), legacy);
    RoundTrip(&stack, DsText_WriteStack,
              [](CDS_Stack* s, const char* t) { DsText_ReadStack(s, t, false); });
    RValue value{};
    while (stack.Pop(&value))
        RValue_Free(&value);
}

void Queue(const std::string& text, bool legacy) {
    CDS_Queue queue;
    DsText_ReadQueue(&queue, text.c_str(), legacy);
    RoundTrip(&queue, DsText_WriteQueue,
              [](CDS_Queue* q, const char* t) { DsText_ReadQueue(q, t, false); });
    RValue value{};
    queue.Enqueue(&value);
    while (queue.Dequeue(&value))
        RValue_Free(&value);
}

void List(const std::string& text, bool legacy) {
    CDS_List list;
    DsText_ReadList(&list, text.c_str(), legacy);
    RoundTrip(&list, DsText_WriteList,
              [](CDS_List* l, const char* t) { DsText_ReadList(l, t, false); });
    list.Sort(true);
    list.FindIndex(list.Get(0) ? list.Get(0) : list.values);
}

// Array keys hash by identity, so a map read back holds the same entries in another order:
// only the entry count and the text's length must agree.
void Map(const std::string& text) {
    CDS_Map map;
    DsText_ReadMap(&map, text.c_str());
    RValue first{};
    DsText_WriteMap(&first, &map);
    CDS_Map again;
    DsText_ReadMap(&again, Text(&first).c_str());
    RValue second{};
    DsText_WriteMap(&second, &again);
    // Legacy text may repeat a key, which a re-read adds once.
    bool legacy = text.size() >= 2 && text[1] == ':';
    if (!legacy && (map.Size() != again.Size() || Text(&first).size() != Text(&second).size()))
        __builtin_trap();
    RValue_Free(&first);
    RValue_Free(&second);
    // Repeated keys send find-next back to their first entry: walk at most Size() steps.
    CDS_MapEntry* e = map.FindFirst();
    for (int32_t i = 0; e && i < map.Size(); ++i)
        e = map.FindNext(&e->key);
    if (e) map.FindPrevious(&e->key);
}

void Priority(const std::string& text, bool legacy) {
    CDS_Priority priority;
    DsText_ReadPriority(&priority, text.c_str(), legacy);
    RoundTrip(&priority, DsText_WritePriority,
              [](CDS_Priority* p, const char* t) { DsText_ReadPriority(p, t, false); });
    RValue value{};
    for (int32_t i = priority.SelectMin(); i >= 0; i = priority.SelectMax()) {
        priority.Remove(i, &value);
        RValue_Free(&value);
    }
}

void Grid(const std::string& text, bool legacy) {
    CDS_Grid grid(1, 1);
    grid.Read(text.c_str(), legacy);
    RValue first{};
    grid.Write(&first);
    CDS_Grid again(0, 0);
    if (!again.Read(Text(&first).c_str(), false)) __builtin_trap();
    RValue second{};
    again.Write(&second);
    if (Text(&first) != Text(&second)) __builtin_trap();
    RValue_Free(&first);
    RValue_Free(&second);
    grid.SortByColumn(0, -1);
    RValue out{};
    grid.RegionMax(&out, -1, -1, 3, 3);
    RValue_Free(&out);
    grid.ApplyGridRegion(DS_GRID_SET, &grid, 0, 0, 2, 2, 1, 1);
}

void Inflate(const uint8_t* data, size_t size) {
    CStream input(static_cast<int64_t>(size));
    input.WriteBytes(data, static_cast<int64_t>(size));
    input.position = 0;
    delete ZDecompressStream(&input);
}

// Frees what the collector would: every array and proxy the input made.
void Collect() {
    GCObjectTable& table = g_GCObjectTable;
    for (int32_t i = 0; i < table.capacity; ++i) {
        VVObjectBase* o = table.slots[i];
        if (!o || o->kind != OBJECT_KIND_ARRAY) continue;
        RValueArray* array = static_cast<GCArrayThing*>(o)->array;
        for (int32_t e = 0; array && array->items && e < array->length; ++e) {
            RValue* element = array->Item(e);
            if (element->Kind() == VALUE_STRING) RValue_Free(element);
            std::memset(static_cast<void*>(element), 0, sizeof(RValue));
        }
    }
    for (int32_t i = 0; i < table.capacity; ++i) {
        if (VVObjectBase* o = table.slots[i]) {
            table.Vacate(i);
            delete o;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    RunnerConsole = &g_quiet;
    StartupConsole = &g_quiet;
    g_ErrorSwallow = true;
    uint8_t control = data[0];
    bool legacy = (control & 0x08) != 0;
    std::string text;
    if (control & 0x10) {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        text = text.c_str();
    } else {
        static const char digits[] = "0123456789ABCDEF";
        for (size_t i = 1; i < size; ++i) {
            text += digits[data[i] >> 4];
            text += digits[data[i] & 15];
        }
    }
    switch (control & 7) {
    case 0:
        Stack(text, legacy);
        break;
    case 1:
        Queue(text, legacy);
        break;
    case 2:
        List(text, legacy);
        break;
    case 3:
        Map(legacy ? "3:" + text : text);
        break;
    case 4:
        Priority(text, legacy);
        break;
    case 5:
        Grid(text, legacy);
        break;
    case 6:
        Map(text.size() >= 2 ? text.substr(0, 1) + ":" + text.substr(2) : text);
        break;
    default:
        Inflate(data + 1, size - 1);
        break;
    }
    Collect();
    return 0;
}
