// obj_gui_player_inventory: the player's grid with a tab row in place of inventory row 0
// (Crafting, Talents and one blank stop) and 24-pixel gaps under the tabs and above the hotbar.
// The tab labels show whenever a tab is pointed at, and the secondary input on the tab row does
// nothing, so the hidden row 0 is never touched from this window.
#include "game/gui/gui_window.h"

// Lays out, draws and answers clicks for a grid of buttons in which row 0 acts as tabs and the
// other rows show item stacks of inventory_object. Create_0 sets a 4 by 5 default grid and binds
// the methods; draw_gui then runs gui_vars first, which copies the owner's grid size, rebuilds the
// lists of valid buttons and sizes the box. get_button_data turns a column and row into a
// rectangle from that size, and button_clicked sends a click to a tab action or to the slot
// methods. Row 0 is tested before any stack is read.
GAME_VAR(inventory_object)
GAME_VAR(slot_width)
GAME_VAR(slot_padding)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(inv_dimensions)
GAME_VAR(valid_buttons)
GAME_VAR(inventory)
GAME_VAR(item_asset)
GAME_VAR(data)
GAME_VAR(name)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(width)
GAME_VAR(height)
GAME_VAR(left)
GAME_VAR(top)
GAME_VAR(x_pos)
GAME_VAR(y_pos)
GAME_VAR(mouseover)
GAME_VAR(selected)
GAME_VAR(column)
GAME_VAR(row)
GAME_VAR(using_controller)
GAME_VAR(open_guis)
GAME_VAR(update_dimensions)
GAME_VAR(button_clicked)
GAME_VAR(draw_gui)
GAME_VAR(get_button_data)
GAME_VAR(gui_vars)
GAME_VAR(pickup_slot)
GAME_VAR(split_slot)
GAME_VAR(get_buttons)
GAME_VAR(add_button_data)
GAME_VAR(is_valid_button)
GAME_VAR(click_sound)
GAME_VAR(close_gui)
GAME_VAR(close_guis)
GAME_VAR(open_player_crafting)
GAME_VAR(open_talent_tree)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(object_get_sprite)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(array_push)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_sprite_stretched)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kSlotSprite = 80;
constexpr int32_t kFrameSprite = 92;
constexpr int32_t kCraftingTab = 70;
constexpr int32_t kTalentsTab = 71;
constexpr int32_t kPlayerCrafting = 49;
// Added once below the tabs and once above the last row in get_button_data, and twice to the
// height in gui_vars; the two places have to agree or the grid drifts off centre.
constexpr int32_t kGap = 24;

CValue Owner(VVObjectBase* self) {
    return Game_Get(self, v_inventory_object);
}

// The inventory is indexed by column first, then row. It reads through the owner, so callers rule
// out a noone owner beforehand.
CValue Stack(VVObjectBase* self, const CValue& button) {
    return Game_GetOf(
        Owner(self),
        v_inventory)[Game_GetOf(button, v_column).Int()][Game_GetOf(button, v_row).Int()];
}

// An empty slot still has a stack value; it is the noone item_asset that marks it as empty.
bool HoldsItem(const CValue& stack) {
    return Game_GetOf(stack, v_item_asset) != CValue(kGuiNoone);
}

// Centres the text on the button, 28 pixels above its top edge.
void Label(VVObjectBase* self, const CValue& button, const CValue& text) {
    Game_Call(self, f_draw_set_halign, 1);
    Game_Call(self, f_draw_set_font, kGuiFont);
    Game_Call(self, f_draw_text, Game_GetOf(button, v_x_pos), Game_GetOf(button, v_top).Real() - 28,
              text);
    // Back to left alignment, since the setting outlives this call and would shift text drawn
    // later.
    Game_Call(self, f_draw_set_halign, 0);
}

void DrawCell(VVObjectBase* self, const CValue& b) {
    const CValue x = Game_GetOf(b, v_x_pos);
    const CValue y = Game_GetOf(b, v_y_pos);
    const int32_t column = Game_GetOf(b, v_column).Int();
    // Tabs return here, before Stack could read inventory row 0. Column 2 matches neither test, so
    // the blank stop draws nothing.
    if (Game_GetOf(b, v_row) == CValue(0)) {
        if (column == 0) Game_Call(self, f_draw_sprite, kCraftingTab, 0, x, y);
        if (column == 1) Game_Call(self, f_draw_sprite, kTalentsTab, 0, x, y);
        return;
    }
    // The empty slot is drawn before the owner check, so a window without an inventory still shows
    // its grid.
    Game_Call(self, f_draw_sprite, kSlotSprite, 0, x, y);
    if (Owner(self) == CValue(kGuiNoone)) return;
    const CValue stack = Stack(self, b);
    if (!HoldsItem(stack)) return;
    Game_Call(self, f_draw_sprite,
              Game_Call(self, f_object_get_sprite, Game_GetOf(stack, v_item_asset)), 0, x, y);
    Game_Script(lfc_Script_scr_draw_itemstack, self, x, y, stack);
}

// Follows the same order of checks as DrawCell: tab row, then owner, then item. An empty slot gets
// no label.
void DrawLabel(VVObjectBase* self, const CValue& b) {
    if (Game_GetOf(b, v_row) == CValue(0)) {
        const int32_t column = Game_GetOf(b, v_column).Int();
        if (column == 0) Label(self, b, "Crafting");
        if (column == 1) Label(self, b, "Talents");
        return;
    }
    if (Owner(self) == CValue(kGuiNoone)) return;
    const CValue stack = Stack(self, b);
    if (HoldsItem(stack)) Label(self, b, Game_GetOf(Game_GetOf(stack, v_data), v_name));
}

// Crafting opens the player crafting window beside a lone inventory, or closes it.
void CraftingTab(VVObjectBase* self) {
    // An open crafting window is closed whatever else is open. Opening needs exactly one entry in
    // open_guis; with two windows open and no crafting window, the click does nothing and makes no
    // sound.
    if (Game_Call(self, f_instance_exists, kPlayerCrafting).Bool()) {
        Gui_Call(self, kGuiManager, v_close_gui,
                 Game_Call(self, f_instance_find, kPlayerCrafting, 0));
        Gui_Self(self, v_click_sound);
    } else if (Game_GetOf(kGuiManager, v_open_guis).Length() == 1) {
        Gui_Call(self, kGuiManager, v_open_player_crafting);
        Gui_Self(self, v_click_sound);
    }
}

// Stores the method under the variable of the same name, bound to the self in scope where the
// macro is used.
#define PLAYER_INVENTORY_BIND(name)                                                                \
    Game_BindMethod(self, v_##name, GAME_METHOD_SYMBOL(obj_gui_player_inventory, name))

} // namespace

GAME_EVENT(obj_gui_player_inventory, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_inventory_object, kGuiNoone);
    Game_Set(self, v_slot_width, 72);
    Game_Set(self, v_slot_padding, 16);
    Game_Set(self, v_inv_columns, 4);
    Game_Set(self, v_inv_rows, 5);
    Game_Set(self, v_valid_buttons, Game_Call(self, f_new_array));
    PLAYER_INVENTORY_BIND(update_dimensions);
    // Has to follow the bind above and the column and row counts, which it reads.
    Gui_Self(self, v_update_dimensions);
    PLAYER_INVENTORY_BIND(draw_gui);
    PLAYER_INVENTORY_BIND(button_clicked);
    PLAYER_INVENTORY_BIND(get_button_data);
    PLAYER_INVENTORY_BIND(gui_vars);
}

// Row 0 stops on columns 0 to 2; every other row on every column.
GAME_METHOD(obj_gui_player_inventory, update_dimensions) {
    VVObjectBase* self = call.self;
    const int32_t columns = Game_Get(self, v_inv_columns).Int();
    const int32_t rows = Game_Get(self, v_inv_rows).Int();
    // One entry per column, each holding the row count: 4 columns and 5 rows give 5, 5, 5, 5.
    Game_Set(self, v_inv_dimensions, Game_Call(self, f_new_array));
    for (int32_t c = 0; c < columns; ++c)
        Game_SetElement(self, v_inv_dimensions, c, rows);
    if (rows > 0) Game_SetElement(self, v_valid_buttons, 0, Game_Call(self, f_new_array, 0, 1, 2));
    // Starts at 1 because row 0 has its own list above. With 4 columns each of these rows gets 0,
    // 1, 2, 3.
    for (int32_t r = 1; r < rows; ++r) {
        const CValue valid = Game_Call(self, f_new_array);
        for (int32_t c = 0; c < columns; ++c)
            Game_Call(self, f_array_push, valid, c);
        Game_SetElement(self, v_valid_buttons, r, valid);
    }
    return CValue();
}

GAME_METHOD(obj_gui_player_inventory, gui_vars) {
    VVObjectBase* self = call.self;
    const CValue owner = Owner(self);
    // Without an owner the counts stay as they were, at first the 4 by 5 from Create_0.
    if (owner != CValue(kGuiNoone)) {
        Game_Set(self, v_inv_columns, Game_GetOf(owner, v_inv_columns));
        Game_Set(self, v_inv_rows, Game_GetOf(owner, v_inv_rows));
    }
    Gui_Self(self, v_update_dimensions);
    const double cell = Game_Get(self, v_slot_width).Real() + Game_Get(self, v_slot_padding).Real();
    const double width = Game_Get(self, v_inv_columns).Real() * cell;
    // With the defaults a cell is 72 + 16 = 88, so the box is 352 wide and 5 * 88 + 48 = 488 high.
    const double height = Game_Get(self, v_inv_rows).Real() * cell + 2 * kGap;
    Gui_SetBox(self, width, height);
    return CValue();
}

GAME_ENTRY_SCRIPT(
    lfc_Script____struct___32_AT_get_button_data_AT_lfc_Object_obj_gui_player_inventory_Create_0,
    "___struct___32") {
    Gui_FillButton(call);
    return CValue();
}

// Works out the centre of a cell from the window centre and size. With the default 352 by 488 box,
// column 0 lies 132 left of centre, row 0 lies 200 above it, row 1 lies 88 above and row 4 lies
// 200 below.
GAME_METHOD(obj_gui_player_inventory, get_button_data) {
    VVObjectBase* self = call.self;
    const double slot = Game_Get(self, v_slot_width).Real();
    const double cell = slot + Game_Get(self, v_slot_padding).Real();
    const double row = call.Arg(1).Real();
    const double x = Game_Get(self, v_center_x).Real() - Game_Get(self, v_width).Real() / 2 +
                     call.Arg(0).Real() * cell + cell / 2;
    double y = Game_Get(self, v_center_y).Real() - Game_Get(self, v_height).Real() / 2 +
               row * cell + cell / 2;
    if (row > 0) y += kGap;
    // The two gaps add up for the last row; in a grid of two rows, row 1 moves down by 48.
    if (row == Game_Get(self, v_inv_rows).Real() - 1) y += kGap;
    // The edges span slot_width only, so the padding between neighbouring slots belongs to no
    // button.
    const CValue button = Gui_NewButton(
        self,
        lfc_Script____struct___32_AT_get_button_data_AT_lfc_Object_obj_gui_player_inventory_Create_0,
        x, y, x - slot / 2, x + slot / 2, y - slot / 2, y + slot / 2);
    Gui_Self(self, v_add_button_data, button, call.Arg(0), call.Arg(1));
    return button;
}

GAME_METHOD(obj_gui_player_inventory, draw_gui) {
    VVObjectBase* self = call.self;
    // Runs before the buttons are fetched, so a changed grid size already counts in this draw.
    Gui_Self(self, v_gui_vars);
    // The frame reaches 16 pixels past the box on each side, hence 32 more in width and height.
    Game_Call(self, f_draw_sprite_stretched, kFrameSprite, 0, Game_Get(self, v_left).Real() - 16,
              Game_Get(self, v_top).Real() - 16, Game_Get(self, v_width).Real() + 32,
              Game_Get(self, v_height).Real() + 32);
    const CValue buttons = Gui_Self(self, v_get_buttons);
    for (int32_t i = 0; i < buttons.Length(); ++i)
        if (Gui_Self(self, v_is_valid_button, buttons[i]).Bool()) DrawCell(self, buttons[i]);
    const bool keyboard = Game_GetOf(kGuiManager, v_using_controller).Bool();
    // A second pass, so that labels lie over the neighbouring cells instead of being covered by
    // them.
    for (int32_t i = 0; i < buttons.Length(); ++i) {
        const CValue b = buttons[i];
        // The flag is the manager's using_controller: when set, the selected button gets the
        // label, otherwise the one under the mouse.
        const bool pointed =
            keyboard ? Game_GetOf(b, v_selected).Bool() : Game_GetOf(b, v_mouseover).Bool();
        if (pointed) DrawLabel(self, b);
    }
    return CValue();
}

GAME_METHOD(obj_gui_player_inventory, button_clicked) {
    VVObjectBase* self = call.self;
    const CValue button = call.Arg(0);
    if (!Gui_Self(self, v_is_valid_button, button).Bool()) return CValue();
    const int32_t input = call.Arg(1).Int();
    const CValue column = Game_GetOf(button, v_column);
    const CValue row = Game_GetOf(button, v_row);
    const bool tabs = row == CValue(0);
    // Inputs 0 and 4 act alike; input 2 splits a stack, and other inputs fall through without
    // effect.
    if (input == 0 || input == 4) {
        if (!tabs) {
            Gui_Self(self, v_pickup_slot, column, row);
        } else if (column == CValue(0)) {
            CraftingTab(self);
        } else if (column == CValue(1)) {
            // Closing comes first, so the talent tree is opened after close_guis has run and is
            // not there to be closed by it.
            Gui_Call(self, kGuiManager, v_close_guis, 0);
            Gui_Call(self, kGuiManager, v_open_talent_tree);
            Gui_Self(self, v_click_sound);
        }
    } else if (input == 2 && !tabs) {
        Gui_Self(self, v_split_slot, column, row);
    }
    return CValue();
}
