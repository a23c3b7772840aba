// obj_crafting_station, the workbench: tools, a weapon, the other stations, a chest, fences,
// walls, floors, torches, a boat, a bowl and garlic seed from wood, rock and garlic.
#include "game/link/game_script.h"

// Sets up a station whose recipes come from a fixed table. Creation turns each table row into item
// stacks and hands them to add_recipe together with the recipe's name. Using the station only asks
// the GUI manager to open the crafting window for this instance; no materials are checked or taken
// here.
GAME_BUILTIN_VAR(id)
GAME_VAR(DROP_ITEM)
GAME_VAR(MAX_LIFE)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(activate)
GAME_VAR(recipes)
GAME_VAR(add_recipe)
GAME_VAR(open_crafting_gui)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kSoundWoodHit = 13;
constexpr int32_t kSoundWoodPlace = 15;
constexpr int32_t kItemCraftingStation = 62;

struct Stack {
    int32_t item;
    int32_t amount;
};

struct Recipe {
    const char* name;
    Stack material[2];
    Stack gives;
};

// An amount of 0 marks an unused material slot; the item number is not looked at.
constexpr Stack kNone{0, 0};
constexpr int32_t kWood = 88;
constexpr int32_t kRock = 75;
constexpr int32_t kGarlic = 71;

// Only the second material may be kNone, as the first is made into a stack without a check. The
// last pair is what one craft gives: one wood becomes four fences.
const Recipe kRecipes[] = {
    {"Wooden Till", {{kWood, 2}, kNone}, {86, 1}},
    {"Wooden Pickaxe", {{kWood, 3}, kNone}, {84, 1}},
    {"Wooden Sword", {{kWood, 2}, kNone}, {85, 1}},
    {"Torch", {{kWood, 1}, kNone}, {78, 1}},
    {"Cooking Station", {{kWood, 2}, {kRock, 1}}, {61, 1}},
    {"Smelting Station", {{kRock, 8}, kNone}, {77, 1}},
    {"Crafting Station", {{kWood, 2}, kNone}, {62, 1}},
    {"Chest", {{kWood, 4}, kNone}, {60, 1}},
    {"Wood Fence", {{kWood, 1}, kNone}, {83, 4}},
    {"Wood Wall", {{kWood, 1}, kNone}, {87, 2}},
    {"Wood Floor", {{kWood, 1}, kNone}, {66, 4}},
    {"Fishing Rod", {{kWood, 1}, {kRock, 1}}, {65, 1}},
    {"Wooden Boat", {{kWood, 6}, kNone}, {58, 1}},
    {"Wooden Bowl", {{kWood, 1}, kNone}, {82, 1}},
    {"Wild Garlic", {{kGarlic, 1}, {kRock, 1}}, {81, 4}},
};

CValue MakeStack(VVObjectBase* self, const Stack& stack) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, stack.item, stack.amount);
}

} // namespace

GAME_EVENT(obj_crafting_station, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DROP_ITEM, kItemCraftingStation);
    Game_Set(self, v_MAX_LIFE, 3);
    Game_Set(self, v_HIT_SOUND, kSoundWoodHit);
    Game_Set(self, v_PLACE_SOUND, kSoundWoodPlace);
}

GAME_EVENT(obj_crafting_station, Create_0) {
    // Must come first: add_recipe is called below but not bound here.
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_crafting_station, activate));
    // Starts from an empty list, so recipes set by the inherited event are not kept.
    Game_Set(self, v_recipes, Game_Call(self, f_new_array));
    const CValue me = CValue::Object(self);
    for (const Recipe& recipe : kRecipes) {
        const CValue first = MakeStack(self, recipe.material[0]);
        // One element when the second slot is unused, so no empty stack is listed as a material:
        // the chest gets 4 wood alone, the fishing rod 1 wood and 1 rock.
        const CValue material =
            recipe.material[1].amount > 0
                ? Game_Call(self, f_new_array, first, MakeStack(self, recipe.material[1]))
                : Game_Call(self, f_new_array, first);
        Game_CallMethodOf(self, me, v_add_recipe, recipe.name, material,
                          MakeStack(self, recipe.gives));
    }
}

GAME_METHOD(obj_crafting_station, activate) {
    Game_CallMethodOf(call.self, kObjGuiManager, v_open_crafting_gui, Game_Get(call.self, v_id));
    return CValue();
}
