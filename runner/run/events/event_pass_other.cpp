// The Other-event pass: Outside Room once per exit, Intersect Boundary every step while an
// instance crosses the room's edge, then the per-view events.
#include "runner/draw/sprites/sprite.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_pass_views.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/events/event_passes.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/room.h"

namespace {

// Tests instances against the room's edges and runs the two edge events, then hands the room to
// Event_DispatchViews. HasShape decides for both tests whether the bounding box or only the
// position is measured. The two passes run one after the other, each with its own stamp, and the
// outside-room flag carries an instance's state from one step to the next.
enum OtherEventSubtype : int32_t {
    OTHER_OUTSIDE_ROOM = 0,
    OTHER_INTERSECT_BOUNDARY = 1,
};

// Whether the instance is measured by its bounding box (it has a sprite or a mask), with the
// box brought up to date.
bool HasShape(CInstance* instance) {
    if (!Sprite_Exists(instance->sprite_index) && !Sprite_Exists(instance->mask_index))
        return false;
    // Both tests read the bbox fields straight after this call, so a stale box has to be
    // recomputed here.
    if (instance->IsBBoxDirty()) instance->ComputeBoundingBox(true);
    return true;
}

bool InsideRoom(CInstance* i, float width, float height) {
    // Touching the edge counts as inside: with width 640, a box from 640 to 672 is still within
    // the room horizontally, while one starting at 641 is not.
    if (HasShape(i))
        return i->bbox_right >= 0.0f && i->bbox_left <= width && i->bbox_bottom >= 0.0f &&
               i->bbox_top <= height;
    return i->x >= 0.0f && i->x <= width && i->y >= 0.0f && i->y <= height;
}

bool CrossesBoundary(CInstance* i, float width, float height) {
    // A box wholly outside passes this test too: with width 640, one from 700 to 732 counts as
    // outside and as crossing.
    if (HasShape(i))
        return i->bbox_left < 0.0f || i->bbox_right > width || i->bbox_top < 0.0f ||
               i->bbox_bottom > height;
    return i->x < 0.0f || i->x > width || i->y < 0.0f || i->y > height;
}

} // namespace

void Event_DispatchOther() {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_HANDLE_OTHER);
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    const auto width = static_cast<float>(room->width);
    const auto height = static_cast<float>(room->height);

    EventPass_ForEach(ObjectList_Get(EVENT_OTHER, OTHER_OUTSIDE_ROOM), Run_EventStamp++,
                      [=](CInstance* i) {
                          // Clearing the flag on return arms the event for the next exit; an
                          // instance that stays out keeps the flag and is passed over.
                          if (InsideRoom(i, width, height)) {
                              i->SetFlag(INSTANCE_FLAG_OUTSIDE_ROOM, false);
                          } else if (!i->HasFlag(INSTANCE_FLAG_OUTSIDE_ROOM)) {
                              PerformEventInstance(i, i, EVENT_OTHER, OTHER_OUTSIDE_ROOM);
                              i->SetFlag(INSTANCE_FLAG_OUTSIDE_ROOM, true);
                          }
                      });
    EventPass_ForEach(ObjectList_Get(EVENT_OTHER, OTHER_INTERSECT_BOUNDARY), Run_EventStamp++,
                      [=](CInstance* i) {
                          if (CrossesBoundary(i, width, height))
                              PerformEventInstance(i, i, EVENT_OTHER, OTHER_INTERSECT_BOUNDARY);
                      });
    Event_DispatchViews(room);
}
