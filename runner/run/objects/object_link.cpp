// Linking objects to their parents, flattening inherited events into each event map and
// expanding Collision events over the partner's descendants.
#include <vector>

#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_table.h"

namespace {

constexpr int32_t kMaxParentIndex = 99999;

bool IsAncestorOrSelf(const CObject* ancestor, const CObject* o) {
    for (; o; o = o->parent) {
        if (o == ancestor) return true;
    }
    return false;
}

void AddMissing(CObject* x, EventKey key, CEvent* event) {
    if (!x->events.FindPtr(key)) x->events.InsertPtr(key, event);
}

void InheritEvents(CObject* o) {
    for (CObject* a = o->parent; a; a = a->parent) {
        for (auto& entry : a->events)
            AddMissing(o, entry.key, entry.value);
    }
}

// X's event with P also covers P's descendants, down to those X has its own event for.
void ExpandOverChildren(CObject* x, CObject* partner, CEvent* event) {
    for (auto& child : partner->children) {
        EventKey key = Event_Key(EVENT_COLLISION, child.key);
        if (x->events.FindPtr(key)) continue;
        x->events.InsertPtr(key, event);
        ExpandOverChildren(x, child.value, event);
    }
}

void BuildCollisionLists(CObject* x) {
    if (x->HasFlag(OBJECT_COLLISION_LISTS_BUILT)) return;
    if (x->parent) BuildCollisionLists(x->parent);
    struct Partnered {
        CObject* partner;
        CEvent* event;
    };
    std::vector<Partnered> own;
    for (auto& entry : x->events) {
        if (static_cast<int32_t>(entry.key >> 32) != EVENT_COLLISION) continue;
        CObject* partner = Object_Get(static_cast<int32_t>(entry.key));
        if (partner && partner->children.count > 0) own.push_back({partner, entry.value});
    }
    for (const Partnered& p : own)
        ExpandOverChildren(x, p.partner, p.event);
    if (x->parent) {
        for (auto& entry : x->parent->events) {
            if (static_cast<int32_t>(entry.key >> 32) == EVENT_COLLISION &&
                Object_Exists(static_cast<int32_t>(entry.key)))
                AddMissing(x, entry.key, entry.value);
        }
    }
    x->flags |= OBJECT_COLLISION_LISTS_BUILT;
}

} // namespace

void Object_LinkParents() {
    ObjectTable& table = Object_Table();
    for (auto& node : table) {
        CObject* o = node.value;
        if (o->parentIndex < 0 || o->parentIndex > kMaxParentIndex) continue;
        CObject* parent = Object_Get(o->parentIndex);
        // A link that would close a loop is left out: every walk up the chain must end.
        if (!parent || IsAncestorOrSelf(o, parent)) continue;
        o->parent = parent;
        parent->children.InsertInt(o->index, o);
    }
    int64_t start = Timing_Time();
    for (auto& node : table)
        InheritEvents(node.value);
    for (auto& node : table)
        BuildCollisionLists(node.value);
    StartupConsole->Output("Collision Event time(microsecs)=%ld\n",
                           static_cast<long>(Timing_Time() - start));
}
