// scr_draw_itemstack: a stack's icon with its count, or a tool's durability, beside it.
#include "game/link/game_script.h"

// Draws one stack as its item's object sprite with at most one number, 16 to the right of the
// given x. The item's record in the global table chooses the number: the amount if the item
// stacks, otherwise the durability if the stack's data has one.
GAME_VAR(item_data)
GAME_VAR(stackable)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(data)
GAME_VAR(durability)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(object_get_sprite)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(variable_struct_exists)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kCountFont = 3;
constexpr int32_t kAlignTop = 0;
constexpr int32_t kAlignCentre = 1;
constexpr double kTextOffset = 16;

void DrawNumber(VVObjectBase* self, const CValue& x, const CValue& y, const CValue& number) {
    // Font and alignment are global draw state and stay set after this call.
    Game_Call(self, f_draw_set_font, kCountFont);
    Game_Call(self, f_draw_set_valign, kAlignTop);
    Game_Call(self, f_draw_set_halign, kAlignCentre);
    Game_Call(self, f_draw_text, x.Real() + kTextOffset, y, number);
}

} // namespace

GAME_SCRIPT(scr_draw_itemstack) {
    VVObjectBase* self = call.self;
    const CValue x = call.Arg(0);
    const CValue y = call.Arg(1);
    const CValue stack = call.Arg(2);
    if (stack == CValue(kNoone)) return CValue();
    const CValue item = Game_GetOf(stack, v_item_asset);
    // A stack can exist and still hold no item. This test must come before the table lookup below,
    // since noone is -4 and no valid index.
    if (item == CValue(kNoone)) return CValue();
    Game_Call(self, f_draw_sprite, Game_Call(self, f_object_get_sprite, item), 0, x, y);
    const CValue data = Game_GetOf(stack, v_data);
    // An item that neither stacks nor has durability shows its icon alone.
    if (Game_GetOf(Game_GetGlobal(v_item_data)[item.Int()], v_stackable).Bool())
        DrawNumber(self, x, y, Game_GetOf(stack, v_amount));
    else if (Game_Call(self, f_variable_struct_exists, data, "durability").Bool())
        DrawNumber(self, x, y, Game_GetOf(data, v_durability));
    return CValue();
}
