// The player's inventory methods: adding and removing with stacking, counting, the selected
// hotbar slot and its input, and throwing the selected item. Slots are visited from the
// bottom row (the hotbar) up, each row left to right; row 0, hidden behind the inventory
// window's tab row, never receives anything.
#include "game/player/inventory.h"

#include <algorithm>
#include <vector>

#include "game/link/game_script.h"
#include "game/player/dropped_item.h"

// Places, counts, removes and throws item stacks in the player's grid, which is an array of
// columns that each hold an array of rows. Placing goes through AvailableSlot, which picks a slot,
// and StoreAt, which fills it; Inventory_Add repeats this for items that do not stack, and
// Inventory_Give drops what is left over. Stacks are shared structs, so changing an amount changes
// the slot itself, and a stack that is handed over must be replaced in its old place by a new
// empty one. Placing skips row 0, but counting and removing include it.
GAME_VAR(item_data)
GAME_VAR(stackable)
GAME_VAR(inventory)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(in_hand)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(data)
GAME_VAR(item_action)
GAME_VAR(mining_level)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(get_hotbar_item)
GAME_VAR(set_hotbar_item)
GAME_VAR(get_mouse_direction)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(using_controller)
GAME_VAR(pickup_delay)
GAME_VAR(SFX_VOLUME)
GAME_VAR(VOLUME)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(array_set)
GAME_FUNCTION(keyboard_check_pressed)
GAME_FUNCTION(ord)
GAME_FUNCTION(string)
GAME_FUNCTION(mouse_wheel_down)
GAME_FUNCTION(mouse_wheel_up)
GAME_FUNCTION(audio_play_sound)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(variable_clone)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

// Marks an empty stack's item_asset, and is also the answer for "no slot found" in AvailableSlot
// and "nothing dropped" in Inventory_Give.
constexpr int32_t kNoone = -4;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kThrowSound = 9;
constexpr double kThrowSpeed = 4;
constexpr double kThrowLift = 6;
constexpr int32_t kPickupDelay = 60;
// The rows below the tab row of the inventory window.
constexpr int32_t kFirstVisibleRow = 1;

// Helpers that go through this reach the player whatever self is. HotbarRow and Selected read self
// instead, so they need self to be the player.
CValue Player() {
    return kObjPlayer;
}

CValue Slot(int32_t column, int32_t row) {
    return Game_GetOf(Player(), v_inventory).At(column, row);
}

void SetSlot(VVObjectBase* self, int32_t column, int32_t row, const CValue& stack) {
    Game_Call(self, f_array_set, Game_GetOf(Player(), v_inventory)[column], row, stack);
}

CValue EmptyStack(VVObjectBase* self) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, kNoone, 0);
}

// The item must be a valid index into item_data, which noone (-4) is not. Inventory_Room,
// Inventory_Add and Inventory_Settle rule out empty stacks before they ask.
bool Stackable(const CValue& item) {
    return Game_GetOf(Game_GetGlobal(v_item_data)[item.Int()], v_stackable).Bool();
}

// Calls f(column, row) on the slots from the bottom row up to row first, in inventory order,
// until it returns true.
template <class F> void VisitSlots(int32_t first, F f) {
    // With 9 columns, 4 rows and first = 1, the visit runs from (0, 3) to (8, 3), then through row
    // 2, and ends at (8, 1).
    const int32_t columns = Game_GetOf(Player(), v_inv_columns).Int();
    const int32_t rows = Game_GetOf(Player(), v_inv_rows).Int();
    for (int32_t r = rows - 1; r >= first; --r)
        for (int32_t c = 0; c < columns; ++c)
            if (f(c, r)) return;
}

int32_t HotbarRow(VVObjectBase* self) {
    return Game_Get(self, v_inv_rows).Int() - 1;
}

int32_t Selected(VVObjectBase* self) {
    return Game_Get(self, v_selected_hotbar_slot).Int();
}

// Takes -remaining units from the slots holding the item, emptying those it uses up.
void Remove(VVObjectBase* self, const CValue& item, double remaining) {
    // The count is negative and climbs towards zero. Removing 5 from slots of 3 and 4: 3 - 5 = -2
    // empties the first, then 4 - 2 = 2 stays in the second and the visit stops. If the slots hold
    // too few, they are all emptied and the shortfall is not reported.
    VisitSlots(0, [&](int32_t c, int32_t r) {
        const CValue slot = Slot(c, r);
        if (Game_GetOf(slot, v_item_asset) != item) return false;
        const double held = Game_GetOf(slot, v_amount).Real();
        if (!(CValue(held + remaining) < CValue(0))) {
            Game_SetOf(slot, v_amount, held + remaining);
            if (!(Game_GetOf(slot, v_amount) > CValue(0))) SetSlot(self, c, r, EmptyStack(self));
            return true;
        }
        remaining += held;
        SetSlot(self, c, r, EmptyStack(self));
        return false;
    });
}

// A visible stack of the same stackable item anywhere wins over the first empty visible slot.
CValue AvailableSlot(VVObjectBase* self, const CValue& item) {
    const bool stackable = Stackable(item);
    CValue found(kNoone);
    VisitSlots(kFirstVisibleRow, [&](int32_t c, int32_t r) {
        const CValue slot = Slot(c, r);
        const bool empty = Inventory_IsEmpty(slot);
        if (!empty && stackable && Game_GetOf(slot, v_item_asset) == item) {
            found = Game_Call(self, f_new_array, c, r);
            return true;
        }
        // Only the first empty slot is remembered, and the visit goes on because a matching stack
        // may still turn up in a later slot.
        if (empty && found == CValue(kNoone)) found = Game_Call(self, f_new_array, c, r);
        return false;
    });
    return found;
}

// Stores the stack in the free slot, or adds its units to the stack there.
void StoreAt(VVObjectBase* self, const CValue& slot, const CValue& stack) {
    // An empty slot takes over the passed struct itself, so the caller must not go on using it as
    // a separate stack. When units are merged, the slot keeps its own data and the passed stack's
    // amount is left as it was.
    const int32_t c = slot[0].Int();
    const int32_t r = slot[1].Int();
    const CValue held = Slot(c, r);
    if (Inventory_IsEmpty(held))
        SetSlot(self, c, r, stack);
    else
        Game_SetOf(held, v_amount,
                   Game_GetOf(held, v_amount).Real() + Game_GetOf(stack, v_amount).Real());
}

// A new stack of units of the stack's item, with a copy of its data.
CValue CopyUnits(VVObjectBase* self, const CValue& stack, double units) {
    // The data is cloned because two stacks sharing one struct would both change when either one's
    // data is written.
    return Game_Call(self, f_new_object, "item_asset", Game_GetOf(stack, v_item_asset), "amount",
                     units, "data", Game_Call(self, f_variable_clone, Game_GetOf(stack, v_data)));
}

} // namespace

bool Inventory_IsEmpty(const CValue& stack) {
    // This test comes first because noone has no fields to read. An amount below zero also counts
    // as empty.
    if (stack.Kind() != VALUE_OBJECT) return true;
    return Game_GetOf(stack, v_item_asset) == CValue(kNoone) ||
           !(Game_GetOf(stack, v_amount) > CValue(0));
}

double Inventory_Room(VVObjectBase* self, const CValue& stack) {
    if (Inventory_IsEmpty(stack)) return 0;
    const CValue item = Game_GetOf(stack, v_item_asset);
    const double units = Game_GetOf(stack, v_amount).Real();
    // Stacks have no cap, so a stackable item fits whole or not at all. Otherwise each empty slot
    // takes one unit: 5 units and 3 empty slots give 3.
    if (Stackable(item)) return AvailableSlot(self, item) == CValue(kNoone) ? 0 : units;
    double free = 0;
    VisitSlots(kFirstVisibleRow, [&](int32_t c, int32_t r) {
        if (Inventory_IsEmpty(Slot(c, r))) ++free;
        return false;
    });
    return std::min(free, units);
}

CValue Inventory_Split(VVObjectBase* self, const CValue& stack, double units) {
    // The units are not checked against the amount, so the caller must not ask for more than the
    // stack holds. Splitting 4 from 10 leaves 6; splitting all 10 leaves 0, which counts as empty.
    Game_SetOf(stack, v_amount, Game_GetOf(stack, v_amount).Real() - units);
    return CopyUnits(self, stack, units);
}

double Inventory_Add(VVObjectBase* self, const CValue& stack) {
    if (Inventory_IsEmpty(stack)) return 0;
    const CValue item = Game_GetOf(stack, v_item_asset);
    double units = Game_GetOf(stack, v_amount).Real();
    if (!Stackable(item)) {
        // One unit to a slot: the surplus units leave the stack one by one, the last unit goes
        // as the stack itself.
        while (CValue(units) > CValue(1)) {
            const CValue slot = AvailableSlot(self, item);
            if (slot == CValue(kNoone)) return units;
            StoreAt(self, slot, CopyUnits(self, stack, 1));
            units -= 1;
            // Written back on each pass so that the stack holds just what is unplaced if room runs
            // out. With 3 units and 2 empty slots, two copies are stored, the amount drops to 1,
            // and the search below returns 1.
            Game_SetOf(stack, v_amount, units);
        }
    }
    const CValue slot = AvailableSlot(self, item);
    if (slot == CValue(kNoone)) return units;
    StoreAt(self, slot, stack);
    return 0;
}

CValue Inventory_Give(VVObjectBase* self, const CValue& stack) {
    if (Inventory_IsEmpty(stack) || !(CValue(Inventory_Add(self, stack)) > CValue(0)))
        return kNoone;
    // The same stack can be dropped because Inventory_Add leaves the unplaced units in it; units
    // that were placed have already been taken off.
    return Game_Script(lfc_Script_scr_spawn_item, self, stack, Game_GetOf(Player(), v_x),
                       Game_GetOf(Player(), v_y));
}

void Inventory_StowHand(VVObjectBase* self) {
    if (!Game_Call(self, f_instance_exists, Player()).Bool()) return;
    const CValue hand = Game_GetOf(Player(), v_in_hand);
    if (Game_GetOf(hand, v_item_asset) == CValue(kNoone) && Game_GetOf(hand, v_amount) == CValue(0))
        return;
    // The hand is emptied before its stack is given away, so the same struct is not in the hand
    // and in a slot at once. A hand with an item but no units also gets this new empty stack, and
    // Inventory_Give then ignores the old one.
    Game_SetOf(Player(), v_in_hand, EmptyStack(self));
    Inventory_Give(self, hand);
}

void Inventory_Settle(VVObjectBase* self) {
    // Stacks to be moved are collected first and given only after the whole grid has been walked,
    // so the walk does not meet units it has just moved.
    std::vector<CValue> moved;
    const int32_t columns = Game_GetOf(Player(), v_inv_columns).Int();
    const int32_t rows = Game_GetOf(Player(), v_inv_rows).Int();
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            const CValue stack = Slot(c, r);
            if (Inventory_IsEmpty(stack)) {
                if (Game_GetOf(stack, v_item_asset) != CValue(kNoone) ||
                    Game_GetOf(stack, v_amount) != CValue(0))
                    SetSlot(self, c, r, EmptyStack(self));
                continue;
            }
            if (r < kFirstVisibleRow) {
                // Cleared before the stack is given, or the units would lie both here and in their
                // new slot.
                SetSlot(self, c, r, EmptyStack(self));
                moved.push_back(stack);
                continue;
            }
            const double units = Game_GetOf(stack, v_amount).Real();
            if (Stackable(Game_GetOf(stack, v_item_asset)) || !(CValue(units) > CValue(1)))
                continue;
            // A slot with 4 units of an item that does not stack keeps 1, and a copy with 3 is
            // given later, one unit to a slot.
            Game_SetOf(stack, v_amount, 1);
            moved.push_back(CopyUnits(self, stack, units - 1));
        }
    for (const CValue& stack : moved)
        Inventory_Give(self, stack);
}

GAME_METHOD(obj_player, add_item) {
    VVObjectBase* self = call.self;
    const CValue stack = call.Arg(0);
    const CValue amount = Game_GetOf(stack, v_amount);
    // A negative amount means removal. An amount of 0 goes to Inventory_Add, which ignores it as
    // empty.
    if (amount < CValue(0))
        Remove(self, Game_GetOf(stack, v_item_asset), amount.Real());
    else
        Inventory_Add(self, stack);
    return CValue();
}

GAME_METHOD(obj_player, get_available_slot) {
    return AvailableSlot(call.self, call.Arg(0));
}

GAME_METHOD(obj_player, get_total_item) {
    const CValue item = call.Arg(0);
    double total = 0;
    // Starts at row 0 as Remove does, so the total covers the same slots that removal can draw
    // from.
    VisitSlots(0, [&](int32_t c, int32_t r) {
        const CValue slot = Slot(c, r);
        if (Game_GetOf(slot, v_item_asset) == item) total += Game_GetOf(slot, v_amount).Real();
        return false;
    });
    return total;
}

GAME_METHOD(obj_player, get_hotbar_item) {
    // Hands out the slot's own stack, not a copy: throw_item lowers the amount in the slot by
    // writing to this result.
    return Slot(Selected(call.self), HotbarRow(call.self));
}

GAME_METHOD(obj_player, set_hotbar_item) {
    SetSlot(call.self, Selected(call.self), HotbarRow(call.self), call.Arg(0));
    return CValue();
}

// The item's own record, or a plain material's record for an empty slot.
#define HELD_NOTHING                                                                               \
    lfc_Script____struct___38_AT_get_hotbar_item_data_AT_lfc_Object_obj_player_Create_0

// The fallback record's literal: the action from its argument, and mining level 0.
GAME_ENTRY_SCRIPT(HELD_NOTHING, "___struct___38") {
    Game_Set(call.self, v_item_action, call.Arg(0));
    Game_Set(call.self, v_mining_level, 0);
    return CValue();
}

GAME_METHOD(obj_player, get_hotbar_item_data) {
    VVObjectBase* self = call.self;
    const CValue item = Game_CallMethod(self, Game_Get(self, v_get_hotbar_item));
    CValue data = Game_Call(self, f_new_object);
    // The new struct is passed as self, so the constructor writes its fields there, with 10 as
    // item_action. The record is built even when the slot holds an item, whose table record then
    // replaces it.
    Game_Script(HELD_NOTHING, data.Raw()->pObj, 10);
    const CValue asset = Game_GetOf(item, v_item_asset);
    if (asset != CValue(kNoone)) data = Game_GetGlobal(v_item_data)[asset.Int()];
    return data;
}

GAME_METHOD(obj_player, remove_hotbar_item) {
    VVObjectBase* self = call.self;
    const CValue item = Slot(Selected(self), HotbarRow(self));
    Game_SetOf(item, v_amount, Game_GetOf(item, v_amount).Real() - call.Arg(0).Real());
    // Using up the last unit puts in a new empty stack, so no item_asset stays behind with 0
    // units. An already empty slot goes to -1 for one unit and is replaced too.
    if (!(Game_GetOf(item, v_amount) > CValue(0)))
        SetSlot(self, Selected(self), HotbarRow(self), EmptyStack(self));
    return CValue();
}

// Digit keys 1.. select a slot (the highest pressed wins); the wheel steps and wraps.
GAME_METHOD(obj_player, step_hotbar_input) {
    VVObjectBase* self = call.self;
    for (int32_t i = 0; i < Game_Get(self, v_inv_columns).Int(); ++i) {
        // For i = 2 the text is "3", whose character code 51 is the key checked, and slot 2 is
        // selected.
        const CValue key = Game_Call(self, f_ord, Game_Call(self, f_string, i + 1));
        if (Game_Call(self, f_keyboard_check_pressed, key).Bool())
            Game_Set(self, v_selected_hotbar_slot, i);
    }
    const int32_t last = Game_Get(self, v_inv_columns).Int() - 1;
    if (Game_Call(self, f_mouse_wheel_down).Bool()) {
        // With 9 columns the last slot is 8: a step down from 8 gives 9 and wraps to 0, and a step
        // up from 0 gives -1 and wraps to 8.
        Game_Set(self, v_selected_hotbar_slot, Selected(self) + 1);
        if (Selected(self) > last) Game_Set(self, v_selected_hotbar_slot, 0);
    }
    if (Game_Call(self, f_mouse_wheel_up).Bool()) {
        Game_Set(self, v_selected_hotbar_slot, Selected(self) - 1);
        if (Selected(self) < 0) Game_Set(self, v_selected_hotbar_slot, last);
    }
    return CValue();
}

// One unit leaves as a new stack; the last unit leaves as the slot's own stack. A stack without
// units is an empty slot: nothing is thrown.
GAME_METHOD(obj_player, throw_item) {
    VVObjectBase* self = call.self;
    const CValue item = Game_CallMethod(self, Game_Get(self, v_get_hotbar_item));
    const CValue asset = Game_GetOf(item, v_item_asset);
    if (Inventory_IsEmpty(item)) {
        if (asset != CValue(kNoone))
            Game_CallMethod(self, Game_Get(self, v_set_hotbar_item), EmptyStack(self));
        return CValue();
    }
    Game_Call(self, f_audio_play_sound, kThrowSound, 0, false,
              Game_GetGlobal(v_SFX_VOLUME).Real() * Game_GetGlobal(v_VOLUME).Real());
    CValue direction = Game_Call(self, f_point_direction, 0, 0, Game_Get(self, v_last_move_x),
                                 Game_Get(self, v_last_move_y));
    // With a controller the throw follows the last movement; otherwise the mouse direction
    // replaces it.
    if (!Game_Get(self, v_using_controller).Bool())
        direction = Game_CallMethod(self, Game_Get(self, v_get_mouse_direction));
    const CValue xMomentum = Game_Call(self, f_lengthdir_x, kThrowSpeed, direction);
    const CValue yMomentum = Game_Call(self, f_lengthdir_y, kThrowSpeed, direction);
    CValue dropped;
    if (Game_GetOf(item, v_amount) > CValue(1)) {
        Game_SetOf(item, v_amount, Game_GetOf(item, v_amount).Real() - 1);
        // The thrown unit is a new stack from scr_create_itemstack, so it carries the item's
        // default data and not a copy of this stack's data.
        dropped =
            Game_Script(lfc_Script_scr_spawn_item, self,
                        Game_Script(lfc_Script_scr_create_itemstack, self, asset, 1),
                        Game_Get(self, v_x), Game_Get(self, v_y), xMomentum, yMomentum, kThrowLift);
    } else {
        dropped = Game_Script(lfc_Script_scr_spawn_item, self, item, Game_Get(self, v_x),
                              Game_Get(self, v_y), xMomentum, yMomentum, kThrowLift);
        // The slot gets a different struct instead of a lowered amount, because lowering it would
        // change the very stack just handed to scr_spawn_item.
        Game_CallMethod(self, Game_Get(self, v_set_hotbar_item), EmptyStack(self));
    }
    // Thrown items are set to despawn and get a pickup delay here; units dropped through
    // Inventory_Give do not pass this step.
    Game_SetOf(DroppedItem_Despawning(dropped), v_pickup_delay, kPickupDelay);
    return CValue();
}
