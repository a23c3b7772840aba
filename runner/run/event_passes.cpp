// The Step and alarm passes: objects from the event's list, instances from each object's own
// list, leaving out instances made after the pass began.
#include "runner/run/event_passes.h"

#include "runner/core/instance.h"
#include "runner/run/deferred_changes.h"
#include "runner/run/event_dispatch.h"
#include "runner/run/object.h"
#include "runner/run/object_lists.h"

namespace {

constexpr int32_t kAlarmEvents = 12;
constexpr uint32_t kSkipped =
    INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DESTROY_DEFERRED;

// Calls `visit` for every instance of the list's objects that takes part in a pass begun at
// `stamp`; each successor is taken before the visit.
template <class Visit> void ForEachInstance(ObjectList list, int64_t stamp, Visit visit) {
    for (int32_t k = 0; k < list.count; ++k) {
        CObject* object = Object_Get(list.indices[k]);
        if (!object) continue;
        for (CInstanceNodeList::Node* n = object->instances.head; n && n->instance;) {
            CInstance* instance = n->instance;
            n = n->next;
            if (instance->HasFlag(kSkipped) || instance->createdPass > stamp) continue;
            visit(instance);
        }
    }
}

} // namespace

void Event_DispatchStep(int32_t subtype) {
    int64_t stamp = Run_EventStamp++;
    ForEachInstance(ObjectList_Get(EVENT_STEP, subtype), stamp,
                    [subtype](CInstance* i) { PerformEventInstance(i, i, EVENT_STEP, subtype); });
}

void Event_DispatchAlarms() {
    int64_t stamp = Run_EventStamp++;
    for (int32_t a = 0; a < kAlarmEvents; ++a) {
        ForEachInstance(ObjectList_Get(EVENT_ALARM, a), stamp, [a](CInstance* i) {
            if (i->alarm[a] >= 0) --i->alarm[a];
            if (i->alarm[a] == 0) PerformEventInstance(i, i, EVENT_ALARM, a);
        });
    }
}
