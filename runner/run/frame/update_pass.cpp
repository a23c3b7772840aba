// The update pass: every non-draw stage of a frame in its fixed order, with the deferred
// instance changes applied after each stage and the pass cut short once a room change is
// pending.
#include "runner/code/settings/runner_settings.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/debug/debug_timing.h"
#include "runner/gfx/device/frame_services.h"
#include "runner/input/io_frame.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/lib/time/time_source_manager.h"
#include "runner/net/network_update.h"
#include "runner/particles/particles.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_passes.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/motion_step.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/instance_animation.h"
#include "runner/run/rooms/room.h"
#include "runner/run/window/wallpaper.h"
#include "runner/sequence/sequence_events.h"

namespace {

// Runs one update of the current room. A first walk over the active instances saves their previous
// state and notes whether a timeline or path is in use; those two answers steer later stages.
// Between most stages Settle applies the deferred changes and ends the pass if a room change is
// pending, so stages after that point do not run in this frame. The room pointer is fetched once
// and used for the whole pass.
constexpr uint32_t kUpdateColour = 0xFF0000FF;

// Keeps the "Update" marker open for the pass, however it ends.
class UpdateMarker {
  public:
    // Closing in the destructor keeps begin and end paired through the many early returns of
    // Run_Update.
    UpdateMarker() { DebugTiming_Begin(kUpdateColour, "Update"); }
    ~UpdateMarker() { DebugTiming_End(); }
    UpdateMarker(const UpdateMarker&) = delete;
    UpdateMarker& operator=(const UpdateMarker&) = delete;
};

// Applies the deferred changes; true when the pass must stop for a room change.
bool Settle() {
    // The changes are applied before the test, so they are done even when the pass stops here. Any
    // value but -1 stops it: room 0 does, and so does -100 for the game's end.
    Run_ApplyDeferredChanges();
    return PendingRoom != PENDING_ROOM_NONE;
}

struct PreviousStateResult {
    bool anyTimeline = false;
    bool anyPath = false;
};

// Previous positions and the image animation of every active instance.
PreviousStateResult StorePreviousState(CRoom* room) {
    PreviousStateResult seen;
    // Read once, so that every instance animates at the same rate in this pass.
    const double gameSpeed = g_FrameClock.GetFPS();
    for (CInstance* i = room->active.first; i;) {
        CInstance* next = i->nextInRoom;
        if (i->IsLive()) {
            // Saved before any event of the pass runs, so scripts and later stages can compare
            // against where the instance stood when the pass began.
            i->xprevious = i->x;
            i->yprevious = i->y;
            if (CInstancePathState* ps = i->pathState) {
                ps->pathPositionPrevious = ps->pathPosition;
                // A negative pathIndex means no path; one instance with an index of 0 or above is
                // enough to set the flag for the room.
                seen.anyPath = seen.anyPath || ps->pathIndex >= 0;
            }
            seen.anyTimeline = seen.anyTimeline || i->IsTimelineRunning();
            Instance_AdvanceAnimation(i, gameSpeed);
        }
        i = next;
    }
    return seen;
}

} // namespace

void Run_Update() {
    UpdateMarker marker;
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    const PreviousStateResult seen = StorePreviousState(room);
    room->UpdateLayerAnimation();

    Sequence_RunEventScripts(room, EVENT_STEP, STEP_BEGIN);
    Event_DispatchStep(STEP_BEGIN);
    if (Settle()) return;
    Network_Update();
    if (Settle()) return;
    // The flag dates from before Begin Step. If no timeline was running then, one started by a
    // Begin Step script waits for the next pass.
    if (seen.anyTimeline) Event_DispatchTimelines();
    if (Settle()) return;
    TimeSource_UpdateAll(Run_FrameDelta);
    if (Settle()) return;
    Event_DispatchAlarms();
    if (Settle()) return;
    IO_DispatchKeyboardEvents();
    if (Settle()) return;
    Event_DispatchJoystick();
    if (Settle()) return;
    IO_DispatchMouseEvents();
    if (Settle()) return;

    EffectsManager::StepLayerEffects(room);
    Sequences_UpdateAll(room);
    Sequence_RunEventScripts(room, EVENT_STEP, STEP_NORMAL);
    Event_DispatchStep(STEP_NORMAL);
    if (Settle()) return;
    Sequence_PostSpriteEvents();

    // Motion comes after the normal Step event, so speeds set there move the instance in the same
    // frame.
    Run_MotionStep(seen.anyPath);
    if (Settle()) return;
    Event_DispatchOther();
    if (Settle()) return;
    Event_ProcessAsync();
    if (Settle()) return;
    // With a physics world this collision stage is skipped.
    if (!room->physicsWorld) {
        Collision_ProcessEvents();
        if (Settle()) return;
    }
    Sequence_RunEventScripts(room, EVENT_STEP, STEP_END);
    Event_DispatchStep(STEP_END);
    if (Settle()) return;
    // No Settle follows, as no later stage depends on a pending room change.
    Particles_UpdateAll();
    if (g_RunnerSettings.wallpaper) Wallpaper_Process();
}
