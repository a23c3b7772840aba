// obj_station, the base of the crafting places: a recipe table shown four recipes a page, the
// test whether the player owns a recipe's materials and the crafting that trades them for its
// result in the player's inventory.
#include "game/world_objects/station.h"

#include <algorithm>
#include <cmath>

#include "game/link/game_script.h"
#include "game/player/inventory.h"
#include "game/world_objects/world_object_sound.h"

GAME_VAR(COLLIDEABLE)
GAME_VAR(page)
GAME_VAR(recipes)
GAME_VAR(material)
GAME_VAR(gives)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(activate)
GAME_VAR(craft)
GAME_VAR(can_craft)
GAME_VAR(add_recipe)
GAME_VAR(scroll_up)
GAME_VAR(scroll_down)
GAME_VAR(click_sound)
GAME_VAR(add_item)
GAME_VAR(get_total_item)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(is_numeric)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kSoundCraft = 9;
constexpr int32_t kSoundClick = 14;
constexpr double kPerPage = 4;

CValue Recipes(VVObjectBase* self) {
    return Game_Get(self, v_recipes);
}

void AddToPlayer(VVObjectBase* self, const CValue& stack) {
    Game_CallMethodOf(self, kObjPlayer, v_add_item, stack);
}

} // namespace

bool Station_CanCraft(VVObjectBase* self, const CValue& index) {
    return Game_CallMethodOf(self, CValue::Object(self), v_can_craft, index).Bool();
}

void Station_TakeMaterials(VVObjectBase* self, const CValue& recipe) {
    const CValue materials = Game_GetOf(recipe, v_material);
    for (int32_t i = 0; i < materials.Length(); ++i) {
        const CValue m = materials[i];
        AddToPlayer(self,
                    Game_Script(lfc_Script_scr_create_itemstack, self, Game_GetOf(m, v_item_asset),
                                -Game_GetOf(m, v_amount).Real()));
    }
}

CValue Station_CopyStack(VVObjectBase* self, const CValue& stack) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, Game_GetOf(stack, v_item_asset),
                       Game_GetOf(stack, v_amount));
}

GAME_EVENT(obj_station, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
}

GAME_EVENT(obj_station, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_page, 0);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_station, activate));
    Game_BindMethod(self, v_craft, GAME_METHOD_SYMBOL(obj_station, craft));
    Game_BindMethod(self, v_can_craft, GAME_METHOD_SYMBOL(obj_station, can_craft));
    Game_Set(self, v_recipes, Game_Call(self, f_new_array));
    Game_BindMethod(self, v_add_recipe, GAME_METHOD_SYMBOL(obj_station, add_recipe));
    Game_BindMethod(self, v_scroll_up, GAME_METHOD_SYMBOL(obj_station, scroll_up));
    Game_BindMethod(self, v_scroll_down, GAME_METHOD_SYMBOL(obj_station, scroll_down));
    Game_BindMethod(self, v_click_sound, GAME_METHOD_SYMBOL(obj_station, click_sound));
}

GAME_METHOD(obj_station, activate) {
    return CValue();
}

// A recipe whose materials the player lacks makes nothing and takes nothing; the result goes
// in as a copy, so the recipe keeps its own stack, and drops at the player's feet when the
// inventory has no room for it.
GAME_METHOD(obj_station, craft) {
    VVObjectBase* self = call.self;
    if (!Station_CanCraft(self, call.Arg(0))) return CValue();
    const CValue recipe = Recipes(self)[call.Arg(0).Int()];
    WorldObject_PlaySound(self, kSoundCraft);
    Station_TakeMaterials(self, recipe);
    Inventory_Give(self, Station_CopyStack(self, Game_GetOf(recipe, v_gives)));
    return CValue();
}

// Each material is held against the whole inventory's total of its item; the inventory is not
// asked again once one falls short.
GAME_METHOD(obj_station, can_craft) {
    VVObjectBase* self = call.self;
    const CValue index = call.Arg(0);
    if (!Game_Call(self, f_is_numeric, index).Bool()) return false;
    const CValue recipes = Recipes(self);
    if (!(CValue(recipes.Length()) > index) || index < CValue(0)) return false;
    const CValue materials = Game_GetOf(recipes[index.Int()], v_material);
    bool ok = true;
    for (int32_t i = 0; ok && i < materials.Length(); ++i) {
        const CValue m = materials[i];
        const CValue held =
            Game_CallMethodOf(self, kObjPlayer, v_get_total_item, Game_GetOf(m, v_item_asset));
        ok = !(held < Game_GetOf(m, v_amount));
    }
    return ok;
}

GAME_METHOD(obj_station, add_recipe) {
    VVObjectBase* self = call.self;
    const CValue recipe = Game_Call(self, f_new_object, "name", call.Arg(0), "material",
                                    call.Arg(1), "gives", call.Arg(2));
    Game_SetElement(self, v_recipes, Recipes(self).Length(), recipe);
    return CValue();
}

GAME_METHOD(obj_station, scroll_up) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_page,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_page), 0, 1));
    Game_CallMethodOf(self, CValue::Object(self), v_click_sound);
    return CValue();
}

// A table without recipes keeps page 0.
GAME_METHOD(obj_station, scroll_down) {
    VVObjectBase* self = call.self;
    const double last = std::max(std::floor((Recipes(self).Length() - 1) / kPerPage), 0.0);
    Game_Set(self, v_page,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_page), last, 1));
    Game_CallMethodOf(self, CValue::Object(self), v_click_sound);
    return CValue();
}

GAME_METHOD(obj_station, click_sound) {
    WorldObject_PlaySound(call.self, kSoundClick);
    return CValue();
}
