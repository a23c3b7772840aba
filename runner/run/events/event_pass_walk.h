// The walk every event pass shares: the objects of an event's list and each object's own
// instances, leaving out instances that are not live or were made after the pass began.
#pragma once

#include <cstdint>

#include "runner/core/instances/instance.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"

// Whether an instance takes part in a pass begun at the stamp.
inline bool EventPass_Takes(const CInstance* instance, int64_t stamp) {
    return instance->IsLive() && instance->createdPass <= stamp;
}

// Calls `visit` for every instance of the list's objects that takes part in a pass begun at
// `stamp`; each successor is taken before the visit.
template <class Visit> void EventPass_ForEach(ObjectList list, int64_t stamp, Visit visit) {
    for (int32_t k = 0; k < list.count; ++k) {
        CObject* object = Object_Get(list.indices[k]);
        if (!object) continue;
        for (CInstanceNodeList::Node* n = object->instances.head; n && n->instance;) {
            CInstance* instance = n->instance;
            n = n->next;
            if (EventPass_Takes(instance, stamp)) visit(instance);
        }
    }
}

// Starts loading an instance and its variable map into the cache.
inline void EventPass_PrefetchInstance(const CInstance* instance) {
    const char* bytes = reinterpret_cast<const char*>(instance);
    for (size_t at = 0; at < sizeof(CInstance); at += 64) __builtin_prefetch(bytes + at);
    instance->PrefetchVariableMap();
}

// EventPass_ForEach for passes whose events run game code on each instance: while one
// instance runs, the cells of the next and the map of the one after are loaded into the cache.
template <class Visit>
void EventPass_ForEachPrefetching(ObjectList list, int64_t stamp, Visit visit) {
    for (int32_t k = 0; k < list.count; ++k) {
        CObject* object = Object_Get(list.indices[k]);
        if (!object) continue;
        CInstanceNodeList::Node* n = object->instances.head;
        if (n && n->instance) EventPass_PrefetchInstance(n->instance);
        while (n && n->instance) {
            CInstance* instance = n->instance;
            n = n->next;
            if (n && n->instance) {
                n->instance->PrefetchVariableCells();
                if (n->next && n->next->instance) EventPass_PrefetchInstance(n->next->instance);
            }
            if (EventPass_Takes(instance, stamp)) visit(instance);
        }
    }
}
