// obj_scr_teleport: in the first step of the room a teleport asked for, it moves the travelling
// instance onto the spawn point of its number, then goes.
#include "game/link/game_script.h"

GAME_VAR(SPAWN_ID)
GAME_VAR(PLAYER)
GAME_VAR(i)
GAME_VAR(sp)
GAME_VAR(center)
GAME_BUILTIN_VAR(alarm)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjSpawnpoint = 111;
constexpr int32_t kObjCamera = 5;

} // namespace

GAME_EVENT(obj_scr_teleport, PreCreate_0) {
    Game_Set(self, v_SPAWN_ID, 0);
    Game_Set(self, v_PLAYER, kNoone);
}

GAME_EVENT(obj_scr_teleport, Create_0) {
    Game_SetElement(self, v_alarm, 0, 1);
}

GAME_EVENT(obj_scr_teleport, Alarm_0) {
    for (Game_Set(self, v_i, 0);
         Game_Get(self, v_i) < Game_Call(self, f_instance_number, kObjSpawnpoint);
         Game_Set(self, v_i, Game_Get(self, v_i).Real() + 1)) {
        const CValue sp = Game_Call(self, f_instance_find, kObjSpawnpoint, Game_Get(self, v_i));
        Game_Set(self, v_sp, sp);
        if (Game_GetOf(sp, v_SPAWN_ID) == Game_Get(self, v_SPAWN_ID)) {
            // A write through noone does nothing.
            const CValue player = Game_Get(self, v_PLAYER);
            Game_SetOf(player, v_x, Game_GetOf(sp, v_x));
            Game_SetOf(player, v_y, Game_GetOf(sp, v_y));
            if (Game_Call(self, f_instance_exists, kObjCamera).Bool())
                Game_CallMethodOf(self, kObjCamera, v_center);
            break;
        }
    }
    Game_Call(self, f_instance_destroy);
}
