// obj_gui_player_crafting: the recipe window the player opens without a station. It is its own
// crafting object: it holds its recipes and page and crafts from the player's inventory.
#include "game/gui/recipe_windows.h"
#include "game/player/inventory.h"

// Keeps a list of recipes, each with a name, an array of material stacks and one result stack, and
// crafts them by index. add_recipe appends to the list, can_craft compares the materials with the
// player's totals, and craft takes the materials and gives the result. The scroll methods move
// page towards either end of the list. Since crafting_object is the instance itself, code that
// goes through that variable reaches these same methods and recipes.
GAME_BUILTIN_VAR(id)
GAME_VAR(page)
GAME_VAR(crafting_object)
GAME_VAR(crafting_sprite)
GAME_VAR(inv_dimensions)
GAME_VAR(recipes)
GAME_VAR(name)
GAME_VAR(material)
GAME_VAR(gives)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(add_recipe)
GAME_VAR(craft)
GAME_VAR(can_craft)
GAME_VAR(scroll_up)
GAME_VAR(scroll_down)
GAME_VAR(click_sound)
GAME_VAR(get_total_item)
GAME_VAR(add_item)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(array_push)
GAME_FUNCTION(audio_play_sound)
GAME_FUNCTION(floor)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kCraftSound = 9;
constexpr int32_t kWood = 88;
constexpr int32_t kCraftingStationItem = 62;
constexpr int32_t kSprite = 19;

CValue Stack(VVObjectBase* self, const CValue& item, const CValue& amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, item, amount);
}

// The click sounds on every call, even if the page is already at its target and does not move.
void SetPage(VVObjectBase* self, double target) {
    Game_Set(self, v_page,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_page), target, 1));
    Gui_Self(self, v_click_sound);
}

#define PLAYER_CRAFTING_BIND(name)                                                                 \
    Game_BindMethod(self, v_##name, GAME_METHOD_SYMBOL(obj_gui_player_crafting, name))

} // namespace

GAME_EVENT(obj_gui_player_crafting, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_page, 0);
    Game_Set(self, v_crafting_object, Game_GetBuiltin(self, v_id));
    Game_Set(self, v_crafting_sprite, kSprite);
    Game_Set(self, v_inv_dimensions, Game_Call(self, f_new_array, 4, 2));
    // The list has to exist before add_recipe pushes to it, and that method has to be bound before
    // the call below.
    Game_Set(self, v_recipes, Game_Call(self, f_new_array));
    PLAYER_CRAFTING_BIND(add_recipe);
    // Materials are an array even when there is one, while the result is a single stack: two of
    // kWood make one kCraftingStationItem.
    Gui_Self(self, v_add_recipe, "Crafting Bench",
             Game_Call(self, f_new_array, Stack(self, kWood, 2)),
             Stack(self, kCraftingStationItem, 1));
    PLAYER_CRAFTING_BIND(craft);
    PLAYER_CRAFTING_BIND(can_craft);
    PLAYER_CRAFTING_BIND(scroll_up);
    PLAYER_CRAFTING_BIND(scroll_down);
    RecipeWindow_BindPlayerCrafting(self);
}

GAME_ENTRY_SCRIPT(
    lfc_Script____struct___29_AT_add_recipe_AT_lfc_Object_obj_gui_player_crafting_Create_0,
    "___struct___29") {
    // self is the new recipe struct here, not the window, so name, material and gives end up on
    // the recipe.
    Game_Set(call.self, v_name, call.Arg(0));
    Game_Set(call.self, v_material, call.Arg(1));
    Game_Set(call.self, v_gives, call.Arg(2));
    return CValue();
}

GAME_METHOD(obj_gui_player_crafting, add_recipe) {
    VVObjectBase* self = call.self;
    CValue args[] = {call.Arg(0), call.Arg(1), call.Arg(2), CValue()};
    const CValue recipe = Gui_NewStruct(
        self,
        lfc_Script____struct___29_AT_add_recipe_AT_lfc_Object_obj_gui_player_crafting_Create_0, 3,
        args);
    // A recipe's position in this list is the index that can_craft and craft take, so reordering
    // the recipes changes what an index means.
    Game_Call(self, f_array_push, Game_Get(self, v_recipes), recipe);
    return CValue();
}

// Every material held in the inventory (the held stack does not count).
GAME_METHOD(obj_gui_player_crafting, can_craft) {
    VVObjectBase* self = call.self;
    const CValue recipes = Game_Get(self, v_recipes);
    const int32_t index = call.Arg(0).Int();
    // Rejects an index past the end before the list is read: with one recipe, index 0 goes on and
    // index 1 returns false.
    if (!(CValue(recipes.Length()) > call.Arg(0))) return false;
    const CValue material = Game_GetOf(recipes[index], v_material);
    // Each entry is compared on its own with the player's whole total, so a recipe should list an
    // item just once. A recipe without materials passes.
    for (int32_t i = 0; i < material.Length(); ++i) {
        const CValue total =
            Gui_Call(self, kGuiPlayer, v_get_total_item, Game_GetOf(material[i], v_item_asset));
        if (total < Game_GetOf(material[i], v_amount)) return false;
    }
    return true;
}

// The materials leave before the result arrives, so a used-up stack frees its slot; a result
// the inventory has no room for drops at the player's feet.
GAME_METHOD(obj_gui_player_crafting, craft) {
    VVObjectBase* self = call.self;
    // Nothing here checks that the materials are present; can_craft should have returned true for
    // the same index beforehand.
    const CValue recipe = Game_Get(self, v_recipes)[call.Arg(0).Int()];
    Game_Call(self, f_audio_play_sound, kCraftSound, 0, false,
              Game_Script(lfc_Script_scr_get_sfx_volume, self), 0,
              Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
    const CValue material = Game_GetOf(recipe, v_material);
    // Removal is an add_item of a negative stack, so a cost of 2 is passed as -2.
    for (int32_t i = 0; i < material.Length(); ++i)
        Gui_Call(self, kGuiPlayer, v_add_item,
                 Stack(self, Game_GetOf(material[i], v_item_asset),
                       -Game_GetOf(material[i], v_amount).Real()));
    const CValue gives = Game_GetOf(recipe, v_gives);
    // The result is a new stack rather than the recipe's own record, which must keep its amount
    // for the next craft.
    Inventory_Give(self, Stack(self, Game_GetOf(gives, v_item_asset), Game_GetOf(gives, v_amount)));
    return CValue();
}

GAME_METHOD(obj_gui_player_crafting, scroll_up) {
    SetPage(call.self, 0);
    return CValue();
}

GAME_METHOD(obj_gui_player_crafting, scroll_down) {
    VVObjectBase* self = call.self;
    const int32_t n = Game_Get(self, v_recipes).Length();
    // The target is the last page at four recipes to a page: 4 recipes give floor(0.75) = 0, and 5
    // give floor(1) = 1. Subtracting one keeps a full page from adding an empty one after it.
    SetPage(self, Game_Call(self, f_floor, (n - 1) * 0.25).Real());
    return CValue();
}
