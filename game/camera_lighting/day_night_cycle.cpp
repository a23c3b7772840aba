// obj_day_night_cycle: the day clock. It advances the global time once per unpaused step, wraps it
// at the end of the day and publishes the sun's position and angle.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(room)
GAME_VAR(time)
GAME_VAR(paused)
GAME_VAR(day_length)
GAME_VAR(sun_position)
GAME_VAR(sun_angle)

namespace {

constexpr int32_t kRoomCaves = 3;
constexpr double kCavesSun = 0.8;
constexpr double kStepsPerSecond = 60;

} // namespace

GAME_EVENT(obj_day_night_cycle, Create_0) {
    Game_Set(self, v_day_length, 613);
    Game_Set(self, v_sun_position, Game_GetGlobal(v_time));
    Game_Set(self, v_sun_angle, 180);
}

GAME_EVENT(obj_day_night_cycle, Step_0) {
    if (Game_GetGlobal(v_paused).Bool()) return;
    const double step = 1 / (Game_Get(self, v_day_length).Real() * kStepsPerSecond);
    Game_SetGlobal(v_time,
                   Game_Script(lfc_Script_scr_approach, self, Game_GetGlobal(v_time), 1, step));
    if (Game_GetGlobal(v_time) == CValue(1)) Game_SetGlobal(v_time, 0);
    Game_Set(self, v_sun_position, Game_GetGlobal(v_time));
    if (Game_GetBuiltin(self, v_room).Int() == kRoomCaves)
        Game_Set(self, v_sun_position, kCavesSun);
    Game_Set(self, v_sun_angle, 180 * Game_Get(self, v_sun_position).Real() + 90);
}
