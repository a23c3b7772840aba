// The clock the game's scripts read: current_time, get_timer, delta_time, the time sources and
// the seed of randomize. It is the runner's microsecond clock, except while input is played
// back: then it starts at 0 and moves on by one frame period at the start of every frame, so
// that a recording plays back to the same times whatever the machine's speed.
#pragma once

#include <cstdint>

// Set at input start-up: on while -playback is on.
void GameClock_FollowFrames(bool on);
bool GameClock_FollowsFrames();
// The start of a frame lasting the period (microseconds); moves the clock while it follows
// frames.
void GameClock_StepFrame(int64_t period);
// Microseconds: Timing_Time, or the frames' time while following frames.
int64_t GameClock_Now();
