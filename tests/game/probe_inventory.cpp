// Scenario "inventory": in MainMenu a bare obj_player gets a 7 by 5 grid and its inventory
// methods; each case starts from a fresh grid, lays stacks out, runs operations and prints the
// grid ("c.r=item:amount" for every filled slot in inventory order); throws (when dropped items
// exist) and stack draws follow. Then the hotbar input runs over steps: digit keys and the wheel
// posted in one step, step_hotbar_input in the next.
#include <functional>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/input/io_state.h"
#include "tests/game/game_probe.h"

// Drives one obj_player instance through its inventory methods and prints what each leaves behind.
// InventoryRoom creates the player, binds the methods and runs the reference, grid, throw and draw
// cases in one go. From then on InventoryStep feeds InputStep, which spreads the hotbar cases over
// steps and ends the probe. The helpers work through g_player, so they can be called only once
// InventoryRoom has set it. The cases share that player, so Fresh resets the grid and the selected
// slot between them.
GAME_VAR(inventory)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(data)
GAME_VAR(durability)
GAME_VAR(item_data)
GAME_VAR(max_stack_size)
GAME_VAR(item_action)
GAME_VAR(mining_level)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(using_controller)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(add_item)
GAME_VAR(get_available_slot)
GAME_VAR(get_hotbar_item)
GAME_VAR(get_hotbar_item_data)
GAME_VAR(get_total_item)
GAME_VAR(remove_hotbar_item)
GAME_VAR(set_hotbar_item)
GAME_VAR(step_hotbar_input)
GAME_VAR(throw_item)
GAME_VAR(state)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_create_depth)
GAME_FUNCTION(array_set)
GAME_FUNCTION(keyboard_key_press)
GAME_FUNCTION(keyboard_key_release)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(draw_get_font)
GAME_FUNCTION(draw_get_halign)
GAME_FUNCTION(draw_get_valign)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kNoone = -4;
constexpr int32_t kBoat = 58;
constexpr int32_t kRock = 75;
constexpr int32_t kPickaxe = 84;
constexpr int32_t kWood = 88;
constexpr int32_t kObjItem = 89;

// Null until InventoryRoom has created the player, so it also serves as the flag that setup has
// begun.
VVObjectBase* g_player = nullptr;

CValue Stack(int32_t item, double amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, g_player, item, amount);
}

// The column comes first, then the row: Slot(3, 1) is column 3 of row 1. Row 4 is the hotbar.
CValue Slot(int32_t c, int32_t r) {
    return Game_Get(g_player, v_inventory)[c][r];
}

// Replaces the slot's stack directly, without add_item, so a case can build layouts that adding
// alone might not give. The array_set works on the column's array, with the row as index.
void Put(int32_t c, int32_t r, const CValue& stack) {
    Game_Call(g_player, f_array_set, Game_Get(g_player, v_inventory)[c], r, stack);
}

// Looks the method up on the player at each call, so it must already be bound in InventoryRoom.
template <class... A> CValue Call(const NameRef& method, const A&... args) {
    return Game_CallMethod(g_player, Game_Get(g_player, method), args...);
}

void Add(int32_t item, double amount) {
    Call(v_add_item, Stack(item, amount));
}

// std::to_string gives six decimals, so 10 becomes "10.000000", then "10." and finally "10", while
// 2.5 ends as "2.5". The zero of 10 survives because the point stops the trimming.
std::string Number(double v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// The filled slots in inventory order, or "empty".
std::string Grid() {
    // Rows run from 4 down to 0 and columns from 0 to 6, so the hotbar comes first and row 0 last.
    std::string text;
    for (int32_t r = 4; r >= 0; --r)
        for (int32_t c = 0; c < 7; ++c) {
            const CValue s = Slot(c, r);
            if (Game_GetOf(s, v_item_asset) == CValue(kNoone)) {
                // An empty slot must hold both the item kNoone and the amount 0. One with a
                // leftover amount shows up in the output instead of passing as empty.
                if (Game_GetOf(s, v_amount) != CValue(0)) text += "bad-empty ";
                continue;
            }
            text += std::to_string(c) + "." + std::to_string(r) + "=" +
                    std::to_string(Game_GetOf(s, v_item_asset).Int()) + ":" +
                    Number(Game_GetOf(s, v_amount).Real()) + " ";
        }
    if (text.empty()) return "empty";
    text.pop_back();
    return text;
}

// A slot is either kNoone or an array of column and row, so column 4 of row 2 prints as "4.2".
std::string SlotText(const CValue& slot) {
    if (slot == CValue(kNoone)) return "noone";
    return std::to_string(slot[0].Int()) + "." + std::to_string(slot[1].Int());
}

// Builds a new grid of 7 columns and 5 rows and selects slot 0, so nothing from an earlier case
// carries over.
void Fresh() {
    Game_Script(lfc_Script_scr_init_inventory, g_player, 7, 5);
    Game_Set(g_player, v_selected_hotbar_slot, 0);
}

// 35 is 7 times 5, one pickaxe for each slot. This fills the grid only as long as pickaxes do not
// stack.
void FillWithPickaxes() {
    for (int32_t i = 0; i < 35; ++i)
        Add(kPickaxe, 1);
}

// The name ends two printed keys, grid_ and total_wood_, so it must be unique among the cases.
struct GridCase {
    const char* name;
    std::function<void()> run;
};

// The lambdas only run from RunGridCases, after Fresh, so building the list touches no player
// state.
const std::vector<GridCase>& GridCases() {
    static const std::vector<GridCase> cases = {
        {"merge_above_empty_hotbar",
         [] {
             // The hotbar is empty and the wood lies in row 1. A merge prints "3.1=88:8", while a
             // new stack would print "0.4=88:3 3.1=88:5".
             Put(3, 1, Stack(kWood, 5));
             Add(kWood, 3);
         }},
        {"new_stackable_leftmost_empty",
         [] {
             Put(0, 4, Stack(kRock, 1));
             Put(1, 4, Stack(kPickaxe, 1));
             Add(kWood, 2);
         }},
        {"tools_fill_upward",
         [] {
             for (int i = 0; i < 8; ++i)
                 Add(kPickaxe, 1);
         }},
        {"beyond_max_stack_size",
         [] {
             // The limit is read from the item's own record, so the case follows the data. The
             // adds come to twice the limit plus one, which shows what happens past a full stack.
             const double most =
                 Game_GetOf(Game_GetGlobal(v_item_data)[kWood], v_max_stack_size).Real();
             Add(kWood, most);
             Add(kWood, most);
             Add(kWood, 1);
         }},
        {"full_refuses_wood",
         [] {
             FillWithPickaxes();
             Add(kWood, 3);
         }},
        {"full_merges_held_wood",
         [] {
             FillWithPickaxes();
             // Swaps one pickaxe for wood, so no slot is empty and merging is the only way in: 2
             // and 3 would give "6.1=88:5".
             Put(6, 1, Stack(kWood, 2));
             Add(kWood, 3);
         }},
        {"hidden_row_refuses_wood",
         [] {
             FillWithPickaxes();
             // Same layout as the case before, but with the wood in row 0, so the two grids differ
             // only by how that row is treated.
             Put(6, 0, Stack(kWood, 2));
             Add(kWood, 3);
         }},
        {"boats_one_to_a_slot", [] { Add(kBoat, 3); }},
        {"zero_changes_nothing",
         [] {
             // Wood is held and rock is not, so a zero amount is tried both against an existing
             // stack and against none.
             Put(2, 2, Stack(kWood, 2));
             Add(kWood, 0);
             Add(kRock, 0);
         }},
        {"remove_across_slots",
         [] {
             // 12 wood less 5 leaves 7 whichever slot gives first. The grid shows the order:
             // hotbar first leaves "2.1=88:7", the other way leaves "0.4=88:2 2.1=88:5".
             Put(0, 4, Stack(kWood, 2));
             Put(2, 1, Stack(kWood, 10));
             Add(kWood, -5);
         }},
        {"remove_exact",
         [] {
             // The amount removed equals the whole hotbar stack. A slot drained to 0 that kept its
             // item would print as "1.4=88:0".
             Put(1, 4, Stack(kWood, 3));
             Put(1, 3, Stack(kWood, 4));
             Add(kWood, -3);
         }},
        {"remove_more_than_held",
         [] {
             // Only 5 wood is held against a removal of 10. The rock is there to show whether the
             // excess reaches other items.
             Put(0, 4, Stack(kWood, 2));
             Put(5, 0, Stack(kWood, 3));
             Put(3, 3, Stack(kRock, 4));
             Add(kWood, -10);
         }},
        {"remove_tool",
         [] {
             Add(kPickaxe, 1);
             Add(kPickaxe, 1);
             Add(kPickaxe, -1);
         }},
        {"remove_hotbar_units",
         [] {
             // The rock beside the selected slot shows whether the removal stays in that slot.
             Put(2, 4, Stack(kWood, 2));
             Put(3, 4, Stack(kRock, 1));
             Game_Set(g_player, v_selected_hotbar_slot, 2);
             Call(v_remove_hotbar_item, 1);
         }},
        {"remove_hotbar_last",
         [] {
             // Takes the only unit, so the grid should be read for whether the slot turns into a
             // proper empty one.
             Put(3, 4, Stack(kRock, 1));
             Game_Set(g_player, v_selected_hotbar_slot, 3);
             Call(v_remove_hotbar_item, 1);
         }},
        {"set_hotbar",
         [] {
             Game_Set(g_player, v_selected_hotbar_slot, 5);
             Call(v_set_hotbar_item, Stack(kRock, 9));
         }},
    };
    return cases;
}

void RunGridCases() {
    for (const GridCase& c : GridCases()) {
        Fresh();
        c.run();
        Probe_Print(std::string("grid_") + c.name, Grid());
        Probe_Print(std::string("total_wood_") + c.name, Call(v_get_total_item, kWood));
    }
}

void RunReferenceCases() {
    Probe_Print("wood_max_stack_size",
                Game_GetOf(Game_GetGlobal(v_item_data)[kWood], v_max_stack_size));
    Fresh();
    int32_t distinct = 0;
    // Compares object addresses, not contents. 35 distinct stacks mean that no two slots share
    // one, since a shared stack would make a change in one slot appear in another.
    std::vector<VVObjectBase*> seen;
    for (int32_t c = 0; c < 7; ++c)
        for (int32_t r = 0; r < 5; ++r) {
            VVObjectBase* s = Slot(c, r).Raw()->pObj;
            bool again = false;
            for (VVObjectBase* o : seen)
                again |= o == s;
            if (!again) ++distinct;
            seen.push_back(s);
        }
    Probe_Print("fresh_distinct_stacks", distinct);
    Game_Set(g_player, v_selected_hotbar_slot, 4);
    Probe_Print("hotbar_is_row_4", Call(v_get_hotbar_item).Raw()->pObj == Slot(4, 4).Raw()->pObj);

    // A stored stack stays the caller's: merges and removals reach it.
    Fresh();
    // The handle is kept to watch the stored object from outside: with sharing, its amount goes
    // from 4 to 6 after the merge and to 5 after the removal.
    const CValue mine = Stack(kWood, 4);
    Call(v_add_item, mine);
    Probe_Print("shared_stored", Slot(0, 4).Raw()->pObj == mine.Raw()->pObj);
    Add(kWood, 2);
    Probe_Print("shared_after_merge", Game_GetOf(mine, v_amount));
    Add(kWood, -1);
    Probe_Print("shared_after_removal", Game_GetOf(mine, v_amount));
    // This stack is merged into wood already held, so its own amount tells whether add_item
    // altered the caller's object; 3 means it did not.
    const CValue given = Stack(kWood, 3);
    Call(v_add_item, given);
    Probe_Print("merged_stack_unchanged", Game_GetOf(given, v_amount));

    // A full inventory keeps what it refuses with the caller; of boats, which take a slot each,
    // the caller keeps those without a slot.
    Fresh();
    FillWithPickaxes();
    const CValue refused = Stack(kWood, 3);
    Call(v_add_item, refused);
    Probe_Print("refused_amount", Game_GetOf(refused, v_amount));
    Probe_Print("slot_full", SlotText(Call(v_get_available_slot, kWood)));
    // Frees exactly one slot by writing the empty form, item kNoone with amount 0. Of three boats
    // one can then be placed, which leaves 2 with the caller.
    Put(3, 2, Stack(kNoone, 0));
    const CValue boats = Stack(kBoat, 3);
    Call(v_add_item, boats);
    Probe_Print("boats_kept_by_caller", Game_GetOf(boats, v_amount));
    Probe_Print("boat_placed", Game_GetOf(Slot(3, 2), v_item_asset));

    // Tools keep their own data.
    Fresh();
    Add(kPickaxe, 1);
    // Set before the second pickaxe is added. If both shared one data object, the second would
    // also read 5.
    Game_SetOf(Game_GetOf(Slot(0, 4), v_data), v_durability, 5);
    Add(kPickaxe, 1);
    Probe_Print("tool_durability_first", Game_GetOf(Game_GetOf(Slot(0, 4), v_data), v_durability));
    Probe_Print("tool_durability_second", Game_GetOf(Game_GetOf(Slot(1, 4), v_data), v_durability));

    Fresh();
    // Wood lies in two rows above the hotbar and a pickaxe in hotbar slot 0, so each query below
    // has a different situation to resolve.
    Put(4, 2, Stack(kWood, 1));
    Put(1, 0, Stack(kWood, 1));
    Put(0, 4, Stack(kPickaxe, 1));
    Probe_Print("slot_stackable_held", SlotText(Call(v_get_available_slot, kWood)));
    Probe_Print("slot_tool", SlotText(Call(v_get_available_slot, kPickaxe)));
    Probe_Print("slot_new_item", SlotText(Call(v_get_available_slot, kRock)));
    // Brings the wood to 1 + 1 + 7 = 9 over three slots, while rock stays at none.
    Put(5, 1, Stack(kWood, 7));
    Probe_Print("total_wood", Call(v_get_total_item, kWood));
    Probe_Print("total_rock", Call(v_get_total_item, kRock));

    // Slot 1 is empty in this layout and slot 0 holds the pickaxe, so both kinds of hotbar data
    // are read.
    Game_Set(g_player, v_selected_hotbar_slot, 1);
    const CValue empty = Call(v_get_hotbar_item_data);
    Probe_Print("empty_data_action", Game_GetOf(empty, v_item_action));
    Probe_Print("empty_data_mining", Game_GetOf(empty, v_mining_level));
    Game_Set(g_player, v_selected_hotbar_slot, 0);
    const CValue tool = Call(v_get_hotbar_item_data);
    // Tests identity with the global record, so a copy with equal fields would print as different.
    Probe_Print("tool_data_is_record",
                tool.Raw()->pObj == Game_GetGlobal(v_item_data)[kPickaxe].Raw()->pObj);
}

// Throwing: from a stack of 5, then the last unit of a tool.
void RunThrowCases() {
    Fresh();
    // Fixes the input mode and the last move, so the throws do not depend on what the player was
    // created with.
    Game_Set(g_player, v_using_controller, true);
    Game_Set(g_player, v_last_move_x, 1);
    Game_Set(g_player, v_last_move_y, 0);
    // A trial spawn decides whether the throw cases can run. When it returns undefined,
    // throw_available is the only throw line printed.
    const CValue probe =
        Game_Script(lfc_Script_scr_spawn_item, g_player, Stack(kWood, 1), 0, 0, 0, 0, 0);
    Probe_Print("throw_available", !probe.IsUndefined());
    if (probe.IsUndefined()) return;
    const CValue five = Stack(kWood, 5);
    Put(0, 4, five);
    Call(v_throw_item);
    Probe_Print("throw_five_left", Grid());
    // Goes into the same hotbar slot 0 that Fresh selected, replacing what the first throw left.
    // The handle is kept to read the stack's amount after the throw.
    const CValue tool = Stack(kPickaxe, 1);
    Game_SetOf(Game_GetOf(tool, v_data), v_durability, 3);
    Put(0, 4, tool);
    Call(v_throw_item);
    Probe_Print("throw_last_left", Grid());
    Probe_Print("throw_tool_stack_kept", Game_GetOf(tool, v_amount));
    // MainMenu has no world for the thrown items to fall in.
    Game_Call(g_player, f_instance_destroy, kObjItem);
}

// The text state a draw of each stack leaves, from font -1 and both alignments 2.
void RunDrawCases() {
    // The stacks are created as this array is built, which needs g_player.
    const struct {
        const char* name;
        CValue stack;
    } cases[] = {
        {"noone", CValue(kNoone)}, {"empty", Stack(kNoone, 0)},     {"wood", Stack(kWood, 1)},
        {"boat", Stack(kBoat, 1)}, {"pickaxe", Stack(kPickaxe, 1)},
    };
    for (const auto& c : cases) {
        // Set again for each case, so no state leaks from one draw to the next. A draw that leaves
        // the text state alone prints "-1,2,2".
        Game_Call(g_player, f_draw_set_font, -1);
        Game_Call(g_player, f_draw_set_halign, 2);
        Game_Call(g_player, f_draw_set_valign, 2);
        Game_Script(lfc_Script_scr_draw_itemstack, g_player, 10, 20, c.stack);
        const std::string state = Number(Game_Call(g_player, f_draw_get_font).Real()) + "," +
                                  Number(Game_Call(g_player, f_draw_get_halign).Real()) + "," +
                                  Number(Game_Call(g_player, f_draw_get_valign).Real());
        Probe_Print(std::string("draw_") + c.name, state);
    }
}

// The slot selected beforehand, the digit keys to press together, and whether the wheel turns down
// or up.
struct InputCase {
    int32_t start;
    std::vector<char> keys;
    bool down;
    bool up;
};

// Slots run from 0 to 6, so '7' is the last digit with a slot and '8' lies beyond. The wheel is
// tried at both ends, in the middle, in both directions at once and along with a key.
const std::vector<InputCase> kInputCases = {
    {0, {'3'}, false, false}, {2, {'7'}, false, false}, {0, {'2', '5'}, false, false},
    {0, {'8'}, false, false}, {6, {}, true, false},     {0, {}, false, true},
    {3, {}, true, false},     {3, {}, false, true},     {6, {}, true, true},
    {0, {}, true, true},      {1, {'4'}, true, false},
};

// Four steps a case: post the input; run and print; run again while held; release.
void InputStep(VVObjectBase* self) {
    // Counts over the whole run: step 6 is case 1, phase 2. The 11 cases take steps 0 to 43, and
    // the next call ends the probe.
    static int32_t step = 0;
    const size_t index = size_t(step / 4);
    const int32_t phase = step % 4;
    ++step;
    if (index >= kInputCases.size()) {
        Probe_End(self);
        return;
    }
    const InputCase& c = kInputCases[index];
    const std::string name = "input_" + std::to_string(index);
    bool handled = false;
    if (phase == 0) {
        Game_Set(g_player, v_selected_hotbar_slot, c.start);
        // The character codes of the digits are also their key codes, so '3' can be passed on as
        // 51.
        for (char k : c.keys)
            Game_Call(self, f_keyboard_key_press, int32_t(k));
        if (c.down) IO_OnMouseWheelDown(handled);
        if (c.up) IO_OnMouseWheelUp(handled);
    } else if (phase == 1 || phase == 2) {
        // The second run comes with the keys still down but no longer newly pressed, so comparing
        // _pressed with _held shows whether holding a key acts again.
        Call(v_step_hotbar_input);
        Probe_Print(name + (phase == 1 ? "_pressed" : "_held"),
                    Game_Get(g_player, v_selected_hotbar_slot));
    } else {
        // Keys must be up before the next case, or its press would not count as new. The wheel has
        // nothing to release.
        for (char k : c.keys)
            Game_Call(self, f_keyboard_key_release, int32_t(k));
    }
}

void InventoryRoom(VVObjectBase* self, int32_t room) {
    // Checking g_player keeps a second entry into MainMenu from creating another player and
    // repeating the cases.
    if (room != kRoomMainMenu || g_player) return;
    g_player =
        Instance_FindById(Game_Call(self, f_instance_create_depth, 0, 0, 0, kObjPlayer).Int());
    // MainMenu has no world: a player in its menu state makes no collision tests.
    Game_Set(g_player, v_state, "IN_MENU");
    // Pairs each variable with the function it gets. A method that a case calls through Call needs
    // an entry here.
    const struct {
        const NameRef* variable;
        ScriptFunction entry;
    } methods[] = {
        {&v_add_item, GAME_METHOD_SYMBOL(obj_player, add_item)},
        {&v_get_available_slot, GAME_METHOD_SYMBOL(obj_player, get_available_slot)},
        {&v_get_hotbar_item, GAME_METHOD_SYMBOL(obj_player, get_hotbar_item)},
        {&v_get_hotbar_item_data, GAME_METHOD_SYMBOL(obj_player, get_hotbar_item_data)},
        {&v_get_total_item, GAME_METHOD_SYMBOL(obj_player, get_total_item)},
        {&v_remove_hotbar_item, GAME_METHOD_SYMBOL(obj_player, remove_hotbar_item)},
        {&v_set_hotbar_item, GAME_METHOD_SYMBOL(obj_player, set_hotbar_item)},
        {&v_step_hotbar_input, GAME_METHOD_SYMBOL(obj_player, step_hotbar_input)},
        {&v_throw_item, GAME_METHOD_SYMBOL(obj_player, throw_item)},
    };
    for (const auto& m : methods)
        Game_BindMethod(g_player, *m.variable, m.entry);
    RunReferenceCases();
    RunGridCases();
    RunThrowCases();
    RunDrawCases();
    // Clears what the earlier cases left, so the input steps start with an empty grid.
    Fresh();
}

void InventoryStep(VVObjectBase* self) {
    // Until the room callback has made the player, steps pass without using up any input phase.
    if (g_player) InputStep(self);
}

// Initializing this constant is what registers the scenario, before any callback can run.
const bool g_registered = Probe_Register({"inventory", InventoryRoom, InventoryStep});

} // namespace
