// The object table by index and name, its counts and its release at shut-down.
#include "runner/run/objects/object_table.h"

#include <cstring>
#include <unordered_set>

#include "runner/core/system/console.h"
#include "runner/run/objects/object.h"

// Answers questions about objects by index or name and releases the whole table. Lookups by index
// use the table's hash, while a search by name walks the nodes. The globals describe the loaded
// set: loading sets them and Object_Free restores the values given here.
int32_t g_ObjectNumber = 0;
int32_t g_InternalObjectIndex = -1;
bool g_SomeObjectManaged = false;

namespace {

constexpr char kInternalPrefix[] = "__VVInternalObject__";

} // namespace

bool Object_Exists(int32_t index) {
    return Object_Get(index) != nullptr;
}

const char* Object_GetName(int32_t index) {
    CObject* o = Object_Get(index);
    return o && o->name ? o->name : "<undefined>";
}

int32_t Object_Find(const char* name) {
    for (auto& node : Object_Table()) {
        if (node.value->name && std::strcmp(node.value->name, name) == 0) return node.key;
    }
    return -1;
}

bool Object_IsDescendantOf(int32_t object, int32_t ancestor) {
    CObject* o = Object_Get(object);
    // Starts at the parent, so an object is not its own descendant.
    for (CObject* p = o ? o->parent : nullptr; p; p = p->parent) {
        if (p->index == ancestor) return true;
    }
    return false;
}

std::vector<int32_t> Object_GetAllIds() {
    std::vector<int32_t> ids;
    for (auto& node : Object_Table()) {
        const char* name = node.value->name;
        // The - 1 drops the terminating zero, so just the prefix is compared. Objects without a
        // name are kept.
        if (!name || std::strncmp(name, kInternalPrefix, sizeof kInternalPrefix - 1) != 0)
            ids.push_back(node.key);
    }
    return ids;
}

void Object_Prepare() {
    StartupConsole->Output("Preparing %d objects:\n", g_ObjectNumber);
}

void Object_Free() {
    ObjectTable& table = Object_Table();
    // Inherited and expanded events share their CEvent: free each once.
    std::unordered_set<CEvent*> events;
    // Events must be gathered while the maps still exist, because clearing the table destroys the
    // objects but not their events.
    for (auto& node : table) {
        for (auto& entry : node.value->events)
            events.insert(entry.value);
    }
    if (g_InternalObjectIndex >= 0) table.Delete(g_InternalObjectIndex);
    table.Clear();
    for (CEvent* e : events)
        delete e;
    g_ObjectNumber = 0;
    g_InternalObjectIndex = -1;
    g_SomeObjectManaged = false;
}
