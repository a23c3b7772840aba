// obj_cooking_station: a station that cooks food over time. A chosen recipe takes its materials
// at once and starts a run; the finished dish waits on the station until the next use throws it
// out toward the player. The fire and its light burn all the time.
#include "game/link/game_script.h"
#include "game/world_objects/station.h"
#include "game/world_objects/world_object_sound.h"

GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_alpha)
GAME_VAR(COLLIDEABLE)
GAME_VAR(DROP_ITEM)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(MAX_LIFE)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(light)
GAME_VAR(cook_max_time)
GAME_VAR(cook_time)
GAME_VAR(cooking)
GAME_VAR(cooked_item)
GAME_VAR(recipes)
GAME_VAR(gives)
GAME_VAR(item_asset)
GAME_VAR(paused)
GAME_VAR(add_sheet)
GAME_VAR(add_animation)
GAME_VAR(set_sprite)
GAME_VAR(add_recipe)
GAME_VAR(activate)
GAME_VAR(craft)
GAME_VAR(save_data)
GAME_VAR(load_data)
GAME_VAR(drops)
GAME_VAR(open_cooking_gui)
GAME_VAR(close_guis)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(object_get_sprite)
GAME_FUNCTION(draw_sprite_ext)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjCookingLight = 20;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kSprCookingStation = 16;
constexpr int32_t kSoundCooking = 3;
constexpr int32_t kSoundWoodHit = 13;
constexpr int32_t kItemCookingStation = 61;
constexpr double kDishHeight = 48;
constexpr double kBarHeight = 64;

struct Dish {
    const char* name;
    int32_t material[2][2];
    int32_t gives;
    double time;
};

const Dish kDishes[] = {
    {"Garlic Soup", {{71, 1}, {82, 1}}, 70, 300},
    {"Bread", {{80, 1}, {0, 0}}, 59, 300},
    {"Garlic Bread", {{71, 1}, {59, 1}}, 69, 120},
};

bool IsNoone(const CValue& value) {
    return value.Kind() != VALUE_OBJECT && value == CValue(kNoone);
}

CValue Stack(VVObjectBase* self, int32_t item, int32_t amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, item, amount);
}

} // namespace

GAME_EVENT(obj_cooking_station, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_DROP_ITEM, kItemCookingStation);
    Game_Set(self, v_USE_SPRITE_SHEETS, true);
    Game_Set(self, v_MAX_LIFE, 3);
    Game_Set(self, v_HIT_SOUND, kSoundWoodHit);
    Game_Set(self, v_PLACE_SOUND, kSoundWoodHit);
}

GAME_EVENT(obj_cooking_station, Create_0) {
    Game_Call(self, f_event_inherited);
    const CValue me = CValue::Object(self);
    Game_Set(self, v_light,
             Game_Call(self, f_instance_create_layer, Game_Get(self, v_x), Game_Get(self, v_y),
                       "Instances", kObjCookingLight));
    Game_CallMethodOf(self, me, v_add_sheet, kSprCookingStation);
    Game_CallMethodOf(self, me, v_add_animation, "FIRE", Game_Call(self, f_new_array, 1, 4, 6));
    Game_CallMethodOf(self, me, v_set_sprite, "FIRE");
    Game_Set(self, v_cook_max_time, 0);
    Game_Set(self, v_cook_time, 0);
    Game_Set(self, v_cooking, kNoone);
    Game_Set(self, v_cooked_item, kNoone);
    Game_BindMethod(self, v_add_recipe, GAME_METHOD_SYMBOL(obj_cooking_station, add_recipe));
    for (const Dish& dish : kDishes) {
        const CValue first = Stack(self, dish.material[0][0], dish.material[0][1]);
        const CValue material =
            dish.material[1][1] > 0
                ? Game_Call(self, f_new_array, first,
                            Stack(self, dish.material[1][0], dish.material[1][1]))
                : Game_Call(self, f_new_array, first);
        Game_CallMethodOf(self, me, v_add_recipe, dish.name, material, Stack(self, dish.gives, 1),
                          dish.time);
    }
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_cooking_station, activate));
    Game_BindMethod(self, v_craft, GAME_METHOD_SYMBOL(obj_cooking_station, craft));
    Game_BindMethod(self, v_save_data, GAME_METHOD_SYMBOL(obj_cooking_station, save_data));
    Game_BindMethod(self, v_load_data, GAME_METHOD_SYMBOL(obj_cooking_station, load_data));
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_cooking_station, drops));
}

// The light follows and the run counts only in unpaused steps; a finished run leaves its dish.
GAME_EVENT(obj_cooking_station, Step_0) {
    Game_Call(self, f_event_inherited);
    if (Game_GetGlobal(v_paused).Bool()) return;
    const CValue light = Game_Get(self, v_light);
    if (Game_Call(self, f_instance_exists, light).Bool()) {
        Game_SetOf(light, v_x, Game_Get(self, v_x));
        Game_SetOf(light, v_y, Game_Get(self, v_y));
    }
    const CValue left =
        Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_cook_time), 0, 1);
    Game_Set(self, v_cook_time, left);
    const CValue cooking = Game_Get(self, v_cooking);
    if (left == CValue(0) && !IsNoone(cooking)) {
        Game_Set(self, v_cooked_item, Station_CopyStack(self, Game_GetOf(cooking, v_gives)));
        Game_Set(self, v_cooking, kNoone);
    }
}

GAME_EVENT(obj_cooking_station, Draw_0) {
    Game_Call(self, f_event_inherited);
    if (!IsNoone(Game_Get(self, v_cooking))) {
        Station_DrawProgress(self, kBarHeight);
        return;
    }
    const CValue dish = Game_Get(self, v_cooked_item);
    if (IsNoone(dish)) return;
    Game_Call(self, f_draw_sprite_ext,
              Game_Call(self, f_object_get_sprite, Game_GetOf(dish, v_item_asset)), 0,
              Game_Get(self, v_x), Game_Get(self, v_y).Real() - kDishHeight, 0.66, 0.66, 0,
              0xFFFFFF, Game_GetBuiltin(self, v_image_alpha));
}

// The light goes with the station. A run in progress and a waiting dish are not handed out
// here: a station that is broken drops them, one that leaves with its chunk or its room keeps
// them in its saved record.
GAME_EVENT(obj_cooking_station, CleanUp_0) {
    Game_Call(self, f_event_inherited);
    const CValue light = Game_Get(self, v_light);
    if (Game_Call(self, f_instance_exists, light).Bool())
        Game_Call(self, f_instance_destroy, light);
}

// The run in progress and the dish are kept in the saved record.
GAME_METHOD(obj_cooking_station, save_data) {
    return Station_SaveRun(call.self, true);
}

GAME_METHOD(obj_cooking_station, load_data) {
    Station_LoadRun(call.self, call.Arg(0), true);
    return CValue();
}

// Broken, the station drops its own item and what its run and its dish hold.
GAME_METHOD(obj_cooking_station, drops) {
    Station_DropRun(call.self, true);
    return CValue();
}

GAME_METHOD(obj_cooking_station, add_recipe) {
    VVObjectBase* self = call.self;
    const CValue recipe = Game_Call(self, f_new_object, "name", call.Arg(0), "material",
                                    call.Arg(1), "gives", call.Arg(2), "cook_time", call.Arg(3));
    Game_SetElement(self, v_recipes, Game_Get(self, v_recipes).Length(), recipe);
    return CValue();
}

// A waiting dish is served toward the player; an idle station opens its window; a run in
// progress ignores the use.
GAME_METHOD(obj_cooking_station, activate) {
    VVObjectBase* self = call.self;
    const CValue dish = Game_Get(self, v_cooked_item);
    if (!IsNoone(dish)) {
        const double x = Game_Get(self, v_x).Real();
        const double y = Game_Get(self, v_y).Real();
        const CValue dir = Game_Call(self, f_point_direction, x, y, Game_GetOf(kObjPlayer, v_x),
                                     Game_GetOf(kObjPlayer, v_y));
        Game_Script(lfc_Script_scr_spawn_item, self, dish,
                    x + Game_Call(self, f_lengthdir_x, 16, dir).Real(),
                    y + Game_Call(self, f_lengthdir_y, 16, dir).Real(),
                    Game_Call(self, f_lengthdir_x, 2, dir), Game_Call(self, f_lengthdir_y, 2, dir),
                    10);
        WorldObject_PlaySound(self, kSoundCooking, 0.95, 1.05);
        Game_Set(self, v_cooked_item, kNoone);
        return CValue();
    }
    if (Game_Get(self, v_cook_time) == CValue(0))
        Game_CallMethodOf(self, kObjGuiManager, v_open_cooking_gui, Game_Get(self, v_id));
    return CValue();
}

// Starts a run of the recipe; one whose materials the player lacks starts nothing, and nothing
// starts while a run or a waiting dish holds the station.
GAME_METHOD(obj_cooking_station, craft) {
    VVObjectBase* self = call.self;
    if (!IsNoone(Game_Get(self, v_cooking)) || !IsNoone(Game_Get(self, v_cooked_item)))
        return CValue();
    if (!Station_CanCraft(self, call.Arg(0))) return CValue();
    const CValue recipe = Game_Get(self, v_recipes)[call.Arg(0).Int()];
    Game_Set(self, v_cook_time, Game_GetOf(recipe, v_cook_time));
    Game_Set(self, v_cook_max_time, Game_Get(self, v_cook_time));
    Game_Set(self, v_cooking, recipe);
    WorldObject_PlaySound(self, kSoundCooking);
    Station_TakeMaterials(self, recipe);
    Game_CallMethodOf(self, kObjGuiManager, v_close_guis);
    return CValue();
}
