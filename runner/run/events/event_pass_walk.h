// The walk every event pass shares: the objects of an event's list and each object's own
// instances, leaving out instances that are not live or were made after the pass began.
#pragma once

#include <cstdint>

#include "runner/core/instances/instance.h"
#include "runner/core/util/prefetch.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"

// Whether an instance takes part in a pass begun at the stamp.
inline bool EventPass_Takes(const CInstance* instance, int64_t stamp) {
    return instance->IsLive() && instance->createdPass <= stamp;
}

// Starts loading an instance and its variable map into the cache.
inline void EventPass_PrefetchInstance(const CInstance* instance) {
    Prefetch_Bytes(instance, sizeof(CInstance));
    instance->PrefetchVariableMap();
}

// Calls `visit` for every instance of the list's objects that takes part in a pass begun at
// `stamp`; each successor is taken before the visit. With kPrefetch, for passes whose events run
// game code on each instance, while one runs the values held by the next instance's cells, the
// cells of the one after and the map of the third are loaded into the cache, each stage once
// the stage before has brought in what it reads.
template <bool kPrefetch = false, class Visit>
void EventPass_ForEach(ObjectList list, int64_t stamp, Visit visit) {
    for (int32_t k = 0; k < list.count; ++k) {
        CObject* object = Object_Get(list.indices[k]);
        if (!object) continue;
        CInstanceNodeList::Node* n = object->instances.head;
        if (kPrefetch) {
            int32_t ahead = 0;
            for (auto* m = n; ahead < 3 && m && m->instance; m = m->next, ++ahead)
                EventPass_PrefetchInstance(m->instance);
        }
        while (n && n->instance) {
            CInstance* instance = n->instance;
            n = n->next;
            if (kPrefetch && n && n->instance) {
                n->instance->PrefetchHeldValues();
                if (CInstanceNodeList::Node* m = n->next; m && m->instance) {
                    m->instance->PrefetchVariableCells();
                    if (m->next && m->next->instance) EventPass_PrefetchInstance(m->next->instance);
                }
            }
            if (EventPass_Takes(instance, stamp)) visit(instance);
        }
    }
}
