// The timeline table: slots of owned timelines with names that point into the data file or,
// for timelines made at run time, are owned.
#include "runner/run/events/timeline_table.h"

#include <cstdio>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/timeline.h"
#include "runner/run/loader/wad_chunk.h"

namespace {

// Timelines are found by their position in one global vector, whose slots may be empty. Loading
// fills it from the chunk, TimeLine_Add appends, and deletion shifts later slots down, which
// changes their indices. Slots are plain copies of raw pointers, so ownership is kept by hand:
// only FreeSlot deletes, and a slot whose contents have moved is reset instead.
struct TimelineSlot {
    CTimeLine* timeline = nullptr;
    const char* name = nullptr;
    bool ownsName = false;
};

std::vector<TimelineSlot> g_timelines;

void FreeSlot(TimelineSlot& slot) {
    delete slot.timeline;
    // Names from the chunk are not ours to free; only those duplicated by TimeLine_Add are.
    if (slot.ownsName) MemoryManager::Free(const_cast<char*>(slot.name));
    slot = TimelineSlot{};
}

} // namespace

void TimeLine_Init() {
    TimeLine_Free();
}

void TimeLine_Free() {
    for (TimelineSlot& slot : g_timelines)
        FreeSlot(slot);
    g_timelines.clear();
}

void TimeLine_Load(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(0);
    // The count is checked against the chunk before it sizes the vector.
    chunk.NeedTable(4, count, 4, "the timeline table");
    TimeLine_Free();
    g_timelines.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.U32(4 + 4 * uint64_t(i));
        // The slot stays empty rather than being dropped, so later timelines keep their indices.
        if (entry == 0) continue;
        if (!chunk.Holds(entry, 8))
            chunk.Fail("the timeline entry at %u lies outside the chunk", entry);
        TimelineSlot& slot = g_timelines[i];
        // Entries are file offsets, while U32 takes a position within the chunk, hence the
        // subtraction.
        slot.name = chunk.String(chunk.U32(entry - chunk.Offset()));
        slot.timeline = new CTimeLine();
        slot.timeline->LoadFromWad(chunk, entry, static_cast<int32_t>(i));
    }
}

bool TimeLine_Prepare() {
    const int32_t savedType = g_EventType;
    const int32_t savedObject = g_EventObject;
    const int32_t savedNumber = g_EventNumber;
    for (size_t i = 0; i < g_timelines.size(); ++i) {
        const CTimeLine* t = g_timelines[i].timeline;
        if (!t) continue;
        g_EventObject = static_cast<int32_t>(i);
        g_EventType = EVENT_TYPE_TIMELINE_MOMENT;
        for (int32_t k = 0; k < t->MomentCount(); ++k)
            g_EventNumber = t->MomentTime(k);
    }
    g_EventType = savedType;
    g_EventObject = savedObject;
    g_EventNumber = savedNumber;
    return true;
}

int32_t TimeLine_Add() {
    // The new index is the table's size, so empty slots are not reused.
    const auto n = static_cast<int32_t>(g_timelines.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newtimeline%d", n);
    g_timelines.push_back(TimelineSlot{new CTimeLine(), MemoryManager::StrDup(name), true});
    return n;
}

bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_Exists(index)) return false;
    FreeSlot(g_timelines[static_cast<size_t>(index)]);
    for (size_t i = static_cast<size_t>(index); i + 1 < g_timelines.size(); ++i)
        g_timelines[i] = g_timelines[i + 1];
    // After the shift the last two slots hold the same pointers, so the last is reset without
    // freeing. Deleting 1 of three slots moves 2 to 1 and leaves 2 empty: TimeLine_Number stays 3
    // and the next TimeLine_Add returns 3.
    g_timelines.back() = TimelineSlot{};
    return true;
}

// The pointer stays valid while the table grows or shifts, as the slots only point to the
// timeline; deleting it or freeing the table ends that.
CTimeLine* TimeLine_Data(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_timelines.size())) return nullptr;
    return g_timelines[static_cast<size_t>(index)].timeline;
}

bool TimeLine_Exists(int32_t index) {
    return TimeLine_Data(index) != nullptr;
}

int32_t TimeLine_Number() {
    return static_cast<int32_t>(g_timelines.size());
}

int32_t TimeLine_Count() {
    int32_t n = 0;
    for (const TimelineSlot& slot : g_timelines)
        n += slot.timeline != nullptr;
    return n;
}

const char* TimeLine_GetName(int32_t index) {
    // A missing timeline gives "<undefined>", but one that exists with a null name gives an empty
    // string.
    if (!TimeLine_Exists(index)) return "<undefined>";
    const char* name = g_timelines[static_cast<size_t>(index)].name;
    return name ? name : "";
}

int32_t TimeLine_Find(const char* name) {
    for (size_t i = 0; i < g_timelines.size(); ++i) {
        const char* own = g_timelines[i].name;
        // Empty slots have a null name and are passed over, as is a null argument; the comparison
        // is case-sensitive.
        if (own && name && std::strcmp(own, name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

std::vector<int32_t> TimeLine_GetAllIds() {
    std::vector<int32_t> ids;
    for (size_t i = 0; i < g_timelines.size(); ++i)
        if (g_timelines[i].timeline) ids.push_back(static_cast<int32_t>(i));
    return ids;
}
