// The Step and alarm passes.
#include "runner/run/events/event_passes.h"

#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/profiler/profiler.h"

// Each pass draws one stamp from Run_EventStamp and walks its event's object lists with it, so
// instances made by the events it runs wait for a later pass.
void Event_DispatchStep(int32_t subtype) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_HANDLE_STEP);
    int64_t stamp = Run_EventStamp++;
    EventPass_ForEach<true>(ObjectList_Get(EVENT_STEP, subtype), stamp,
                            [subtype](CInstance* i) { PerformEventInstance(i, i, EVENT_STEP, subtype); });
}

void Event_DispatchAlarms() {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_HANDLE_ALARM);
    int64_t stamp = Run_EventStamp++;
    for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a) {
        EventPass_ForEach(ObjectList_Get(EVENT_ALARM, a), stamp, [a](CInstance* i) {
            // Counting down comes before the test: 1 becomes 0 and runs, while 0 becomes -1 and
            // rests there without running.
            if (i->alarm[a] >= 0) --i->alarm[a];
            if (i->alarm[a] == 0) PerformEventInstance(i, i, EVENT_ALARM, a);
        });
    }
}
