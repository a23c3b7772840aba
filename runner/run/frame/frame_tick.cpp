// Run_FrameTick: paces one frame to the game speed, spends the idle part on deferred work,
// then runs the frame and the pending room change under the frame lock. Run_Start leads into
// the loop.
#include "runner/run/frame/frame_tick.h"

#include "runner/audio/front/audio_async_events.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/string_nursery.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/game_clock.h"
#include "runner/core/threads/job_manager.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/timing.h"
#include "runner/core/values/double_saturate.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/debug/debug_timing.h"
#include "runner/debug/link/debug_link.h"
#include "runner/draw/state/draw_enable.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_resize.h"
#include "runner/input/virtual_keys.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/lib/time/time_source_manager.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/profiler/profiler_state.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/message_pump.h"
#include "runner/run/window/wallpaper_occlusion.h"

#include <cmath>

int32_t g_TargetFrameRate = 60;
float g_DisplayRefreshRate = 60.0f;
bool g_FrameSleepEnabled = true;
bool g_VSyncWanted = true;
int32_t g_TimingMethod = TIMING_METHOD_VBLANK;
int32_t g_SwapInterval = 0;
bool g_VBlankCountingUnusable = false;
int32_t g_FPS = 0;
bool Run_GameRunning = false;
bool Run_DebuggerPaused = false;

namespace {

constexpr int64_t kLongestSleep = 1000000;
// What a tick returns when no frame ran.
constexpr int32_t kIdleRate = 60;
constexpr uint32_t kTimingWaitColour = 0xFF804040;

int64_t g_workStart = 0;
int64_t g_tickStart = 0;
int64_t g_secondStamp = 0;
int32_t g_framesThisSecond = 0;
// The game's clock at the last tick, for the time sources while it follows the frames.
int64_t g_lastGameTick = 0;

// Spends the budget: the main-thread jobs first, then the reuse lists, then a precise sleep.
void Wait(int64_t budget) {
    DebugTiming_Begin(kTimingWaitColour, "TimingWait");
    {
        ProfilerScope profiled(PROFILER_RUNNER, PROFILE_ROOM_SPEED_SYNC);
        Timing_SleepPrecise(Run_RunBackgroundWork(budget), true);
    }
    DebugTiming_End();
}

// Counts the frame into the second it began in; fps takes a whole second's count.
void CountFrame(int64_t now) {
    if (now / 1000000 > g_secondStamp / 1000000) {
        g_FPS = g_framesThisSecond;
        g_framesThisSecond = 0;
        g_secondStamp = now;
    }
    ++g_framesThisSecond;
}

// Everything of a tick that a script exception may leave; false when no frame ran.
bool Tick() {
    ProfilerFrame profiledFrame;
    Nursery_FrameRelease();

    const int64_t previousTickStart = g_tickStart;
    const int64_t tickStart = Timing_Time();
    g_tickStart = tickStart;
    if (g_workStart > tickStart) g_workStart = tickStart;
    if (previousTickStart > 0)
        TimeSource_TickFrame(GameClock_FollowsFrames() ? GameClock_Now() - g_lastGameTick
                                                       : tickStart - previousTickStart);
    g_lastGameTick = GameClock_Now();

    g_FrameClock.Tick();
    const bool fixedRate = g_FrameClock.GetRate() > 0;
    g_TargetFrameRate = fixedRate ? Double_SaturateInt32(g_FrameClock.GetFPS()) : kIdleRate;

    int64_t workTime = tickStart - g_workStart;
    // The profiler's own bookkeeping in that work is not the game's.
    if (g_ProfilerActive) workTime -= g_Profiler.frameOverhead;
    int64_t budget = Run_SleepBudget(fixedRate, g_TargetFrameRate, workTime);

    // A game started by game_change whose starter asked for no vertical sync sleeps instead.
    if (SharedRunnerBlock_Get().noVSync && g_TimingMethod == TIMING_METHOD_VBLANK) {
        g_TimingMethod = TIMING_METHOD_SLEEP;
        g_VSyncWanted = false;
    }

    if (g_FrameSleepEnabled && g_TimingMethod != TIMING_METHOD_NONE) {
        if (g_TimingMethod == TIMING_METHOD_VBLANK && !g_VBlankCountingUnusable) {
            const VBlankPacing pacing =
                Run_VBlankPacing(g_VSyncWanted, fixedRate, g_DisplayRefreshRate, g_TargetFrameRate);
            g_SwapInterval = pacing.swapInterval;
            if (pacing.presentPaces) budget = 0;
        }
        Wait(budget);
    }

    if (!Run_GameRunning) return false;

    g_workStart = Timing_Time();
    CountFrame(g_workStart);
    if (g_RunnerSettings.wallpaper && Wallpaper_TickOccluded(g_MainWindow)) return false;

    LockGuard frameLock(g_pBufferMutex);
    Audio_ProcessAsyncEvents();
    if (!Run_DebuggerPaused) {
        GR_D3D_StepResizeCountdown();
        GR_D3D_BeginFrame();
        Run_Frame();
        IO_DrawVirtualKeys();
        // A change to another room shows that room's first frame instead of this one.
        GR_D3D_EndFrame(PendingRoom < 0 && g_DrawEnableDrawEvent);
        if (Run_HandleRoomChange()) return false;
    }
    Debug_Update();
    ++g_FrameCounter;
    return true;
}

} // namespace

int64_t Run_RunBackgroundWork(int64_t budget) {
    if (g_JobManager) budget = g_JobManager->Update(budget);
    if (budget > 0) budget = Run_TrimReuseLists(budget);
    return budget;
}

int64_t Run_SleepBudget(bool fixedRate, int32_t targetRate, int64_t workTime) {
    if (!fixedRate) return 0;
    if (targetRate <= 0) return kLongestSleep;
    float budget = 1000000.0f / float(targetRate) - float(workTime);
    if (budget < 0) budget = 0;
    const int64_t whole = int64_t(budget);
    return whole > kLongestSleep ? kLongestSleep : whole;
}

VBlankPacing Run_VBlankPacing(bool vsyncWanted, bool fixedRate, float refreshRate,
                              int32_t targetRate) {
    VBlankPacing pacing{vsyncWanted ? 1 : 0, false};
    if (!fixedRate || targetRate <= 0) return pacing;
    const float ratio = refreshRate / float(targetRate);
    // The nearest whole multiple; a half goes down.
    const int32_t multiple = int32_t(std::ceil(ratio - 0.5f));
    if (std::fabs(ratio - float(multiple)) < 0.1f && multiple < 5) {
        if (multiple > pacing.swapInterval) pacing.swapInterval = multiple;
        pacing.presentPaces = true;
    }
    return pacing;
}

int32_t Run_FrameTick() {
    try {
        if (!Tick()) return kIdleRate;
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
    return Double_SaturateInt32(g_FrameClock.GetFPS());
}

void Run_ResetFrameTiming() {
    const int64_t now = Timing_Time();
    g_workStart = now;
    g_tickStart = now;
    g_secondStamp = now;
    g_FPS = 0;
    g_framesThisSecond = 0;
}

void Run_Start() {
    if (!Run_GameRunning) {
        Run_GameRunning = true;
        Run_InitGame();
    }
    Run_DebuggerPaused = false;
    Run_ResetFrameTiming();
    Runner_PumpMessages();
    StartupConsole->Output("**********************************.\n");
    StartupConsole->Output("Entering main loop.\n");
    StartupConsole->Output("**********************************.\n");
    Run_FrameStart = GameClock_Now();
    g_lastGameTick = Run_FrameStart;
}
