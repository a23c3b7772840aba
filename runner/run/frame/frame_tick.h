// The heartbeat of the running game: the game-speed clock, the paced frame tick, the start of
// the loop and the frame-timing state that the graphics layer and the built-ins read.
#pragma once

#include "runner/core/threads/frame_counter.h"

#include <atomic>
#include <cstdint>

// The game-speed clock: with a fixed rate it advances by exactly one period per tick, however
// long the frame took; without one it follows the runner's clock. Any thread may read it.
class FrameClock {
  public:
    // The fixed rate when above 0; else 1,000,000 / the last delta when above 0; else 30.
    double GetFPS() const;
    // Stores the rate and restarts the clock from now (0 without a fixed rate).
    void SetFPS(double rate);
    // SetFPS with the rate in force.
    void Reset();
    // Advances the clock by one frame.
    void Tick();

    // The fixed rate; 0 or below for none.
    double GetRate() const { return m_rate.load(); }
    int64_t GetAccumulatedTime() const { return m_accumulated.load(); }
    int64_t GetLastDelta() const { return m_lastDelta.load(); }
    void SetPaused(bool paused) { m_paused.store(paused); }
    bool IsPaused() const { return m_paused.load(); }

  private:
    std::atomic<int64_t> m_accumulated{0};
    std::atomic<int64_t> m_lastStamp{0};
    std::atomic<bool> m_paused{false};
    std::atomic<double> m_rate{0.0};
    std::atomic<int64_t> m_lastDelta{0};
};

// The game's frame clock.
extern FrameClock g_FrameClock;

// Timing methods of display_set_timing_method.
constexpr int32_t TIMING_METHOD_SLEEP = 0;
constexpr int32_t TIMING_METHOD_VBLANK = 1;
constexpr int32_t TIMING_METHOD_NONE = 2;

// Frames per second the graphics layer's vertical-blank wait aims at (the fixed rate, or 60).
extern int32_t g_TargetFrameRate;
// The display's refresh rate, measured by the graphics layer after each present.
extern float g_DisplayRefreshRate;
// Cleared while frames are driven by a timer; the debugger switches it.
extern bool g_FrameSleepEnabled;
extern bool g_VSyncWanted;
extern int32_t g_TimingMethod;
// Handed to the graphics layer's present.
extern int32_t g_SwapInterval;
// Set by the graphics layer when waiting for the vertical blank failed.
extern bool g_VBlankCountingUnusable;
// The number of frames whose work began in the previous whole second (the fps variable).
extern int32_t g_FPS;
// Set by Run_Start; cleared when the game ends or quits, and by WM_QUIT. The main loop runs
// while it is set.
extern bool Run_GameRunning;
// While set, ticks pace and count but run no frame body and no room change.
extern bool Run_DebuggerPaused;

// Runs one paced frame; returns the frame clock's rate truncated, or 60 when no frame ran.
int32_t Run_FrameTick();
// The last start-up step: starts the game and leads into the loop.
void Run_Start();
// Starts the frame timing afresh: the previous frame's work and the current second begin now,
// and fps reads 0.
void Run_ResetFrameTiming();
// Runs the main-thread jobs, then trims the reuse lists, within the budget (microseconds);
// returns what is left of it.
int64_t Run_RunBackgroundWork(int64_t budget);
// Deletes objects parked on the reuse lists for at most the budget (microseconds); returns
// what is left of it, never below 0.
int64_t Run_TrimReuseLists(int64_t budget);

// The microseconds a tick may wait: the rest of the frame period after the previous frame's
// work, at most one second; 0 without a fixed rate.
int64_t Run_SleepBudget(bool fixedRate, int32_t targetRate, int64_t workTime);
// Counting vertical blanks: the swap interval the present uses, and whether the present alone
// paces the frame (display refresh a whole multiple, below 5, of the game speed).
struct VBlankPacing {
    int32_t swapInterval;
    bool presentPaces;
};
VBlankPacing Run_VBlankPacing(bool vsyncWanted, bool fixedRate, float refreshRate,
                              int32_t targetRate);
