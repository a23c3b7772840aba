// The motion stage: the physics world's step, or each instance's own motion.
#include "runner/run/frame/motion_step.h"

#include "runner/core/instances/instance.h"
#include "runner/core/values/double_saturate.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/room.h"

namespace {

// A room with a physics world leaves the whole step to that world. Otherwise one walk of the
// active list moves each live instance, and the next link is read before any event code can run.
constexpr int32_t kOtherEndOfPath = 8;

} // namespace

void Run_MotionStep(bool anyPath) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_HANDLE_INSTANCE_MOVEMENT);
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    if (room->physicsWorld) {
        room->physicsWorld->Update(Double_SaturateInt32(g_FrameClock.GetFPS()), anyPath);
        return;
    }
    // The old counter value marks the start of the stage: with a stamp of 7, an instance whose
    // createdPass is 8 moves along but gets no End Of Path.
    const int64_t stamp = Run_EventStamp++;
    for (CInstance* i = room->active.first; i;) {
        CInstance* next = i->nextInRoom;
        if (i->IsLive()) {
            i->ApplyFrictionGravity();
            if (i->UpdatePath() && i->createdPass <= stamp)
                PerformEventInstance(i, i, EVENT_OTHER, kOtherEndOfPath);
            // Position and speed are read after the event, so changes its script makes count in
            // this step.
            i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
        }
        i = next;
    }
}
