// obj_light and its children: points of coloured light that ease up to their intensity, fade out
// and remove themselves when told, and mark the lighting manager's packing stale as they change.
#include "game/link/game_script.h"

GAME_VAR(LIGHT_COLOR)
GAME_VAR(LIGHT_INTENSITY)
GAME_VAR(EXTINGUISHED)
GAME_VAR(LIGHT_RADIUS)
GAME_VAR(CAST_SHADOWS)
GAME_VAR(current_light_level)
GAME_VAR(fading)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(light_mark_changed)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_destroy)

namespace {

constexpr int32_t kObjLighting = 95;
constexpr double kLevelStep = 1.0 / 45;

// Colours as 0xAABBGGRR with the top byte unread.
constexpr double kWhiteLight = 4291624959.0;
constexpr double kWarmLight = 4288274687.0;
constexpr double kFireLight = 4289914879.0;
constexpr double kLaserLight = 4287730175.0;

// A child's definitions over obj_light's: the colour, the intensity and the radius.
struct LightKind {
    double color;
    double intensity;
    double radius;
};
constexpr LightKind kTorch = {kWarmLight, 0.75, 1024};
constexpr LightKind kPlayer = {kWarmLight, 0.75, 1024};
constexpr LightKind kCooking = {kFireLight, 0.75, 750};
constexpr LightKind kSmelting = {kFireLight, 0.75, 512};
constexpr LightKind kLaser = {kLaserLight, 1, 128};

void MarkChanged(VVObjectBase* self) {
    Game_CallMethodOf(self, CValue(kObjLighting), v_light_mark_changed);
}

void Define(VVObjectBase* self, const LightKind& kind) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_LIGHT_COLOR, kind.color);
    Game_Set(self, v_LIGHT_INTENSITY, kind.intensity);
    Game_Set(self, v_LIGHT_RADIUS, kind.radius);
}

// One step of the level; a light that has faded out is destroyed unless it stays (the player's).
void StepLevel(VVObjectBase* self, bool staysAtZero) {
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    const CValue before = Game_Get(self, v_current_light_level);
    if (Game_Get(self, v_fading).Bool()) {
        Game_Set(self, v_current_light_level,
                 Game_Script(lfc_Script_scr_approach, self, before, 0, kLevelStep));
        if (Game_Get(self, v_current_light_level) == CValue(0)) {
            if (!staysAtZero) Game_Call(self, f_instance_destroy);
            MarkChanged(self);
            return;
        }
    } else {
        Game_Set(self, v_current_light_level,
                 Game_Script(lfc_Script_scr_approach, self, before,
                             Game_Get(self, v_LIGHT_INTENSITY), kLevelStep));
    }
    if (Game_Get(self, v_current_light_level) != before) MarkChanged(self);
}

} // namespace

GAME_EVENT(obj_light, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_LIGHT_COLOR, kWhiteLight);
    Game_Set(self, v_LIGHT_INTENSITY, 1);
    Game_Set(self, v_EXTINGUISHED, false);
    Game_Set(self, v_LIGHT_RADIUS, 1024);
    Game_Set(self, v_CAST_SHADOWS, true);
}

GAME_EVENT(obj_light, Create_0) {
    MarkChanged(self);
    Game_Set(self, v_current_light_level, 0);
    Game_Set(self, v_fading, false);
}

GAME_EVENT(obj_light, Step_0) {
    StepLevel(self, false);
}

GAME_EVENT(obj_light, Destroy_0) {
    MarkChanged(self);
}

GAME_EVENT(obj_player_light, Step_0) {
    StepLevel(self, true);
}

GAME_EVENT(obj_torch_light, PreCreate_0) {
    Define(self, kTorch);
}

GAME_EVENT(obj_player_light, PreCreate_0) {
    Define(self, kPlayer);
}

GAME_EVENT(obj_cooking_light, PreCreate_0) {
    Define(self, kCooking);
}

GAME_EVENT(obj_smelting_light, PreCreate_0) {
    Define(self, kSmelting);
}

GAME_EVENT(obj_laser_light, PreCreate_0) {
    Define(self, kLaser);
    Game_Set(self, v_CAST_SHADOWS, false);
}
