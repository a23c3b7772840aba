// The paced frame: the game-speed clock, one frame tick, and the step that leads into the loop.
#pragma once

#include <cstdint>

// The game-speed clock that every speed-dependent computation reads.
class FrameClock {
  public:
    // The target rate when above 0; else 1,000,000 / the last delta when above 0; else 30.
    double GetFPS();
    void SetFPS(double rate);
    void Reset();
    void Tick();
};

// The game's one clock.
extern FrameClock g_FrameClock;
// Set while the main loop runs the game.
extern bool Run_GameRunning;

// Runs one paced frame; returns the game speed truncated to an integer (60 when skipped).
int32_t Run_FrameTick();
// The last step of start-up.
void Run_Start();
// Deletes objects parked on the reuse lists within the budget (microseconds).
void Run_TrimReuseLists(int64_t budget);
