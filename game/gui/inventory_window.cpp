// obj_gui_inventory: the slots of one inventory owner as a grid of 88-pixel cells, and the
// slot operations that move stack records between a slot and the player's held stack.
#include "game/gui/gui_window.h"
#include "game/player/inventory.h"

// Shows the inventory of whatever inventory_object refers to, and lets the player move stacks
// through one shared hand. Each draw copies the owner's column and row counts, rebuilds
// inv_dimensions and the window box, and then draws the slots and the name of the pointed one.
// Clicks arrive at button_clicked, which sends the cell to pickup_slot or split_slot, and the
// latter may pass it on to place_single. Stack records are structs changed in place, so the code
// has to keep a slot and the hand from ending up with the same record.
GAME_VAR(inventory_object)
GAME_VAR(slot_width)
GAME_VAR(slot_padding)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(inv_dimensions)
GAME_VAR(inventory)
GAME_VAR(in_hand)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(data)
GAME_VAR(name)
GAME_VAR(item_data)
GAME_VAR(stackable)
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
GAME_VAR(update_dimensions)
GAME_VAR(button_clicked)
GAME_VAR(draw_gui)
GAME_VAR(get_button_data)
GAME_VAR(gui_vars)
GAME_VAR(pickup_slot)
GAME_VAR(split_slot)
GAME_VAR(place_single)
GAME_VAR(get_buttons)
GAME_VAR(add_button_data)
GAME_VAR(is_valid_button)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(array_set)
GAME_FUNCTION(floor)
GAME_FUNCTION(object_get_sprite)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_sprite_stretched)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kSlotSprite = 80;
constexpr int32_t kFrameSprite = 92;

CValue Owner(VVObjectBase* self) {
    return Game_Get(self, v_inventory_object);
}

// The inventory is indexed by column first, then row. An owner must be set; draw_gui tests for
// kGuiNoone before it comes here.
CValue Slot(VVObjectBase* self, const CValue& column, const CValue& row) {
    return Game_GetOf(Owner(self), v_inventory)[column.Int()][row.Int()];
}

void SetSlot(VVObjectBase* self, const CValue& column, const CValue& row, const CValue& stack) {
    // Writes into the owner's own column array, so the change is seen by whatever else reads that
    // inventory.
    Game_Call(self, f_array_set, Game_GetOf(Owner(self), v_inventory)[column.Int()], row, stack);
}

// The hand belongs to the player, not the window, which is what lets a stack be picked up in one
// inventory window and put down in another.
CValue Hand() {
    return Game_GetOf(kGuiPlayer, v_in_hand);
}

void SetHand(const CValue& stack) {
    Game_SetOf(kGuiPlayer, v_in_hand, stack);
}

// Makes a separate record on each call. Sharing one empty record between places would be wrong,
// because amounts are changed in place.
CValue NewStack(VVObjectBase* self, const CValue& item, const CValue& amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, item, amount);
}

// The item is used directly as an index into item_data, so it must be a real item. Both callers
// make sure the hand is not empty before asking; the empty stacks made here carry kGuiNoone, which
// is -4.
bool Stackable(const CValue& item) {
    return Game_GetOf(Game_GetGlobal(v_item_data)[item.Int()], v_stackable).Bool();
}

double Amount(const CValue& stack) {
    return Game_GetOf(stack, v_amount).Real();
}

// Negative units subtract. Neither zero nor a maximum is enforced, so callers handle an emptied
// stack themselves.
void AddAmount(const CValue& stack, double units) {
    Game_SetOf(stack, v_amount, Amount(stack) + units);
}

// One unit leaves the hand; an emptied hand holds a new empty stack.
void TakeOneFromHand(VVObjectBase* self) {
    const CValue hand = Hand();
    AddAmount(hand, -1);
    // A hand of 1 drops to 0 and is replaced; a hand of 3 keeps its record with 2.
    if (!(Game_GetOf(hand, v_amount) > CValue(0))) SetHand(NewStack(self, kGuiNoone, 0));
}

} // namespace

GAME_EVENT(obj_gui_inventory, Create_0) {
    // Runs first so that the binds below replace the inherited methods of the same names instead
    // of being overwritten by them.
    Game_Call(self, f_event_inherited);
    // Without an owner the window keeps the 4 by 4 size set below and draws empty slots.
    Game_Set(self, v_inventory_object, kGuiNoone);
    Game_Set(self, v_slot_width, 72);
    Game_Set(self, v_slot_padding, 16);
    Game_Set(self, v_inv_columns, 4);
    Game_Set(self, v_inv_rows, 4);
    Game_BindMethod(self, v_update_dimensions,
                    GAME_METHOD_SYMBOL(obj_gui_inventory, update_dimensions));
    // Can run this early because it needs just the column and row counts set above.
    Gui_Self(self, v_update_dimensions);
    Game_BindMethod(self, v_button_clicked, GAME_METHOD_SYMBOL(obj_gui_inventory, button_clicked));
    Game_BindMethod(self, v_draw_gui, GAME_METHOD_SYMBOL(obj_gui_inventory, draw_gui));
    Game_BindMethod(self, v_get_button_data,
                    GAME_METHOD_SYMBOL(obj_gui_inventory, get_button_data));
    Game_BindMethod(self, v_gui_vars, GAME_METHOD_SYMBOL(obj_gui_inventory, gui_vars));
    Game_BindMethod(self, v_pickup_slot, GAME_METHOD_SYMBOL(obj_gui_inventory, pickup_slot));
    Game_BindMethod(self, v_split_slot, GAME_METHOD_SYMBOL(obj_gui_inventory, split_slot));
    Game_BindMethod(self, v_place_single, GAME_METHOD_SYMBOL(obj_gui_inventory, place_single));
}

GAME_METHOD(obj_gui_inventory, update_dimensions) {
    VVObjectBase* self = call.self;
    // Starting from a new array drops old columns when the grid shrinks. Four columns of three
    // rows give [3, 3, 3, 3].
    Game_Set(self, v_inv_dimensions, Game_Call(self, f_new_array));
    for (int32_t c = 0; c < Game_Get(self, v_inv_columns).Int(); ++c)
        Game_SetElement(self, v_inv_dimensions, c, Game_Get(self, v_inv_rows));
    return CValue();
}

GAME_METHOD(obj_gui_inventory, gui_vars) {
    VVObjectBase* self = call.self;
    const CValue owner = Owner(self);
    // The size is read again on each call, so an inventory that grows or a change of owner shows
    // at the next draw.
    if (owner != CValue(kGuiNoone)) {
        Game_Set(self, v_inv_columns, Game_GetOf(owner, v_inv_columns));
        Game_Set(self, v_inv_rows, Game_GetOf(owner, v_inv_rows));
    }
    // The grid has to be rebuilt after the counts are copied, since get_buttons walks
    // inv_dimensions and not the counts.
    Gui_Self(self, v_update_dimensions);
    // Cell size is slot plus padding, 72 + 16 = 88, so four columns make a window 352 wide.
    const double cell = Game_Get(self, v_slot_width).Real() + Game_Get(self, v_slot_padding).Real();
    const double width = Game_Get(self, v_inv_columns).Real() * cell;
    const double height = Game_Get(self, v_inv_rows).Real() * cell;
    Gui_SetBox(self, width, height);
    return CValue();
}

GAME_ENTRY_SCRIPT(
    lfc_Script____struct___27_AT_get_button_data_AT_lfc_Object_obj_gui_inventory_Create_0,
    "___struct___27") {
    Gui_FillButton(call);
    return CValue();
}

// A 72-pixel box centred in each 88-pixel cell.
GAME_METHOD(obj_gui_inventory, get_button_data) {
    VVObjectBase* self = call.self;
    const double slot = Game_Get(self, v_slot_width).Real();
    const double cell = slot + Game_Get(self, v_slot_padding).Real();
    // With centre_x 0 and width 352, column 1 has its middle at -176 + 88 + 44 = -44 and its box
    // runs from -80 to -8. The next box starts at 8, which leaves the 16 pixels of padding between
    // them.
    const double x = Game_Get(self, v_center_x).Real() - Game_Get(self, v_width).Real() / 2 +
                     call.Arg(0).Real() * cell + cell / 2;
    const double y = Game_Get(self, v_center_y).Real() - Game_Get(self, v_height).Real() / 2 +
                     call.Arg(1).Real() * cell + cell / 2;
    const CValue button = Gui_NewButton(
        self, lfc_Script____struct___27_AT_get_button_data_AT_lfc_Object_obj_gui_inventory_Create_0,
        x, y, x - slot / 2, x + slot / 2, y - slot / 2, y + slot / 2);
    Gui_Self(self, v_add_button_data, button, call.Arg(0), call.Arg(1));
    return button;
}

GAME_METHOD(obj_gui_inventory, draw_gui) {
    VVObjectBase* self = call.self;
    // Must come before get_buttons, which places buttons by the width and height set here.
    Gui_Self(self, v_gui_vars);
    // The frame reaches 16 pixels past the grid on each side, hence 32 more in width and height.
    Game_Call(self, f_draw_sprite_stretched, kFrameSprite, 0, Game_Get(self, v_left).Real() - 16,
              Game_Get(self, v_top).Real() - 16, Game_Get(self, v_width).Real() + 32,
              Game_Get(self, v_height).Real() + 32);
    const CValue buttons = Gui_Self(self, v_get_buttons);
    const bool owned = Owner(self) != CValue(kGuiNoone);
    for (int32_t i = 0; i < buttons.Length(); ++i) {
        const CValue b = buttons[i];
        const CValue x = Game_GetOf(b, v_x_pos);
        const CValue y = Game_GetOf(b, v_y_pos);
        Game_Call(self, f_draw_sprite, kSlotSprite, 0, x, y);
        // The slot background is already drawn, but with no owner there is no inventory to read a
        // stack from.
        if (!owned) continue;
        const CValue stack = Slot(self, Game_GetOf(b, v_column), Game_GetOf(b, v_row));
        if (Inventory_IsEmpty(stack)) continue;
        Game_Call(self, f_draw_sprite,
                  Game_Call(self, f_object_get_sprite, Game_GetOf(stack, v_item_asset)), 0, x, y);
        Game_Script(lfc_Script_scr_draw_itemstack, self, x, y, stack);
    }
    // Names get a second pass over the same buttons so that slots drawn later cannot cover them.
    // When using_controller is set the cursor's cell counts, otherwise the one under the pointer.
    const bool keyboard = Game_GetOf(kGuiManager, v_using_controller).Bool();
    for (int32_t i = 0; i < buttons.Length(); ++i) {
        const CValue b = buttons[i];
        const bool pointed =
            keyboard ? Game_GetOf(b, v_selected).Bool() : Game_GetOf(b, v_mouseover).Bool();
        if (!pointed || !owned) continue;
        const CValue stack = Slot(self, Game_GetOf(b, v_column), Game_GetOf(b, v_row));
        if (Inventory_IsEmpty(stack)) continue;
        Game_Call(self, f_draw_set_halign, 1);
        Game_Call(self, f_draw_set_font, kGuiFont);
        // The name is centred on the slot and starts 28 pixels above the top of its box.
        Game_Call(self, f_draw_text, Game_GetOf(b, v_x_pos), Game_GetOf(b, v_top).Real() - 28,
                  Game_GetOf(Game_GetOf(stack, v_data), v_name));
        Game_Call(self, f_draw_set_halign, 0);
    }
    return CValue();
}

// Pick up on a press or confirm, split on the secondary input; holds do nothing.
GAME_METHOD(obj_gui_inventory, button_clicked) {
    VVObjectBase* self = call.self;
    const CValue button = call.Arg(0);
    // activate_button hands over cells unchecked, so this test is what keeps a click off a
    // disallowed slot.
    if (!Gui_Self(self, v_is_valid_button, button).Bool()) return CValue();
    const int32_t input = call.Arg(1).Int();
    const CValue column = Game_GetOf(button, v_column);
    const CValue row = Game_GetOf(button, v_row);
    if (input == 0 || input == 4)
        Gui_Self(self, v_pickup_slot, column, row);
    else if (input == 2)
        Gui_Self(self, v_split_slot, column, row);
    return CValue();
}

// Merges into the slot when both hold the same stackable kind; otherwise the slot and the
// hand exchange their records.
GAME_METHOD(obj_gui_inventory, pickup_slot) {
    VVObjectBase* self = call.self;
    const CValue column = call.Arg(0);
    const CValue row = call.Arg(1);
    // Both records are fetched before anything is written, because the next steps overwrite the
    // hand and perhaps the slot.
    const CValue oldHand = Hand();
    const CValue slot = Slot(self, column, row);
    SetHand(slot);
    const CValue item = Game_GetOf(slot, v_item_asset);
    if (!Inventory_IsEmpty(oldHand) && Game_GetOf(oldHand, v_item_asset) == item &&
        Stackable(item)) {
        // At this point the hand already refers to the slot's record, so the added units show in
        // both until the next line gives the hand a new empty stack. A hand of 3 on a slot of 5
        // leaves 8 in the slot and nothing held.
        AddAmount(slot, Amount(oldHand));
        SetHand(NewStack(self, kGuiNoone, 0));
        return CValue();
    }
    // Also covers a plain pick-up or put-down: an empty hand leaves its empty record in the slot,
    // and an empty slot passes its own to the hand.
    SetSlot(self, column, row, oldHand);
    return CValue();
}

// Halves a slot into an empty hand, or lays one held unit on a slot of the same stackable
// kind or on an empty slot. An empty hand over an empty slot does nothing.
GAME_METHOD(obj_gui_inventory, split_slot) {
    VVObjectBase* self = call.self;
    const CValue column = call.Arg(0);
    const CValue row = call.Arg(1);
    const CValue slot = Slot(self, column, row);
    const CValue hand = Hand();
    if (Game_GetOf(slot, v_amount) > CValue(1) && Inventory_IsEmpty(hand)) {
        // Rounding down leaves the odd unit in the slot: 5 splits into 2 held and 3 remaining. The
        // test for more than 1 ensures that half is at least 1 for whole amounts.
        const double half = Game_Call(self, f_floor, Amount(slot) / 2).Real();
        AddAmount(slot, -half);
        SetHand(NewStack(self, Game_GetOf(slot, v_item_asset), half));
        return CValue();
    }
    // Catches an empty hand over a single unit as well, which cannot be halved and stays where it
    // is.
    if (Inventory_IsEmpty(hand)) return CValue();
    const CValue item = Game_GetOf(hand, v_item_asset);
    // An empty slot takes one unit of any kind, stackable or not. A slot holding a different kind
    // is left alone.
    if ((Game_GetOf(slot, v_item_asset) == item && Stackable(item)) || Inventory_IsEmpty(slot))
        Gui_Self(self, v_place_single, column, row);
    return CValue();
}

GAME_METHOD(obj_gui_inventory, place_single) {
    VVObjectBase* self = call.self;
    const CValue column = call.Arg(0);
    const CValue row = call.Arg(1);
    const CValue slot = Slot(self, column, row);
    const CValue hand = Hand();
    // Kinds are not compared here, so the caller must already know that a filled slot matches the
    // hand, as split_slot does.
    if (!Inventory_IsEmpty(slot)) {
        AddAmount(slot, 1);
        TakeOneFromHand(self);
    } else if (Game_GetOf(hand, v_amount) != CValue(1)) {
        // The slot needs a record of its own, since the hand keeps using the old one: 3 held
        // becomes 1 in the slot and 2 in the hand.
        SetSlot(self, column, row, NewStack(self, Game_GetOf(hand, v_item_asset), 1));
        TakeOneFromHand(self);
    } else {
        // The last unit moves as a whole record, and the slot's empty record becomes the hand, so
        // neither has to be created.
        SetSlot(self, column, row, hand);
        SetHand(slot);
    }
    return CValue();
}
