// The melee swings: obj_attack (the player's, hitting creatures) and obj_entity_attack (a
// creature's, hitting the player). A swing hits every target under its rotated sprite once, when
// its creator calls attack, then shows its animation and removes itself at the animation's end.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_top)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_VAR(world_scale)
GAME_VAR(attack)
GAME_VAR(damage)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_end)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(ds_list_destroy)
GAME_FUNCTION(collision_rectangle_list)
GAME_FUNCTION(draw_self)

namespace {

constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kObjPlayer = 103;
constexpr double kDefaultKnockback = 2;
// A swing sorts like an entity standing this much lower.
constexpr double kSortBelow = 64;
constexpr double kPlayerSwingScale = 8;

// Damages every instance of the target object under the hitbox, each once, in list order. One
// that an earlier hit of the same swing removed is passed over.
void Strike(const CScriptCall& call, int32_t target) {
    VVObjectBase* self = call.self;
    const CValue knockback = call.Arg(2).IsUndefined() ? CValue(kDefaultKnockback) : call.Arg(2);
    const CValue list = Game_Call(self, f_ds_list_create);
    Game_Call(self, f_collision_rectangle_list, Game_GetBuiltin(self, v_bbox_left),
              Game_GetBuiltin(self, v_bbox_top), Game_GetBuiltin(self, v_bbox_right),
              Game_GetBuiltin(self, v_bbox_bottom), target, true, true, list, false);
    for (int32_t i = 0; i < Game_Call(self, f_ds_list_size, list).Int(); ++i) {
        const CValue victim = Game_Call(self, f_ds_list_find_value, list, i);
        if (!Game_Call(self, f_instance_exists, victim).Bool()) continue;
        Game_CallMethodOf(self, victim, v_damage, call.Arg(0), call.Arg(1), knockback);
    }
    Game_Call(self, f_ds_list_destroy, list);
}

void DrawLit(VVObjectBase* self) {
    const bool lit = Game_Call(self, f_instance_exists, kObjLighting).Bool();
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_begin);
    Game_Call(self, f_draw_self);
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_end);
}

double SortDepth(VVObjectBase* self, double scale) {
    return (-Game_GetBuiltin(self, v_y).Real() - kSortBelow) / scale;
}

} // namespace

GAME_EVENT(obj_attack, Create_0) {
    Game_SetBuiltin(self, v_depth, SortDepth(self, kPlayerSwingScale));
    Game_BindMethod(self, v_attack, GAME_METHOD_SYMBOL(obj_attack, attack));
}

GAME_METHOD(obj_attack, attack) {
    Strike(call, kObjEntity);
    return CValue();
}

GAME_EVENT(obj_attack, Other_7) {
    Game_Call(self, f_instance_destroy);
}

GAME_EVENT(obj_attack, Draw_0) {
    DrawLit(self);
}

GAME_EVENT(obj_entity_attack, Create_0) {
    Game_SetBuiltin(self, v_depth, SortDepth(self, Game_GetGlobal(v_world_scale).Real()));
    Game_BindMethod(self, v_attack, GAME_METHOD_SYMBOL(obj_entity_attack, attack));
}

GAME_METHOD(obj_entity_attack, attack) {
    Strike(call, kObjPlayer);
    return CValue();
}

GAME_EVENT(obj_entity_attack, Other_7) {
    Game_Call(self, f_instance_destroy);
}

GAME_EVENT(obj_entity_attack, Draw_0) {
    DrawLit(self);
}
