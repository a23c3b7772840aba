// The game's clock: the runner's clock, or the frames' time under input playback.
#include "runner/core/threads/game_clock.h"

#include "runner/core/threads/timing.h"

namespace {

bool g_followFrames = false;
int64_t g_frameTime = 0;

} // namespace

void GameClock_FollowFrames(bool on) {
    g_followFrames = on;
    g_frameTime = 0;
}

bool GameClock_FollowsFrames() {
    return g_followFrames;
}

void GameClock_StepFrame(int64_t period) {
    if (g_followFrames) g_frameTime += period;
}

int64_t GameClock_Now() {
    return g_followFrames ? g_frameTime : Timing_Time();
}
