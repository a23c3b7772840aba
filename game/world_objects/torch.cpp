// obj_torch: the placeable light source. It owns one torch light, keeps it on its own position,
// has the lighting manager repack its lights two steps after it appears and lets the light
// fade out when it goes.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(alarm)
GAME_VAR(DRAW_LIGHT_SHADOW)
GAME_VAR(DRAW_SUNLIGHT_SHADOW)
GAME_VAR(DROP_ITEM)
GAME_VAR(light)
GAME_VAR(fading)
GAME_VAR(light_mark_changed)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kObjTorchLight = 117;
constexpr int32_t kItemTorch = 78;

// The torch's light while it still exists; noone stands for none.
bool HasLight(VVObjectBase* self) {
    const CValue light = Game_Get(self, v_light);
    return light != CValue(kNoone) && Game_Call(self, f_instance_exists, light).Bool();
}

} // namespace

GAME_EVENT(obj_torch, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DRAW_LIGHT_SHADOW, false);
    Game_Set(self, v_DRAW_SUNLIGHT_SHADOW, false);
    Game_Set(self, v_DROP_ITEM, kItemTorch);
}

GAME_EVENT(obj_torch, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_light,
             Game_Call(self, f_instance_create_layer, Game_Get(self, v_x), Game_Get(self, v_y),
                       "Instances", kObjTorchLight));
    Game_SetElement(self, v_alarm, 0, 2);
}

GAME_EVENT(obj_torch, Alarm_0) {
    if (Game_Call(self, f_instance_exists, kObjLighting).Bool())
        Game_CallMethodOf(self, kObjLighting, v_light_mark_changed);
}

// The light follows in every step, also while the world loads or the game is paused.
GAME_EVENT(obj_torch, Step_0) {
    Game_Call(self, f_event_inherited);
    if (!HasLight(self)) return;
    const CValue light = Game_Get(self, v_light);
    Game_SetOf(light, v_x, Game_Get(self, v_x));
    Game_SetOf(light, v_y, Game_Get(self, v_y));
}

// The light outlives the torch for its fade and then ends itself.
GAME_EVENT(obj_torch, Destroy_0) {
    if (HasLight(self)) Game_SetOf(Game_Get(self, v_light), v_fading, true);
}
