// The asynchronous stage: the hand-over point from worker threads. Ready requests are
// delivered as asynchronous Other events with their map in async_load.
#include "runner/core/threads/lock_guard.h"
#include "runner/data/async/async_load.h"
#include "runner/data/async/async_request.h"
#include "runner/data/async/http_request.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/events/event_passes.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/sequence_events.h"

namespace {

constexpr int32_t kAsyncFirst = 60;
constexpr int32_t kAsyncLast = 80;

// Subtypes in the asynchronous range that are never delivered here.
bool Delivered(int32_t subtype) {
    if (subtype < kAsyncFirst || subtype > kAsyncLast) return false;
    return subtype != 65 && (subtype < 76 || subtype > 79);
}

} // namespace

void Event_DispatchAsync(int32_t subtype) {
    if (!Delivered(subtype)) return;
    Sequence_RunEventScripts(Run_CurrentRoom, EVENT_OTHER, subtype);
    EventPass_ForEach(ObjectList_Get(EVENT_OTHER, subtype), Run_EventStamp++,
                      [subtype](CInstance* i) {
                          PerformEventAsync(i, i, i->object_index, EVENT_OTHER, subtype);
                      });
}

void Event_ProcessAsync() {
    Http_ReapThreads();
    LockGuard http(HttpMutex_Get());
    DsLock ds;
    RequestList_Deliver(&g_AsyncLoad, Event_DispatchAsync);
}
