// The frame body: frame start with a queued saved game, input, the update pass, then the draw
// part and a collector step unless a room change is pending; the parts are the hooks a rollback
// game composes its own body from.
#include "runner/run/frame/frame.h"

#include "platform/window/window.h"
#include "runner/audio/front/audio_frame.h"
#include "runner/core/gc/gc.h"
#include "runner/core/threads/game_clock.h"
#include "runner/core/values/double_saturate.h"
#include "runner/debug/debug_timing.h"
#include "runner/draw/state/draw_enable.h"
#include "runner/gfx/device/frame_services.h"
#include "runner/input/io_frame.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/lib/system/os_pause_event.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/saves/saved_game.h"
#include "runner/run/window/main_window.h"
#include "runner/video/video_player.h"

int64_t Run_FrameDelta = 0;
int64_t Run_FrameStart = 0;
int32_t Run_DrawnFrames = 0;

namespace {

constexpr uint32_t kGarbageCollectorColour = 0xFFFF0000;
constexpr uint32_t kIOColour = 0xFF00FF00;
constexpr uint32_t kDrawColour = 0xFF00FFFF;

// A marker of the frame-time view held for a scope.
class TimingMarker {
  public:
    TimingMarker(uint32_t colour, const char* name) { DebugTiming_Begin(colour, name); }
    ~TimingMarker() { DebugTiming_End(); }
    TimingMarker(const TimingMarker&) = delete;
    TimingMarker& operator=(const TimingMarker&) = delete;
};

// One frame at the game speed, in microseconds; a frame of the idle rate without a fixed speed.
int64_t GameFramePeriod() {
    const double rate = g_FrameClock.GetRate();
    return Double_SaturateInt64(1000000.0 / (rate > 0 ? rate : 30.0));
}

// The game waits while another window is in front, when its options ask for it.
bool PausedWhileInactive() {
    return g_GameOptions.freezeInBackground && g_MainWindow && !OsWindow_HasFocus(g_MainWindow);
}

} // namespace

void Run_FrameStartPart() {
    GameClock_StepFrame(GameFramePeriod());
    const int64_t now = GameClock_Now();
    Run_FrameDelta = now - Run_FrameStart;
    Run_FrameStart = now;
    { TimingMarker gc(kGarbageCollectorColour, "Garbage Collector"); }
    RenderStateManager::ReapplyAll();
    Game_ApplyQueuedLoad();
}

void Run_IOPart() {
    TimingMarker io(kIOColour, "IO&Vumo");
    IO_UpdateFrame();
    OS_UpdatePauseEvent();
}

void Run_UpdateWrapper(void*) {
    Run_Update();
}

void Run_DrawPart() {
    if (PendingRoom != PENDING_ROOM_NONE) return;
    {
        TimingMarker draw(kDrawColour, "Draw");
        if (g_TextureLoadManager) g_TextureLoadManager->Update();
        if (Run_CurrentRoom) Run_CurrentRoom->CleanupDeadInstances(false);
        if (g_DrawEnableDrawEvent) {
            Run_DrawAll();
            Run_ApplyDeferredChanges();
        }
    }
    Video_Update();
    Run_ApplyDeferredChanges();
    ++Run_DrawnFrames;
}

void Run_GCPart() {
    if (PendingRoom != PENDING_ROOM_NONE) return;
    TimingMarker gc(kGarbageCollectorColour, "Garbage Collector");
    GC_Update(-1);
}

bool Run_HandleRoomChangePart() {
    return Run_HandleRoomChange();
}

void Run_Frame() {
    ProfilerStepScope profiledStep;
    RunFrameState* state = Run_GetFrameState();
    if (state->frameOverride) {
        state->frameOverride(state);
        return;
    }
    Run_FrameStartPart();
    Run_IOPart();
    if (PausedWhileInactive()) return;
    Run_Update();
    if (PendingRoom != PENDING_ROOM_NONE) return;
    Run_DrawPart();
    Run_GCPart();
}
