// The room hooks before the room layer fills them: no objects, no room, no tree, no lists.
#include "runner/core/instances/instance_room.h"

#include "runner/core/util/pointer_list.h"

namespace {

// Gives every room hook a callable default, so calling an entry needs no null test. Queries answer
// false, null, zero or a placeholder name, and both list hooks share one static list, emptied on
// each request.
PointerList& NoList() {
    static PointerList list;
    list.count = 0;
    return list;
}

} // namespace

// Entries match the struct's members by position; neighbours such as enterObject and leaveObject
// share a signature, so swapping them would still compile.
InstanceRoomHooks g_InstanceRoom = {
    [](int32_t) -> const char* { return "<undefined>"; },
    [](int32_t) { return false; },
    [](int32_t, int32_t) { return false; },
    [](const CInstance*) -> const char* { return nullptr; },
    [](const CInstance*) { return false; },
    [](CInstance*, int32_t, bool) {},
    [](CObject*, CInstance*) {},
    [](CObject*, CInstance*) {},
    [](int32_t) -> CInstance* { return nullptr; },
    [](int32_t, bool (*)(CInstance*, void*), void*) {},
    [] { return false; },
    []() -> CInstance* { return nullptr; },
    [](CInstance*) {},
    [](CInstance*, const float*) {},
    [](CInstance*) {},
    [] { return false; },
    []() -> int64_t { return 0; },
    NoList,
    NoList,
    [](CInstance*) {},
    [] {},
    [](CInstance*) {},
};
