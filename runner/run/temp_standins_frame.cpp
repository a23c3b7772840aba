// Temporary definitions of what the frame calls from work that lands separately.
#include "runner/run/collision_tree.h"
#include "runner/run/frame_tick.h"
#include "runner/run/game_flow.h"
#include "runner/run/room.h"
#include "runner/run/script_table.h"

namespace {

double g_rate = 30.0;

} // namespace

FrameClock g_FrameClock;

double FrameClock::GetFPS() {
    return g_rate;
}

void FrameClock::SetFPS(double rate) {
    g_rate = rate;
}

bool Run_HandleRoomChange() {
    return true;
}

void CRoom::ActivatePending() {}

void CRoom::CleanupDeadInstances() {}

void CRoom::UpdateLayerAnimation() {}

void Collision_ProcessEvents() {}

bool Script_Perform(int32_t, VVObjectBase*, VVObjectBase*, int32_t, RValue*, RValue*) {
    return false;
}
