// obj_room_scripts: at every room start the room gets its lighting manager and day clock.
#include "game/link/game_script.h"

GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_create_layer)

namespace {

constexpr int32_t kObjLighting = 95;
constexpr int32_t kObjDayNightCycle = 27;

} // namespace

GAME_EVENT(obj_room_scripts, Other_4) {
    for (int32_t object : {kObjLighting, kObjDayNightCycle})
        if (!Game_Call(self, f_instance_exists, object).Bool())
            Game_Call(self, f_instance_create_layer, 0, 0, "Instances", object);
}
