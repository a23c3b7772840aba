// Stand-ins for the frame clock, the frame's counters and the room order until their owners land.
#include "runner/run/frame.h"
#include "runner/run/frame_tick.h"
#include "runner/run/room_table.h"

FrameClock g_FrameClock;
bool Run_GameRunning = false;
int64_t Run_FrameDelta = 0;
int32_t Run_DrawnFrames = 0;

double FrameClock::GetFPS() {
    return 30.0;
}
void FrameClock::SetFPS(double) {}
void FrameClock::Reset() {}
void FrameClock::Tick() {}

bool Room_Exists(int32_t) {
    return false;
}
int32_t Room_First() {
    return -1;
}
int32_t Room_Last() {
    return -1;
}
int32_t Room_Next(int32_t) {
    return -1;
}
int32_t Room_Previous(int32_t) {
    return -1;
}
