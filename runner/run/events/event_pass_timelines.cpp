// The timeline pass: each running timeline of the room's active instances runs the moments its
// position passes this step, then advances by its speed and loops when asked.
#include "runner/core/instances/instance_path_state.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/events/event_passes.h"
#include "runner/run/events/timeline.h"
#include "runner/run/events/timeline_moment.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/rooms/room.h"

namespace {

void RunMoments(CInstance* instance, int32_t index, const CTimeLine* t, float p, float v) {
    const CInstancePathState* ps = instance->pathState;
    if (v == 0.0f) {
        const int32_t end = t->FirstMomentAtOrAfter(p);
        for (int32_t k = t->FirstMomentAtOrAfter(ps->timelinePositionPrevious); k < end; ++k)
            TimeLine_RunMoment(instance, instance, index, k);
    } else if (v > 0.0f) {
        const int32_t end = t->FirstMomentAtOrAfter(p + v);
        for (int32_t k = t->FirstMomentAtOrAfter(p); k < end; ++k)
            TimeLine_RunMoment(instance, instance, index, k);
    } else {
        // Going back, the moments in (p + v, p] run, latest first.
        const int32_t end = t->LastMomentAtOrBefore(p + v);
        for (int32_t k = t->LastMomentAtOrBefore(p); k > end; --k)
            TimeLine_RunMoment(instance, instance, index, k);
    }
}

void Advance(CInstance* instance) {
    CInstancePathState* ps = instance->pathState;
    const int32_t index = ps->timelineIndex;
    const CTimeLine* t = TimeLine_Data(index);
    if (!t || t->MomentCount() == 0) return;
    const float p = ps->timelinePosition;
    const float v = ps->timelineSpeed;
    RunMoments(instance, index, t, p, v);
    // A moment may have ended the instance's timeline or replaced the table's entry.
    ps = instance->pathState;
    if (ps->timelinePosition == p) ps->timelinePosition = p + v;
    ps->timelinePositionPrevious = p;
    if (!instance->IsTimelineLoop()) return;
    const CTimeLine* now = TimeLine_Data(ps->timelineIndex);
    if (!now || now->MomentCount() == 0) return;
    const auto last = static_cast<float>(now->MomentTime(now->MomentCount() - 1));
    if (v >= 0.0f && ps->timelinePosition > last) ps->timelinePosition = 0.0f;
    if (v < 0.0f && ps->timelinePosition < 0.0f) ps->timelinePosition = last;
}

} // namespace

void Event_DispatchTimelines() {
    const int64_t stamp = Run_EventStamp++;
    if (!Run_CurrentRoom) return;
    for (CInstance* i = Run_CurrentRoom->active.first; i;) {
        CInstance* next = i->nextInRoom;
        if (EventPass_Takes(i, stamp) && i->IsTimelineRunning() && i->pathState &&
            i->pathState->timelineIndex >= 0)
            Advance(i);
        i = next;
    }
}
