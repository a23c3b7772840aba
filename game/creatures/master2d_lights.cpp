// The light search: two slots filled in one pass over every light of the room, then a shadow
// entry [frame, direction, alpha] for each slot's light that shines and reaches the entity.
#include "game/creatures/master2d_lights.h"

#include <cmath>

#include "game/link/game_queries.h"
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(light_positions)
GAME_VAR(nearest_lights)
GAME_VAR(sheet_index)
GAME_VAR(shadow_alpha)
GAME_VAR(LIGHT_RADIUS)
GAME_VAR(CAST_SHADOWS)
GAME_VAR(EXTINGUISHED)
GAME_VAR(current_light_level)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(array_push)
GAME_FUNCTION(array_resize)
GAME_FUNCTION(array_set)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjLight = 94;
constexpr int32_t kNoone = -4;
constexpr double kEmptyDistance = 9999;

struct Slot {
    CValue light{kNoone};
    CValue distance{kEmptyDistance};
    bool Empty() const { return light == CValue(kNoone); }
};

// A light's field is undefined while the light has not set it yet (it then casts no shadow).
bool Flag(const CValue& light, const NameRef& name) {
    const CValue value = Game_FieldOf(light, name);
    return !value.IsUndefined() && value.Bool();
}

// The entity's array in the variable, emptied, or a new one when it holds none.
CValue EmptiedArray(VVObjectBase* self, const NameRef& variable) {
    CValue array = Game_FieldOf(CValue::Object(self), variable);
    if (array.Kind() != VALUE_ARRAY) {
        array = Game_Call(self, f_new_array);
        Game_Set(self, variable, array);
        return array;
    }
    if (array.Length() > 0) Game_Call(self, f_array_resize, array, 0);
    return array;
}

bool IsArrayOf(const CValue& value, int32_t length) {
    return value.Kind() == VALUE_ARRAY && value.Length() == length;
}

// nearest_lights as [[light, distance], [light, distance]], written into the arrays it holds
// when it already has that shape: a step allocates nothing for it, and an element that already
// holds its value is not written again.
void StoreNearest(VVObjectBase* self, const Slot (&slots)[2]) {
    const CValue nearest = Game_FieldOf(CValue::Object(self), v_nearest_lights);
    bool shaped = IsArrayOf(nearest, 2);
    for (int32_t i = 0; shaped && i < 2; ++i)
        shaped = IsArrayOf(nearest[i], 2);
    if (!shaped) {
        Game_Set(self, v_nearest_lights,
                 Game_Call(self, f_new_array,
                           Game_Call(self, f_new_array, slots[0].light, slots[0].distance),
                           Game_Call(self, f_new_array, slots[1].light, slots[1].distance)));
        return;
    }
    for (int32_t i = 0; i < 2; ++i) {
        const CValue* values[] = {&slots[i].light, &slots[i].distance};
        for (int32_t j = 0; j < 2; ++j)
            if (!nearest.At(i, j).Identical(*values[j]))
                Game_Call(self, f_array_set, nearest[i], j, *values[j]);
    }
}

} // namespace

void Master2d_FindLights(VVObjectBase* self) {
    const double x = Game_GetBuiltin(self, v_x).Real();
    const double y = Game_GetBuiltin(self, v_y).Real();
    const CValue shadows = EmptiedArray(self, v_light_positions);
    // Slot 0's earlier holder is dropped, not moved down to slot 1.
    Slot slots[2];
    for (const CValue& light : Game_InstanceFindAll(self, kObjLight)) {
        const CValue d(
            std::hypot(Game_GetOf(light, v_x).Real() - x, Game_GetOf(light, v_y).Real() - y));
        if (slots[0].Empty() || d < slots[0].distance)
            slots[0] = {light, d};
        else if (slots[1].Empty() || d < slots[1].distance)
            slots[1] = {light, d};
    }
    StoreNearest(self, slots);
    for (const Slot& slot : slots) {
        if (slot.Empty()) return;
        const CValue& light = slot.light;
        const CValue radius = Game_FieldOf(light, v_LIGHT_RADIUS);
        if (!Flag(light, v_CAST_SHADOWS) || Flag(light, v_EXTINGUISHED) || radius.IsUndefined())
            continue;
        const CValue level = Game_FieldOf(light, v_current_light_level);
        if (level.IsUndefined() || level == CValue(0)) continue;
        // The lights do not move during the search: the slot's distance still holds.
        const CValue& d = slot.distance;
        if (d > radius) continue;
        const double alpha =
            1 - 2 * d.Real() / radius.Real() - Game_Get(self, v_shadow_alpha).Real();
        const CValue lx = Game_GetOf(light, v_x);
        const CValue ly = Game_GetOf(light, v_y);
        Game_Call(self, f_array_push, shadows,
                  Game_Call(self, f_new_array, Game_Get(self, v_sheet_index),
                            Game_Call(self, f_point_direction, lx, ly, x, y), alpha));
    }
}
