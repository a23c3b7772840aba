// obj_player's Draw: the body through the base, the held item above the head with its amount,
// and the fishing bar behind the player while fishing.
#include "game/link/game_script.h"

// Runs at each Draw event of the player and stops at once during loading, so not even the body
// appears then. The inherited event draws first, and what depends on the player's condition
// follows: DrawHeld when the hotbar yields a stack, DrawFishingBar in the FISHING state. Both
// helpers place their sprites relative to the player's x and y.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(loading)
GAME_VAR(state)
GAME_VAR(fish_bar_percent)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(inventory)
GAME_VAR(inv_rows)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(get_hotbar_item)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_end)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(object_get_sprite)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_sprite_ext)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(sprite_get_height)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kFont = 3;
constexpr int32_t kSpriteFishBar = 29;
constexpr int32_t kSpriteFishMarker = 30;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr double kHeldLift = 72;
constexpr double kHeldScale = 0.66;
constexpr double kAmountOffset = 16;
constexpr double kBarBehind = 64;

void DrawHeld(VVObjectBase* self, const CValue& stack) {
    // The answer is kept in lit so that the begin and end calls stay paired around the drawing,
    // and neither is made when no lighting instance exists.
    const bool lit = Game_Call(self, f_instance_exists, kObjLighting).Bool();
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_begin);
    const CValue item = Game_GetOf(stack, v_item_asset);
    if (item != CValue(kNoone)) {
        const double x = Game_Get(self, v_x).Real();
        const double y = Game_Get(self, v_y).Real() - kHeldLift;
        Game_Call(self, f_draw_sprite_ext, Game_Call(self, f_object_get_sprite, item), 0, x, y,
                  kHeldScale, kHeldScale, 0, kWhite, 1);
        // The hotbar is the last row of the inventory, which is indexed by column and then row:
        // with 4 rows, slot 2 is inventory[2][3].
        const CValue slot =
            Game_Get(self, v_inventory)[Game_Get(self, v_selected_hotbar_slot).Int()]
                                       [Game_Get(self, v_inv_rows).Int() - 1];
        const CValue amount = Game_GetOf(slot, v_amount);
        if (amount > CValue(1)) {
            Game_Call(self, f_draw_set_font, kFont);
            Game_Call(self, f_draw_set_colour, kWhite);
            Game_Call(self, f_draw_text, x + kAmountOffset, y, amount);
        }
    }
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_end);
}

void DrawFishingBar(VVObjectBase* self) {
    // Multiplying by image_xscale keeps the bar at the player's back: at x 500 it stands at 436
    // when the scale is 1 and at 564 when it is -1.
    const double bx =
        Game_Get(self, v_x).Real() - Game_Get(self, v_image_xscale).Real() * kBarBehind;
    const double by = Game_Get(self, v_y).Real();
    const double height = Game_Call(self, f_sprite_get_height, kSpriteFishBar).Real();
    Game_Call(self, f_draw_sprite, kSpriteFishBar, 0, bx, by);
    // The marker climbs as the value grows, since y runs downward: with a height of 100 and a
    // value of 0.25 it sits 25 pixels above by.
    Game_Call(self, f_draw_sprite, kSpriteFishMarker, 0, bx,
              by - Game_Get(self, v_fish_bar_percent).Real() * height);
}

} // namespace

GAME_EVENT(obj_player, Draw_0) {
    if (Game_GetGlobal(v_loading).Bool()) return;
    Game_Call(self, f_event_inherited);
    const CValue held = Game_CallMethod(self, Game_Get(self, v_get_hotbar_item));
    if (held != CValue(kNoone)) DrawHeld(self, held);
    if (Game_Get(self, v_state) == CValue("FISHING")) DrawFishingBar(self);
}
