// obj_player's Draw GUI: the hotbar with its items and the frame on the selected slot, and the
// key hints (the use action's label, attack or break, inventory, roll), faded with the screen.
#include "game/link/game_script.h"

// Lays out and draws the player's interface at each Draw GUI event, except while the game is
// loading or generating. Layout turns the resolution and the column count into shared positions,
// which DrawHotbar and DrawHints then read, so both follow a change of resolution together. The
// event sets the draw alpha before either of them and puts it back to 1 afterwards, because that
// alpha is global drawing state and would carry over into later drawing.
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(fade_alpha)
GAME_VAR(inventory)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(sprinting)
GAME_VAR(selected_tile)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(item_asset)
GAME_VAR(get_activate_action_text)
GAME_FUNCTION(draw_set_alpha)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(sprite_get_width)
GAME_FUNCTION(sprite_get_height)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kSpriteSlot = 80;
constexpr int32_t kSpriteFrame = 88;
constexpr int32_t kSpriteKeys = 14;
constexpr int32_t kFont = 3;
constexpr int32_t kAlignLeft = 0;
constexpr int32_t kAlignMiddle = 1;
constexpr int32_t kAlignRight = 2;
constexpr double kSlotSize = 96;
constexpr double kSlotGap = 8;

// The values are passed as the image number of the key sprite, so their order must match the order
// of its images.
enum KeyIcon { KEY_ACTIVATE, KEY_ROLL, KEY_ATTACK, KEY_INVENTORY };

struct CLayout {
    double width, height, hotbarY, slot0, hintY;
};

CLayout Layout(VVObjectBase* self) {
    CLayout l;
    l.width = Game_GetGlobal(v_RES_WIDTH).Real();
    l.height = Game_GetGlobal(v_RES_HEIGHT).Real();
    l.hotbarY = l.height * 0.95;
    // Centres the row: with a width of 1920 and 9 columns, slot0 is 960 - 8 * 104 / 2 = 544, and
    // the last slot lands at 544 + 832 = 1376, equally far from the middle.
    l.slot0 = l.width / 2 - (Game_Get(self, v_inv_columns).Real() - 1) * (kSlotSize + kSlotGap) / 2;
    l.hintY = l.height * 0.88;
    return l;
}

void DrawHotbar(VVObjectBase* self, const CLayout& l) {
    const int32_t columns = Game_Get(self, v_inv_columns).Int();
    const int32_t row = Game_Get(self, v_inv_rows).Int() - 1;
    for (int32_t c = 0; c < columns; ++c) {
        const double x = l.slot0 + c * (kSlotSize + kSlotGap);
        Game_Call(self, f_draw_sprite, kSpriteSlot, 0, x, l.hotbarY);
        const CValue stack = Game_Get(self, v_inventory)[c][row];
        if (Game_GetOf(stack, v_item_asset) != CValue(kNoone))
            Game_Script(lfc_Script_scr_draw_itemstack, self, x, l.hotbarY, stack);
    }
    // Drawn after the loop so that the frame lies over the slots and their items. Half the frame's
    // own size is taken off, so a frame 120 wide is placed 8 - 60 = -52 from the slot's x.
    const double selected = Game_Get(self, v_selected_hotbar_slot).Real();
    Game_Call(self, f_draw_sprite, kSpriteFrame, 0,
              l.slot0 + 8 + selected * (kSlotSize + kSlotGap) -
                  Game_Call(self, f_sprite_get_width, kSpriteFrame).Real() / 2,
              l.hotbarY + 8 - Game_Call(self, f_sprite_get_height, kSpriteFrame).Real() / 2);
}

void DrawHint(VVObjectBase* self, KeyIcon icon, double iconX, double textX, double y,
              const CValue& text) {
    Game_Call(self, f_draw_sprite, kSpriteKeys, int32_t(icon), iconX, y);
    Game_Call(self, f_draw_text, textX, y, text);
}

void DrawHints(VVObjectBase* self, const CLayout& l) {
    Game_Call(self, f_draw_set_valign, kAlignMiddle);
    Game_Call(self, f_draw_set_font, kFont);
    const bool sprinting = Game_Get(self, v_sprinting).Bool();
    const CValue text = Game_CallMethod(self, Game_Get(self, v_get_activate_action_text));
    // An empty label hides the hint, icon included. The text is right-aligned to end at 0.58 of
    // the width, just left of its icon at 0.6.
    if (text != CValue("") && !sprinting) {
        Game_Call(self, f_draw_set_halign, kAlignRight);
        DrawHint(self, KEY_ACTIVATE, l.width * 0.6, l.width * 0.58, l.hintY, text);
    }
    const CValue tile = Game_Get(self, v_selected_tile);
    if (tile != CValue(kNoone) && !sprinting) {
        // The tile's fields can be read only after the kNoone test above. Either an object or a
        // wall is enough for the label "Break".
        const bool bare = Game_GetOf(tile, v_object) == CValue(kNoone) &&
                          Game_GetOf(tile, v_wall_tile) == CValue(kNoone);
        Game_Call(self, f_draw_set_halign, kAlignLeft);
        DrawHint(self, KEY_ATTACK, l.width * 0.4, l.width * 0.42, l.hintY,
                 bare ? "Attack" : "Break");
    }
    Game_Call(self, f_draw_set_halign, kAlignLeft);
    DrawHint(self, KEY_INVENTORY, l.width * 0.02, l.width * 0.04, l.height * 0.9, "Inventory");
    DrawHint(self, KEY_ROLL, l.width * 0.02, l.width * 0.04, l.height * 0.96, "Roll");
}

} // namespace

GAME_EVENT(obj_player, Draw_64) {
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    Game_Call(self, f_draw_set_alpha, 1 - Game_GetOf(kObjPostProcessing, v_fade_alpha).Real());
    const CLayout l = Layout(self);
    DrawHotbar(self, l);
    DrawHints(self, l);
    Game_Call(self, f_draw_set_alpha, 1);
}
