// obj_day_night_cycle: the day clock's fields, taken from the global time when a room makes it.
#include "game/link/game_script.h"

GAME_VAR(time)
GAME_VAR(day_length)
GAME_VAR(sun_position)
GAME_VAR(sun_angle)

GAME_EVENT(obj_day_night_cycle, Create_0) {
    Game_Set(self, v_day_length, 613);
    Game_Set(self, v_sun_position, Game_GetGlobal(v_time));
    Game_Set(self, v_sun_angle, 180);
}
