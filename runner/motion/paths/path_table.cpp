// The path table: paths by number with their names; run-time paths are appended at the end.
#include <cstdio>

#include "runner/core/errors/error.h"
#include "runner/motion/paths/motion_path.h"

namespace {

// Keeps motion paths in one shared vector, where a path's number is its position. Deleting a path
// empties its slot but leaves the slot in place, so the numbers of the other paths do not shift,
// and new paths go at the end. The table owns the CPath objects and frees them on deletion,
// replacement or the final clearing. Lookups through Path_Get give null both for a number out of
// range and for an empty slot.
struct PathSlot {
    CPath* path = nullptr;
    std::string name;
};

std::vector<PathSlot>& Slots() {
    static std::vector<PathSlot> slots;
    return slots;
}

std::string NewPathName(int32_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", index);
    return name;
}

bool InRange(int32_t index) {
    return index >= 0 && size_t(index) < Slots().size();
}

// A new slot at the end holding the path.
int32_t Append(CPath* path) {
    // With five slots, slot 2 of them empty, the new path gets number 5 and the name __newpath5;
    // holes are not refilled.
    auto& slots = Slots();
    const auto index = int32_t(slots.size());
    slots.push_back(PathSlot{path, NewPathName(index)});
    return index;
}

} // namespace

CPath* Path_Get(int32_t index) {
    return InRange(index) ? Slots()[size_t(index)].path : nullptr;
}

bool Path_Exists(int32_t index) {
    return Path_Get(index) != nullptr;
}

int32_t Path_Add() {
    return Append(new CPath());
}

int32_t Path_Duplicate(int32_t source) {
    const CPath* from = Path_Get(source);
    if (!from) return -1;
    auto* copy = new CPath();
    copy->Assign(*from);
    return Append(copy);
}

bool Path_Assign(int32_t destination, int32_t source) {
    const CPath* from = Path_Get(source);
    if (!from || !InRange(destination)) return false;
    if (destination == source) {
        Error_Report("ERROR: Can not assign a path to itself!");
        return false;
    }
    // The destination may be an empty slot, which gets a fresh path here; its name is left as it
    // was.
    PathSlot& slot = Slots()[size_t(destination)];
    if (!slot.path) slot.path = new CPath();
    slot.path->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index) {
    if (!Path_Exists(index)) return false;
    PathSlot& slot = Slots()[size_t(index)];
    delete slot.path;
    slot = PathSlot{};
    return true;
}

// Counts empty slots too, so every path number is below it, unlike Path_Count.
int32_t Path_GetCount() {
    return int32_t(Slots().size());
}

int32_t Path_Count() {
    int32_t live = 0;
    for (const PathSlot& slot : Slots())
        if (slot.path) ++live;
    return live;
}

const char* Path_GetName(int32_t index) {
    if (!Path_Exists(index)) return "<undefined>";
    // The pointer belongs to the slot's string and holds only until the slot changes or the table
    // grows.
    return Slots()[size_t(index)].name.c_str();
}

int32_t Path_FindByName(const char* name) {
    const auto& slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].path && slots[i].name == name) return int32_t(i);
    return -1;
}

void Path_ListIds(std::vector<int32_t>* out) {
    const auto& slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].path) out->push_back(int32_t(i));
}

void Path_FreeAll() {
    auto& slots = Slots();
    for (PathSlot& slot : slots)
        delete slot.path;
    slots.clear();
    slots.shrink_to_fit();
}

// Takes ownership of path; a gap below the index is filled with empty slots.
void Path_SetSlot(int32_t index, CPath* path, std::string name) {
    if (index < 0) return;
    auto& slots = Slots();
    if (size_t(index) >= slots.size()) slots.resize(size_t(index) + 1);
    PathSlot& slot = slots[size_t(index)];
    delete slot.path;
    slot.path = path;
    slot.name = std::move(name);
}
