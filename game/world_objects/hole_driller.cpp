// obj_hole_driller: a machine that drills a cave hole into the tile to its right. Used while
// idle with that tile free, it extends its arm, drills for 300 steps with a looping sound and a
// shake that grows as the player comes near, makes the hole and retracts. Its drilling is kept
// in its saved record, and the looping sound stops whenever the machine leaves the room.
#include "game/link/game_script.h"
#include "game/world_objects/world_object_sound.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(COLLIDEABLE)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(DROP_ITEM)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(MAX_LIFE)
GAME_VAR(ACTIVATABLE)
GAME_VAR(drilling)
GAME_VAR(drill_ticks)
GAME_VAR(run_sound)
GAME_VAR(sprite_id)
GAME_VAR(chunk)
GAME_VAR(object)
GAME_VAR(add_sheet)
GAME_VAR(add_animation)
GAME_VAR(set_sprite)
GAME_VAR(activate)
GAME_VAR(animation_start)
GAME_VAR(animation_end)
GAME_VAR(save_data)
GAME_VAR(load_data)
GAME_VAR(state)
GAME_VAR(get_tile_at)
GAME_VAR(get_neighbor_tile)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(audio_stop_sound)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(is_numeric)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kSprHoleDriller = 41;
constexpr int32_t kSoundMachineStart = 2;
constexpr int32_t kSoundDrilling = 4;
constexpr int32_t kSoundMachineStop = 5;
constexpr int32_t kSoundStoneHit = 10;
constexpr int32_t kItemHoleDrill = 72;
constexpr double kDrillSteps = 300;
constexpr double kShakeReach = 500;

bool IsNoone(const CValue& value) {
    return value.Kind() != VALUE_OBJECT && value == CValue(kNoone);
}

// The tile to the right of the driller, or noone at the edge of the loaded world.
CValue RightTile(VVObjectBase* self) {
    if (!Game_Call(self, f_instance_exists, kObjChunkLoader).Bool()) return kNoone;
    const CValue tile = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, Game_Get(self, v_x),
                                          Game_Get(self, v_y));
    if (IsNoone(tile)) return kNoone;
    return Game_CallMethodOf(self, Game_GetOf(tile, v_chunk), v_get_neighbor_tile, tile, 1, 0);
}

bool IsFree(const CValue& tile) {
    return !IsNoone(tile) && Game_GetOf(tile, v_object) == CValue(kNoone);
}

void SetSprite(VVObjectBase* self, const char* animation) {
    Game_CallMethodOf(self, CValue::Object(self), v_set_sprite, animation);
}

bool Showing(VVObjectBase* self, const char* animation) {
    return Game_Get(self, v_sprite_id) == CValue(animation);
}

} // namespace

GAME_EVENT(obj_hole_driller, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_USE_SPRITE_SHEETS, true);
    Game_Set(self, v_DROP_ITEM, kItemHoleDrill);
    Game_Set(self, v_HIT_SOUND, kSoundStoneHit);
    Game_Set(self, v_PLACE_SOUND, kSoundStoneHit);
    Game_Set(self, v_MAX_LIFE, 3);
    Game_Set(self, v_ACTIVATABLE, true);
}

GAME_EVENT(obj_hole_driller, Create_0) {
    Game_Call(self, f_event_inherited);
    const CValue me = CValue::Object(self);
    Game_CallMethodOf(self, me, v_add_sheet, kSprHoleDriller);
    const struct {
        const char* name;
        int32_t first, last, fps;
    } animations[] = {{"IDLE", 0, 0, 0},
                      {"EXTENDING_ARM", 0, 15, 6},
                      {"RETRACTING_ARM", 0, 15, -6},
                      {"DRILLING", 15, 18, 6}};
    for (const auto& a : animations)
        Game_CallMethodOf(self, me, v_add_animation, a.name,
                          Game_Call(self, f_new_array, a.first, a.last, a.fps));
    Game_Set(self, v_drilling, false);
    Game_Set(self, v_drill_ticks, 0);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_hole_driller, activate));
    Game_BindMethod(self, v_animation_start, GAME_METHOD_SYMBOL(obj_hole_driller, animation_start));
    Game_BindMethod(self, v_animation_end, GAME_METHOD_SYMBOL(obj_hole_driller, animation_end));
    Game_BindMethod(self, v_save_data, GAME_METHOD_SYMBOL(obj_hole_driller, save_data));
    Game_BindMethod(self, v_load_data, GAME_METHOD_SYMBOL(obj_hole_driller, load_data));
}

// Broken, unloaded with its chunk or left behind with its room: the drilling sound stops.
GAME_EVENT(obj_hole_driller, CleanUp_0) {
    Game_Call(self, f_event_inherited);
    if (Game_Get(self, v_drilling).Bool())
        Game_Call(self, f_audio_stop_sound, Game_Get(self, v_run_sound));
}

// Drilling counts in every step, paused or not; the hole goes to the right-hand tile only while
// that tile is still free, so nothing put there meanwhile loses its place.
GAME_EVENT(obj_hole_driller, Step_0) {
    Game_Call(self, f_event_inherited);
    if (!Game_Get(self, v_drilling).Bool()) {
        Game_Set(self, v_drill_ticks, 0);
        return;
    }
    Game_Set(self, v_drill_ticks, Game_Get(self, v_drill_ticks).Real() + 1);
    if (!(Game_Get(self, v_drill_ticks) < CValue(kDrillSteps))) {
        const CValue tile = RightTile(self);
        if (IsFree(tile))
            Game_SetOf(tile, v_object,
                       Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjCaveHole));
        SetSprite(self, "RETRACTING_ARM");
        Game_Set(self, v_drilling, false);
        Game_Set(self, v_drill_ticks, 0);
    }
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool()) return;
    const double d = Game_Call(self, f_point_distance, Game_Get(self, v_x), Game_Get(self, v_y),
                               Game_GetOf(kObjPlayer, v_x), Game_GetOf(kObjPlayer, v_y))
                         .Real();
    if (d < kShakeReach) {
        const double s = (kShakeReach - d) / 300 / 2;
        Game_Script(lfc_Script_scr_screenshake, self, 3, s, s, s);
    }
}

GAME_METHOD(obj_hole_driller, activate) {
    VVObjectBase* self = call.self;
    const CValue tile = RightTile(self);
    if (!Showing(self, "IDLE") || !IsFree(tile)) return CValue();
    SetSprite(self, "EXTENDING_ARM");
    WorldObject_PlaySound(self, kSoundMachineStart, 0.95, 1.05);
    return CValue();
}

GAME_METHOD(obj_hole_driller, animation_start) {
    VVObjectBase* self = call.self;
    if (!Showing(self, "RETRACTING_ARM")) return CValue();
    Game_Call(self, f_audio_stop_sound, Game_Get(self, v_run_sound));
    WorldObject_PlaySound(self, kSoundMachineStop, 0.95, 1.05);
    return CValue();
}

GAME_METHOD(obj_hole_driller, animation_end) {
    VVObjectBase* self = call.self;
    if (Showing(self, "EXTENDING_ARM")) {
        Game_Set(self, v_run_sound, WorldObject_PlaySound(self, kSoundDrilling, 0.95, 1.05, true));
        SetSprite(self, "DRILLING");
        Game_Set(self, v_drilling, true);
    }
    if (Showing(self, "RETRACTING_ARM")) SetSprite(self, "IDLE");
    return CValue();
}

// The world object's keys with the arm's state and the steps drilled.
GAME_METHOD(obj_hole_driller, save_data) {
    VVObjectBase* self = call.self;
    const CValue data = Game_Script(GAME_METHOD_SYMBOL(obj_world_object, save_data), self);
    Game_SetOf(data, v_state, Game_Get(self, v_sprite_id));
    Game_SetOf(data, v_drill_ticks, Game_Get(self, v_drill_ticks));
    return data;
}

// A driller saved while drilling drills on from the steps it had, with its sound; one saved
// while extending its arm extends it again; one saved while retracting it has made its hole
// and stands idle.
GAME_METHOD(obj_hole_driller, load_data) {
    VVObjectBase* self = call.self;
    const CValue data = call.Arg(0);
    Game_Script(GAME_METHOD_SYMBOL(obj_world_object, load_data), self, data);
    const CValue state = Game_Call(self, f_struct_get, data, "state");
    if (state == CValue("EXTENDING_ARM")) {
        SetSprite(self, "EXTENDING_ARM");
    } else if (state == CValue("DRILLING")) {
        const CValue ticks = Game_Call(self, f_struct_get, data, "drill_ticks");
        const bool counted = Game_Call(self, f_is_numeric, ticks).Bool() && ticks.Real() >= 0 &&
                             ticks.Real() < kDrillSteps;
        Game_Set(self, v_run_sound, WorldObject_PlaySound(self, kSoundDrilling, 0.95, 1.05, true));
        SetSprite(self, "DRILLING");
        Game_Set(self, v_drilling, true);
        Game_Set(self, v_drill_ticks, counted ? ticks.Real() : 0);
    }
    return CValue();
}
