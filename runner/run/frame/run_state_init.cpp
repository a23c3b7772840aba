// The run state's defaults at start-up and its release at shut-down.
#include "runner/run/rooms/run_commands.h"

#include "runner/core/gc/gc_thread.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/counted_string.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"

namespace {

CountedString* Caption(const char* text) {
    auto* caption = static_cast<CountedString*>(MM_ALLOC(sizeof(CountedString), true));
    CountedString_InitCopy(caption, text);
    return caption;
}

void ReleaseCaption(CountedString*& caption) {
    if (caption) CountedString_Release(caption);
    caption = nullptr;
}

void ReleaseCaptions() {
    ReleaseCaption(g_RunState.captionScore);
    ReleaseCaption(g_RunState.captionLives);
    ReleaseCaption(g_RunState.captionHealth);
}

} // namespace

void Run_InitState() {
    ReleaseCaptions();
    g_RunState = RunState{};
    // A game-end or room request of the previous pass is not the next game's.
    PendingRoom = PENDING_ROOM_NONE;
    // The score and lives captions start as none.
    g_RunState.captionHealth = Caption("Health: ");
    Run_DrawnFrames = 0;
    Run_GameRunning = false;
    ApplicationSurface_Reset();
}

void Run_FreeState() {
    ReleaseCaptions();
    ApplicationSurface_Reset();
    GC_CollectAll();
    VVObjectBase::FreeReuseLists();
}
