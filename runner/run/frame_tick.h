// The main loop's pacing: the game-speed clock and the game-running flag.
#pragma once

// The game-speed clock every speed-dependent computation reads.
class FrameClock {
  public:
    // The target rate when above 0, else 1,000,000 / the last delta, else 30.
    double GetFPS();
    void SetFPS(double rate);
    void Reset();
    void Tick();
};

extern FrameClock g_FrameClock;

// The frame body runs only while it is set; the quit message clears it.
extern bool Run_GameRunning;
