// A timed station's run outside its live instance: kept in the saved record, so that a chunk
// unloaded, a world saved and loaded again or a game quit after saving brings it back, and
// dropped at the station's place when it is broken, so that its materials and its dish are
// never lost.
#include <algorithm>
#include <cmath>

#include "game/link/game_script.h"
#include "game/player/item_stack_check.h"
#include "game/world_objects/station.h"

GAME_VAR(recipes)
GAME_VAR(material)
GAME_VAR(item_asset)
GAME_VAR(cooking)
GAME_VAR(cook_time)
GAME_VAR(cook_max_time)
GAME_VAR(cooked_item)
GAME_VAR(recipe)
GAME_FUNCTION(is_numeric)
GAME_FUNCTION(struct_get)

namespace {

constexpr int32_t kNoone = -4;

bool IsNoone(const CValue& value) {
    return value.Kind() != VALUE_OBJECT && value == CValue(kNoone);
}

// The index of the run's recipe in the table, or noone.
CValue RecipeIndex(VVObjectBase* self) {
    const CValue cooking = Game_Get(self, v_cooking);
    if (IsNoone(cooking)) return kNoone;
    const CValue recipes = Game_Get(self, v_recipes);
    for (int32_t i = 0; i < recipes.Length(); ++i)
        if (recipes[i] == cooking) return i;
    return kNoone;
}

CValue Member(VVObjectBase* self, const CValue& data, const char* name) {
    return Game_Call(self, f_struct_get, data, name);
}

void LoadDish(VVObjectBase* self, const CValue& data) {
    const CValue dish = Member(self, data, "cooked_item");
    if (dish.Kind() != VALUE_OBJECT) return;
    const CValue stack = ItemStack_Loaded(self, dish);
    if (Game_GetOf(stack, v_item_asset) != CValue(kNoone)) Game_Set(self, v_cooked_item, stack);
}

} // namespace

CValue Station_SaveRun(VVObjectBase* self, bool dish) {
    const CValue data = Game_Script(GAME_METHOD_SYMBOL(obj_world_object, save_data), self);
    const CValue index = RecipeIndex(self);
    Game_SetOf(data, v_recipe, index);
    Game_SetOf(data, v_cook_time, IsNoone(index) ? CValue(0) : Game_Get(self, v_cook_time));
    if (dish) {
        const CValue waiting = Game_Get(self, v_cooked_item);
        Game_SetOf(data, v_cooked_item,
                   IsNoone(waiting) ? CValue(kNoone) : Station_CopyStack(self, waiting));
    }
    return data;
}

void Station_LoadRun(VVObjectBase* self, const CValue& data, bool dish) {
    Game_Script(GAME_METHOD_SYMBOL(obj_world_object, load_data), self, data);
    const CValue recipes = Game_Get(self, v_recipes);
    const CValue index = Member(self, data, "recipe");
    const bool known = Game_Call(self, f_is_numeric, index).Bool() &&
                       index.Real() == std::floor(index.Real()) && index.Real() >= 0 &&
                       index.Real() < recipes.Length();
    if (known) {
        const CValue recipe = recipes[index.Int()];
        const double time = Game_GetOf(recipe, v_cook_time).Real();
        const CValue left = Member(self, data, "cook_time");
        const double steps =
            Game_Call(self, f_is_numeric, left).Bool() && std::isfinite(left.Real())
                ? std::clamp(left.Real(), 0.0, time)
                : time;
        Game_Set(self, v_cooking, recipe);
        Game_Set(self, v_cook_time, steps);
        Game_Set(self, v_cook_max_time, time);
    } else if (dish) {
        // A dish waits only on a station without a run.
        LoadDish(self, data);
    }
}

void Station_DropRun(VVObjectBase* self, bool dish) {
    Game_Script(GAME_METHOD_SYMBOL(obj_world_object, drops), self);
    const CValue cooking = Game_Get(self, v_cooking);
    if (!IsNoone(cooking)) {
        const CValue materials = Game_GetOf(cooking, v_material);
        for (int32_t i = 0; i < materials.Length(); ++i)
            Game_Script(lfc_Script_scr_spawn_item, self, Station_CopyStack(self, materials[i]));
        Game_Set(self, v_cooking, kNoone);
        Game_Set(self, v_cook_time, 0);
    }
    if (!dish) return;
    const CValue waiting = Game_Get(self, v_cooked_item);
    if (IsNoone(waiting)) return;
    Game_Script(lfc_Script_scr_spawn_item, self, waiting);
    Game_Set(self, v_cooked_item, kNoone);
}
