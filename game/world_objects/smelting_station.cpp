// obj_smelting_station: a station that turns materials into a result over time. While a run
// lasts it burns, lit, with a progress bar; the finished result drops beside it and the fire
// goes out.
#include "game/link/game_script.h"
#include "game/world_objects/station.h"
#include "game/world_objects/world_object_sound.h"

GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(COLLIDEABLE)
GAME_VAR(DROP_ITEM)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(MAX_LIFE)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(EXTINGUISHED)
GAME_VAR(light)
GAME_VAR(cook_max_time)
GAME_VAR(cook_time)
GAME_VAR(cooking)
GAME_VAR(recipes)
GAME_VAR(gives)
GAME_VAR(sprite_id)
GAME_VAR(paused)
GAME_VAR(add_sheet)
GAME_VAR(add_animation)
GAME_VAR(set_sprite)
GAME_VAR(activate)
GAME_VAR(craft)
GAME_VAR(save_data)
GAME_VAR(load_data)
GAME_VAR(drops)
GAME_VAR(open_smelting_gui)
GAME_VAR(close_guis)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjSmeltingLight = 109;
constexpr int32_t kSprSmeltingStation = 81;
constexpr int32_t kSoundCraft = 9;
constexpr int32_t kSoundStoneHit = 10;
constexpr int32_t kSoundWoodHit = 13;
constexpr int32_t kItemSmeltingStation = 77;
constexpr int32_t kItemRock = 75;
constexpr double kSmeltTime = 300;
constexpr double kBelow = 32;
constexpr double kBarHeight = 96;

bool IsNoone(const CValue& value) {
    return value.Kind() != VALUE_OBJECT && value == CValue(kNoone);
}

bool LightExists(VVObjectBase* self) {
    return Game_Call(self, f_instance_exists, Game_Get(self, v_light)).Bool();
}

// Switches the animation; the light changes only with it.
void Burn(VVObjectBase* self, const char* animation, bool extinguished) {
    if (Game_Get(self, v_sprite_id) != CValue(animation) && LightExists(self))
        Game_SetOf(Game_Get(self, v_light), v_EXTINGUISHED, extinguished);
    Game_CallMethodOf(self, CValue::Object(self), v_set_sprite, animation);
}

} // namespace

GAME_EVENT(obj_smelting_station, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_DROP_ITEM, kItemSmeltingStation);
    Game_Set(self, v_USE_SPRITE_SHEETS, true);
    Game_Set(self, v_MAX_LIFE, 5);
    Game_Set(self, v_HIT_SOUND, kSoundStoneHit);
    Game_Set(self, v_PLACE_SOUND, kSoundWoodHit);
}

GAME_EVENT(obj_smelting_station, Create_0) {
    Game_Call(self, f_event_inherited);
    const CValue me = CValue::Object(self);
    const CValue light =
        Game_Call(self, f_instance_create_layer, Game_Get(self, v_x),
                  Game_Get(self, v_y).Real() + kBelow, "Instances", kObjSmeltingLight);
    Game_Set(self, v_light, light);
    Game_SetOf(light, v_EXTINGUISHED, true);
    Game_CallMethodOf(self, me, v_add_sheet, kSprSmeltingStation);
    Game_CallMethodOf(self, me, v_add_animation, "IDLE", Game_Call(self, f_new_array, 0, 0, 0));
    Game_CallMethodOf(self, me, v_add_animation, "FIRE", Game_Call(self, f_new_array, 1, 4, 6));
    Game_CallMethodOf(self, me, v_set_sprite, "IDLE");
    Game_Set(self, v_cook_max_time, 0);
    Game_Set(self, v_cook_time, 0);
    Game_Set(self, v_cooking, kNoone);
    const CValue rocks =
        Game_Call(self, f_new_object, "name", "Rocks", "material",
                  Game_Call(self, f_new_array,
                            Game_Script(lfc_Script_scr_create_itemstack, self, kItemRock, 1)),
                  "gives", Game_Script(lfc_Script_scr_create_itemstack, self, kItemRock, 1),
                  "cook_time", kSmeltTime);
    Game_SetElement(self, v_recipes, 0, rocks);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_smelting_station, activate));
    Game_BindMethod(self, v_craft, GAME_METHOD_SYMBOL(obj_smelting_station, craft));
    Game_BindMethod(self, v_save_data, GAME_METHOD_SYMBOL(obj_smelting_station, save_data));
    Game_BindMethod(self, v_load_data, GAME_METHOD_SYMBOL(obj_smelting_station, load_data));
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_smelting_station, drops));
}

// In unpaused steps the light follows and the run counts down; the step that ends it drops
// the result below the station and puts the fire out.
GAME_EVENT(obj_smelting_station, Step_0) {
    Game_Call(self, f_event_inherited);
    if (Game_GetGlobal(v_paused).Bool()) return;
    if (LightExists(self)) {
        Game_SetOf(Game_Get(self, v_light), v_x, Game_Get(self, v_x));
        Game_SetOf(Game_Get(self, v_light), v_y, Game_Get(self, v_y));
    }
    const CValue left =
        Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_cook_time), 0, 1);
    Game_Set(self, v_cook_time, left);
    if (!(left == CValue(0))) {
        Burn(self, "FIRE", false);
        return;
    }
    Burn(self, "IDLE", true);
    const CValue cooking = Game_Get(self, v_cooking);
    if (IsNoone(cooking)) return;
    const double x = Game_Get(self, v_x).Real();
    const double y = Game_Get(self, v_y).Real();
    Game_Script(lfc_Script_scr_spawn_item, self,
                Station_CopyStack(self, Game_GetOf(cooking, v_gives)), x, y + kBelow,
                Game_Script(lfc_Script_scr_random_range, self, -1, 1), 2.5, 10);
    Game_Set(self, v_cooking, kNoone);
}

GAME_EVENT(obj_smelting_station, Draw_0) {
    Game_Call(self, f_event_inherited);
    if (!IsNoone(Game_Get(self, v_cooking))) Station_DrawProgress(self, kBarHeight);
}

// The light goes with the station. A run in progress is not handed out here: a station that is
// broken drops its materials, one that leaves with its chunk or its room keeps the run in its
// saved record.
GAME_EVENT(obj_smelting_station, CleanUp_0) {
    Game_Call(self, f_event_inherited);
    if (LightExists(self)) Game_Call(self, f_instance_destroy, Game_Get(self, v_light));
}

// The run in progress is kept in the saved record.
GAME_METHOD(obj_smelting_station, save_data) {
    return Station_SaveRun(call.self, false);
}

GAME_METHOD(obj_smelting_station, load_data) {
    Station_LoadRun(call.self, call.Arg(0), false);
    return CValue();
}

// Broken, the station drops its own item and the materials of its run.
GAME_METHOD(obj_smelting_station, drops) {
    Station_DropRun(call.self, false);
    return CValue();
}

GAME_METHOD(obj_smelting_station, activate) {
    VVObjectBase* self = call.self;
    if (Game_Get(self, v_cook_time) == CValue(0))
        Game_CallMethodOf(self, kObjGuiManager, v_open_smelting_gui, Game_Get(self, v_id));
    return CValue();
}

// Starts a run of the recipe; one whose materials the player lacks starts nothing, and nothing
// starts during a run.
GAME_METHOD(obj_smelting_station, craft) {
    VVObjectBase* self = call.self;
    if (!IsNoone(Game_Get(self, v_cooking)) || !Station_CanCraft(self, call.Arg(0)))
        return CValue();
    const CValue recipe = Game_Get(self, v_recipes)[call.Arg(0).Int()];
    Game_Set(self, v_cook_time, Game_GetOf(recipe, v_cook_time));
    Game_Set(self, v_cook_max_time, Game_Get(self, v_cook_time));
    Game_Set(self, v_cooking, recipe);
    WorldObject_PlaySound(self, kSoundCraft);
    Station_TakeMaterials(self, recipe);
    Game_CallMethodOf(self, kObjGuiManager, v_close_guis);
    return CValue();
}
