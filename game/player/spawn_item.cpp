// scr_spawn_item: drops a stack as an instance of its item's object, with the given speeds or,
// when all are zero, a random hop. A stack without units drops nothing.
#include "game/link/game_script.h"
#include "game/player/inventory.h"

GAME_VAR(itemstack)
GAME_VAR(item_asset)
GAME_VAR(x_momentum)
GAME_VAR(y_momentum)
GAME_VAR(z_momentum)
GAME_VAR(random_momentum)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(instance_create_layer)

namespace {

constexpr int32_t kNoone = -4;

CValue OrDefault(const CValue& value, const CValue& fallback) {
    return value.IsUndefined() ? fallback : value;
}

} // namespace

GAME_SCRIPT(scr_spawn_item) {
    VVObjectBase* self = call.self;
    const CValue stack = call.Arg(0);
    if (Inventory_IsEmpty(stack)) return kNoone;
    const CValue x = OrDefault(call.Arg(1), Game_Get(self, v_x));
    const CValue y = OrDefault(call.Arg(2), Game_Get(self, v_y));
    const CValue xm = OrDefault(call.Arg(3), 0);
    const CValue ym = OrDefault(call.Arg(4), 0);
    const CValue zm = OrDefault(call.Arg(5), 0);
    const CValue inst = Game_Call(self, f_instance_create_layer, x, y, "Instances",
                                  Game_GetOf(stack, v_item_asset));
    Game_SetOf(inst, v_itemstack, stack);
    Game_SetOf(inst, v_x_momentum, xm);
    Game_SetOf(inst, v_y_momentum, ym);
    Game_SetOf(inst, v_z_momentum, zm);
    if (xm == CValue(0) && ym == CValue(0) && zm == CValue(0))
        Game_CallMethodOf(self, inst, v_random_momentum);
    return inst;
}
