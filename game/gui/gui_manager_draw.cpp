// The manager's GUI draw: each listed window placed side by side and drawn in list order with
// its debug outlines, the keyboard cursor frame and its end layer, then the held stack on top.
#include "game/gui/gui_window.h"

// Layout and drawing happen in the same pass. For each window in open_guis the manager writes its
// centre, lets gui_vars run, and only then calls the drawing methods, so the centre must be set
// before gui_vars. The cursor frame and the held stack both find their cell through CursorCell,
// from the shared sel_x and sel_y.
GAME_VAR(selected_gui)
GAME_VAR(open_guis)
GAME_VAR(using_controller)
GAME_VAR(sel_x)
GAME_VAR(sel_y)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(left)
GAME_VAR(right)
GAME_VAR(top)
GAME_VAR(bottom)
GAME_VAR(item_asset)
GAME_VAR(in_hand)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(DEBUG)
GAME_VAR(gui_vars)
GAME_VAR(draw_gui)
GAME_VAR(draw_debug)
GAME_VAR(draw_gui_end)
GAME_VAR(get_button_data)
GAME_VAR(draw_in_hand)
GAME_FUNCTION(draw_sprite_stretched)
GAME_FUNCTION(device_mouse_x_to_gui)
GAME_FUNCTION(device_mouse_y_to_gui)

namespace {

constexpr int32_t kCursorSprite = 65;

// The result can be kGuiNoone when the cursor is on no cell, so callers test it before reading
// edges.
CValue CursorCell(VVObjectBase* self, const CValue& window) {
    return Gui_Call(self, window, v_get_button_data, Game_Get(self, v_sel_x),
                    Game_Get(self, v_sel_y));
}

} // namespace

GAME_EVENT(obj_gui_manager, Draw_64) {
    const CValue open = Game_Get(self, v_open_guis);
    const int32_t n = open.Length();
    for (int32_t i = 0; i < n; ++i) {
        const CValue w = open[i];
        // The width is split into n + 1 equal parts: at 1920, one window is centred at 960, two at
        // 640 and 1280, three at 480, 960 and 1440.
        Game_SetOf(w, v_center_x, Game_GetGlobal(v_RES_WIDTH).Real() / (n + 1) * (i + 1));
        Game_SetOf(w, v_center_y, Game_GetGlobal(v_RES_HEIGHT).Real() * 0.5);
        Gui_Call(self, w, v_gui_vars);
        Gui_Call(self, w, v_draw_gui);
        if (Game_GetGlobal(v_DEBUG).Bool()) Gui_Call(self, w, v_draw_debug);
        // Drawn within the window's own turn, so that its end layer still covers the frame.
        if (w == Game_Get(self, v_selected_gui) && Game_Get(self, v_using_controller).Bool()) {
            const CValue b = CursorCell(self, w);
            if (b != CValue(kGuiNoone)) {
                const double left = Game_GetOf(b, v_left).Real();
                const double top = Game_GetOf(b, v_top).Real();
                // The call takes a width and a height, so edges 100 and 164 give 64.
                Game_Call(self, f_draw_sprite_stretched, kCursorSprite, 0, left, top,
                          Game_GetOf(b, v_right).Real() - left,
                          Game_GetOf(b, v_bottom).Real() - top);
            }
        }
        Gui_Call(self, w, v_draw_gui_end);
    }
    // Called after the loop so that no window covers the stack.
    Gui_Self(self, v_draw_in_hand);
}

// At the pointer, or on the cursor cell's top-left corner in keyboard mode.
GAME_METHOD(obj_gui_manager, draw_in_hand) {
    VVObjectBase* self = call.self;
    const CValue window = Game_Get(self, v_selected_gui);
    if (window == CValue(kGuiNoone)) return CValue();
    const CValue hand = Game_GetOf(kGuiPlayer, v_in_hand);
    // An empty hand is still a stack, one whose item_asset is kGuiNoone.
    if (Game_GetOf(hand, v_item_asset) == CValue(kGuiNoone)) return CValue();
    // The pointer position also serves as the fallback in keyboard mode when the cursor has no
    // cell.
    CValue x = Game_Call(self, f_device_mouse_x_to_gui, 0);
    CValue y = Game_Call(self, f_device_mouse_y_to_gui, 0);
    if (Game_GetOf(kGuiManager, v_using_controller).Bool()) {
        const CValue b = CursorCell(self, window);
        if (b != CValue(kGuiNoone)) {
            x = Game_GetOf(b, v_left);
            y = Game_GetOf(b, v_top);
        }
    }
    Game_Script(lfc_Script_scr_draw_itemstack, self, x, y, hand);
    return CValue();
}
