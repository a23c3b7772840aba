// The heartbeat of the running game: the game-speed clock, the paced frame of the main loop
// and the last step of start-up.
#pragma once

#include <cstdint>

// The game-speed clock every speed-dependent computation reads; one for the game.
class FrameClock {
  public:
    // The target rate when above 0; else 1,000,000 / the last delta when above 0; else 30.
    static double GetFPS();
    // The target rate as set; 0 or below when no speed is set.
    static double GetTargetRate();
    // Stores the rate and restarts the timing (accumulated time, stamp, delta, paused).
    static void SetFPS(double rate);
    // SetFPS with the rate unchanged.
    static void Reset();
    // Advances the clock by one frame.
    static void Tick();
};

// Runs one paced frame; the game speed as an integer, or 60 when the frame was skipped.
int32_t Run_FrameTick();
// The final start-up step before the main loop.
void Run_Start();
// Deletes parked objects of the reuse lists within the budget (microseconds); what is left.
int64_t Run_TrimReuseLists(int64_t budget);
// Set by Run_Start; the main loop runs while it is set.
extern bool Run_GameRunning;
