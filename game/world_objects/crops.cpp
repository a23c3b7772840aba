// obj_crop, the growing plant: its stage follows the seconds grown in counted steps, shown as
// its frame, and its save struct carries the program clock so that it grows while away; the
// garlic and wheat crops with their harvests.
#include <algorithm>
#include <cmath>

#include "game/link/game_script.h"
#include "game/world_objects/world_object_drops.h"
#include "game/world_objects/world_object_sound.h"

GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(image_speed)
GAME_BUILTIN_VAR(current_time)
GAME_VAR(STAGES)
GAME_VAR(TOTAL_GROWTH_SECONDS)
GAME_VAR(DROP_ITEM)
GAME_VAR(PLACE_SOUND)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(stage)
GAME_VAR(growth_time)
GAME_VAR(despawn_time)
GAME_VAR(sheet_index)
GAME_VAR(spr_min)
GAME_VAR(paused)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(place)
GAME_VAR(grow)
GAME_VAR(max_age)
GAME_VAR(save_data)
GAME_VAR(load_data)
GAME_VAR(drops)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kItemGarlic = 71;
constexpr int32_t kItemWildGarlic = 81;
constexpr int32_t kItemWheatSeed = 79;
constexpr int32_t kItemWheat = 80;

bool FullyGrown(VVObjectBase* self) {
    return Game_Get(self, v_stage) == Game_Get(self, v_STAGES);
}

bool Has(VVObjectBase* self, const CValue& data, const NameRef& key) {
    return Game_Call(self, f_variable_struct_exists, data, key.name).Bool();
}

} // namespace

GAME_EVENT(obj_crop, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_STAGES, 3);
    Game_Set(self, v_TOTAL_GROWTH_SECONDS, 120);
}

GAME_EVENT(obj_crop, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_image_speed, 0);
    Game_Set(self, v_stage, 0);
    Game_Set(self, v_growth_time, 0);
    Game_BindMethod(self, v_place, GAME_METHOD_SYMBOL(obj_crop, place));
    Game_BindMethod(self, v_grow, GAME_METHOD_SYMBOL(obj_crop, grow));
    Game_BindMethod(self, v_max_age, GAME_METHOD_SYMBOL(obj_crop, max_age));
    Game_BindMethod(self, v_save_data, GAME_METHOD_SYMBOL(obj_crop, save_data));
    Game_BindMethod(self, v_load_data, GAME_METHOD_SYMBOL(obj_crop, load_data));
}

// Growth counts only in steps outside pause, loading and generating; the stage and the frame
// follow the seconds grown.
GAME_EVENT(obj_crop, Step_0) {
    Game_Call(self, f_event_inherited);
    if (Game_GetGlobal(v_paused).Bool() || Game_GetGlobal(v_loading).Bool() ||
        Game_GetGlobal(v_generating).Bool())
        return;
    const CValue total = Game_Get(self, v_TOTAL_GROWTH_SECONDS);
    const CValue grown =
        Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_growth_time), total, 1.0 / 60);
    Game_Set(self, v_growth_time, grown);
    const double stages = Game_Get(self, v_STAGES).Real();
    const double stage = std::floor(stages * (grown.Real() / total.Real()));
    Game_Set(self, v_stage, stage);
    Game_Set(self, v_image_index, stage);
    if (Game_Get(self, v_USE_SPRITE_SHEETS).Bool()) {
        Game_Set(self, v_sheet_index, Game_Get(self, v_spr_min).Real() + stage);
        Game_Set(self, v_image_index, Game_Get(self, v_sheet_index));
    }
}

// Planting sounds lower than the world object's placing.
GAME_METHOD(obj_crop, place) {
    VVObjectBase* self = call.self;
    const CValue sound = Game_Get(self, v_PLACE_SOUND);
    if (sound == CValue(kNoone)) return CValue();
    WorldObject_PlaySound(self, sound, 0.7, 0.9);
    return CValue();
}

// One stage's worth, unbounded; the Step brings an excess back.
GAME_METHOD(obj_crop, grow) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_growth_time,
             Game_Get(self, v_growth_time).Real() +
                 Game_Get(self, v_TOTAL_GROWTH_SECONDS).Real() / Game_Get(self, v_STAGES).Real());
    return CValue();
}

GAME_METHOD(obj_crop, max_age) {
    Game_Set(call.self, v_growth_time, Game_Get(call.self, v_TOTAL_GROWTH_SECONDS));
    return CValue();
}

GAME_METHOD(obj_crop, save_data) {
    VVObjectBase* self = call.self;
    return Game_Call(self, f_new_object, "object", Game_Get(self, v_object_index), "stage",
                     Game_Get(self, v_stage), "growth_time", Game_Get(self, v_growth_time),
                     "despawn_time", Game_GetBuiltin(self, v_current_time));
}

// The time since saving, on the program clock, is added as growth; the stage follows at the
// next counted step.
GAME_METHOD(obj_crop, load_data) {
    VVObjectBase* self = call.self;
    const CValue data = call.Arg(0);
    if (Has(self, data, v_stage)) Game_Set(self, v_stage, Game_GetOf(data, v_stage));
    if (Has(self, data, v_growth_time))
        Game_Set(self, v_growth_time, Game_GetOf(data, v_growth_time));
    if (Has(self, data, v_despawn_time)) {
        const double now = Game_GetBuiltin(self, v_current_time).Real();
        const double away = std::max((now - Game_GetOf(data, v_despawn_time).Real()) / 1000, 0.0);
        const double grown = Game_Get(self, v_growth_time).Real() + away;
        const double total = Game_Get(self, v_TOTAL_GROWTH_SECONDS).Real();
        Game_Set(self, v_growth_time, std::clamp(grown, 0.0, total));
    }
    return CValue();
}

GAME_EVENT(obj_crop_garlic, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_TOTAL_GROWTH_SECONDS, 120);
    Game_Set(self, v_DROP_ITEM, kNoone);
}

GAME_EVENT(obj_crop_garlic, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_crop_garlic, drops));
}

// Garlic when ripe, its seed back before.
GAME_METHOD(obj_crop_garlic, drops) {
    WorldObject_DropUnits(call.self, FullyGrown(call.self) ? kItemGarlic : kItemWildGarlic);
    return CValue();
}

GAME_EVENT(obj_crop_wheat, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_TOTAL_GROWTH_SECONDS, 120);
    Game_Set(self, v_DROP_ITEM, kNoone);
}

GAME_EVENT(obj_crop_wheat, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_crop_wheat, drops));
}

// Ripe: the seed count is drawn and spawned before the wheat count is drawn.
GAME_METHOD(obj_crop_wheat, drops) {
    VVObjectBase* self = call.self;
    if (!FullyGrown(self)) {
        WorldObject_DropUnits(self, kItemWheatSeed);
        return CValue();
    }
    WorldObject_DropUnits(self, kItemWheatSeed, WorldObject_RoundedRandom(self, 1, 2));
    WorldObject_DropUnits(self, kItemWheat, WorldObject_RoundedRandom(self, 1, 3));
    return CValue();
}
