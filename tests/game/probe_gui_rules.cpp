// Scenario "gui_rules": in MainMenu, with a player and a window manager made there, the
// windows' rules are run case by case through their methods and printed: the base window's
// layout, pointer tests, validity and searches; the manager's opening, closing and tabs; the
// slot operations; the creative window's stacks; the player's crafting recipe; the recipe
// windows' rows, pages and busy stations; a container's window. Then, over steps, the open delay
// after a close and the keyboard cursor's moves, and a few frames drawn with every layer of the
// windows.
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_gui.h"
#include "tests/game/probe_objects.h"

GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(id)
GAME_VAR(state)
GAME_VAR(in_hand)
GAME_VAR(inventory)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(data)
GAME_VAR(durability)
GAME_VAR(name)
GAME_VAR(open_guis)
GAME_VAR(selected_gui)
GAME_VAR(sel_x)
GAME_VAR(sel_y)
GAME_VAR(gui_open_delay)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(width)
GAME_VAR(height)
GAME_VAR(left)
GAME_VAR(right)
GAME_VAR(top)
GAME_VAR(bottom)
GAME_VAR(x_pos)
GAME_VAR(y_pos)
GAME_VAR(column)
GAME_VAR(row)
GAME_VAR(mouseover)
GAME_VAR(inv_dimensions)
GAME_VAR(valid_buttons)
GAME_VAR(inventory_object)
GAME_VAR(crafting_object)
GAME_VAR(recipes)
GAME_VAR(page)
GAME_VAR(cooking)
GAME_VAR(add_recipe)
GAME_VAR(gui_vars)
GAME_VAR(get_button_data)
GAME_VAR(get_buttons)
GAME_VAR(is_mouseover)
GAME_VAR(is_valid_button)
GAME_VAR(get_nearest_valid_button)
GAME_VAR(get_nearest_valid_button_in_direction)
GAME_VAR(get_nearest_valid_button_in_row)
GAME_VAR(button_clicked)
GAME_VAR(can_craft)
GAME_VAR(craft)
GAME_VAR(scroll_up)
GAME_VAR(scroll_down)
GAME_VAR(open_gui)
GAME_VAR(close_gui)
GAME_VAR(close_guis)
GAME_VAR(close_guis_except)
GAME_VAR(open_player_inventory)
GAME_VAR(open_crafting_gui)
GAME_VAR(open_creative_gui)
GAME_VAR(open_container_gui)
GAME_VAR(open_cooking_gui)
GAME_VAR(DEBUG)
GAME_VAR(open_player_crafting)
GAME_VAR(using_controller)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_create_depth)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(array_set)
GAME_FUNCTION(keyboard_key_press)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)
GAME_FUNCTION(surface_getpixel_ext)
GAME_FUNCTION(draw_clear_alpha)
GAME_FUNCTION(keyboard_key_release)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kNoone = -4;
constexpr int32_t kManager = 47;
constexpr int32_t kPlayer = 103;
constexpr int32_t kObjGui = 54;
constexpr int32_t kObjCooking = 43;
constexpr int32_t kObjCrafting = 44;
constexpr int32_t kObjCreative = 45;
constexpr int32_t kObjInventory = 46;
constexpr int32_t kObjPlayerCrafting = 49;
constexpr int32_t kObjPlayerInventory = 50;
constexpr int32_t kObjItemBase = 89;
constexpr int32_t kPickaxe = 84;
constexpr int32_t kDelaySteps = 8;

VVObjectBase* g_self = nullptr;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

template <class... A> CValue M(const CValue& target, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(g_self, target, method, args...);
}

CValue New(int32_t object) {
    return Game_Call(g_self, f_instance_create_layer, 0, 0, "Instances", object);
}

CValue Stack(int32_t item, double amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, g_self, item, amount);
}

std::string Text(const CValue& stack) {
    if (Game_GetOf(stack, v_item_asset) == CValue(kNoone)) return "empty";
    return std::to_string(Game_GetOf(stack, v_item_asset).Int()) + ":" +
           std::to_string(Game_GetOf(stack, v_amount).Int());
}

std::string Windows() {
    const CValue open = Game_GetOf(kManager, v_open_guis);
    std::string text;
    for (int32_t i = 0; i < open.Length(); ++i)
        text += (i ? "," : "") + std::to_string(Game_GetOf(open[i], v_object_index).Int());
    return text.empty() ? "none" : text;
}

std::string Selected() {
    const CValue selected = Game_GetOf(kManager, v_selected_gui);
    if (selected == CValue(kNoone)) return "none";
    return std::to_string(Game_GetOf(selected, v_object_index).Int()) + "@" +
           std::to_string(Game_GetOf(kManager, v_sel_x).Int()) + "," +
           std::to_string(Game_GetOf(kManager, v_sel_y).Int());
}

void PrintMenu(const std::string& key) {
    Print(key + "_windows", Windows());
    Print(key + "_selected", Selected());
    Print(key + "_state", Game_GetOf(kPlayer, v_state));
}

std::string Cell(const CValue& button) {
    if (button == CValue(kNoone)) return "none";
    return std::to_string(Game_GetOf(button, v_column).Int()) + "." +
           std::to_string(Game_GetOf(button, v_row).Int());
}

void SetSlot(int32_t column, int32_t row, const CValue& stack) {
    Game_Call(g_self, f_array_set, Game_GetOf(kPlayer, v_inventory)[column], row, stack);
}

CValue Slot(int32_t column, int32_t row) {
    return Game_GetOf(kPlayer, v_inventory)[column][row];
}

CValue Placed(const CValue& window) {
    Game_SetOf(window, v_center_x, 960);
    Game_SetOf(window, v_center_y, 540);
    M(window, v_gui_vars);
    return window;
}

// MainMenu has no world: the player is kept in its menu state, which makes no collision tests.
void KeepInMenu() {
    Game_SetOf(kPlayer, v_state, "IN_MENU");
}

void CloseAll() {
    M(kManager, v_close_guis, 0);
    KeepInMenu();
}

// The base window centred at (960, 540) with its default two columns of 4 and 2 rows.
void BaseWindow() {
    const CValue w = Placed(New(kObjGui));
    for (const NameRef* field : {&v_width, &v_height, &v_left, &v_right, &v_top, &v_bottom})
        Print(std::string("base_") + field->name, Game_GetOf(w, *field));
    for (const auto& [c, r] : {std::pair{0, 0}, {1, 1}, {1, 3}}) {
        const CValue b = M(w, v_get_button_data, c, r);
        std::string text;
        for (const NameRef* field : {&v_x_pos, &v_y_pos, &v_left, &v_right, &v_top, &v_bottom})
            text += (text.empty() ? "" : ",") + std::to_string(Game_GetOf(b, *field).Int());
        Print("base_cell_" + std::to_string(c) + "_" + std::to_string(r), text);
    }
    const CValue buttons = M(w, v_get_buttons);
    std::string order;
    for (int32_t i = 0; i < buttons.Length(); ++i)
        order += (i ? " " : "") + Cell(buttons[i]);
    Print("base_buttons", order);
    // The pointer on the edges of cell (0, 0), whose box is 912-944 by 428-460.
    for (const auto& [x, y] : {std::pair{944, 460}, {912, 428}, {945, 460}, {944, 461}}) {
        ProbeGui_PointAt(x, y);
        Print("over_" + std::to_string(x) + "_" + std::to_string(y),
              Game_GetOf(M(w, v_get_button_data, 0, 0), v_mouseover));
    }
    Print("over_undefined", M(w, v_is_mouseover, CValue(), 0, 2000, 2000));
    const CValue b = M(w, v_get_button_data, 0, 0);
    Print("nearest_still_same",
          M(w, v_get_nearest_valid_button, b, 0, 0).Raw()->pObj == b.Raw()->pObj);
    Print("valid_anywhere", M(w, v_is_valid_button, M(w, v_get_button_data, 5, 9)));
}

CValue Row(int32_t first, int32_t second = -1, int32_t third = -1) {
    CValue row = Game_Call(g_self, f_new_array);
    for (int32_t c : {first, second, third})
        if (c >= 0) Game_Call(g_self, f_array_set, row, row.Length(), c);
    return row;
}

// Validity and the searches over five columns whose rows hold the listed valid columns.
void Searches() {
    const CValue w = New(kObjGui);
    Game_SetOf(w, v_inv_dimensions, Game_Call(g_self, f_new_array, 4, 4, 4, 4, 4));
    Placed(w);
    Game_SetOf(w, v_valid_buttons, Game_Call(g_self, f_new_array, Row(1, 2, 3), Row(2)));
    for (const auto& [c, r] : {std::pair{2, 1}, {1, 1}, {0, 0}})
        Print("valid_" + std::to_string(c) + "_" + std::to_string(r),
              M(w, v_is_valid_button, M(w, v_get_button_data, c, r)));
    Print("direction_3_right", Cell(M(w, v_get_nearest_valid_button_in_direction, 3, 0, 1)));
    Print("direction_3_left", Cell(M(w, v_get_nearest_valid_button_in_direction, 3, 0, -1)));
    Print("direction_0_right", Cell(M(w, v_get_nearest_valid_button_in_direction, 0, 0, 1)));
    Print("row_from_left", Cell(M(w, v_get_nearest_valid_button_in_row, -1, 0)));
    Print("row_from_right", Cell(M(w, v_get_nearest_valid_button_in_row, 999, 0)));
    Print("row_other_than_1", Cell(M(w, v_get_nearest_valid_button_in_row, 1, 0)));
    Print("row_only_own", Cell(M(w, v_get_nearest_valid_button_in_row, 2, 1)));
}

// Opening, closing and the tabs, each from a closed menu.
void Manager() {
    Game_SetOf(kManager, v_gui_open_delay, 0);
    const CValue station = New(kObjGui);
    M(kManager, v_open_crafting_gui, station);
    PrintMenu("station");
    const CValue open = Game_GetOf(kManager, v_open_guis);
    Print("station_link", Game_GetOf(open[0], v_crafting_object) == station);
    M(kManager, v_close_gui, Game_GetOf(kManager, v_selected_gui));
    PrintMenu("close_selected");
    CloseAll();

    M(kManager, v_open_player_inventory);
    const CValue inventory = Game_GetOf(kManager, v_open_guis)[0];
    Placed(inventory);
    const CValue tab = M(inventory, v_get_button_data, 0, 0);
    M(inventory, v_button_clicked, tab, 0);
    PrintMenu("tab_open");
    M(inventory, v_button_clicked, tab, 0);
    PrintMenu("tab_closed");
    M(inventory, v_button_clicked, M(inventory, v_get_button_data, 1, 0), 0);
    PrintMenu("talents");
    const CValue trees = Game_GetOf(kManager, v_open_guis);
    Print("talents_third_selected", Game_GetOf(kManager, v_selected_gui) == trees[2]);
    Print("talents_delay", Game_GetOf(kManager, v_gui_open_delay));
    CloseAll();

    M(kManager, v_open_creative_gui);
    const CValue beside = Placed(Game_GetOf(kManager, v_open_guis)[1]);
    M(beside, v_button_clicked, M(beside, v_get_button_data, 0, 0), 0);
    PrintMenu("tab_beside_creative");
    CloseAll();

    const CValue a = New(kObjGui);
    const CValue b = New(kObjGui);
    const CValue w = New(kObjGui);
    for (const CValue& window : {a, b, w})
        M(kManager, v_open_gui, window);
    M(kManager, v_close_guis_except, w);
    PrintMenu("except");
    Print("except_kept", Game_GetOf(kManager, v_open_guis)[0] == w);

    // A held stack goes back into the inventory when the windows close; a refused window is not
    // left behind.
    Game_SetOf(kPlayer, v_in_hand, Stack(kPickaxe, 1));
    M(kManager, v_close_guis);
    PrintMenu("closed");
    KeepInMenu();
    Print("closed_delay", Game_GetOf(kManager, v_gui_open_delay));
    Print("closed_hand", Text(Game_GetOf(kPlayer, v_in_hand)));
    Print("closed_pickaxes", ProbeGui_CountGrid(kPickaxe));
    M(kManager, v_open_player_inventory);
    PrintMenu("refused");
    Print("refused_left", Game_Call(g_self, f_instance_number, kObjPlayerInventory));
    Game_SetOf(kPlayer, v_in_hand, Stack(kNoone, 0));
}

// One slot of the player's grid shown in an inventory window; the hand and the slot set up,
// the inputs given to the slot's button, the outcome printed as "hand|slot".
void Slots() {
    const CValue w = Placed(New(kObjInventory));
    Game_SetOf(w, v_inventory_object, kPlayer);
    Placed(w);
    const struct {
        const char* name;
        int32_t handItem;
        int32_t handAmount;
        int32_t slotItem;
        int32_t slotAmount;
        std::vector<int32_t> inputs;
    } cases[] = {
        {"split_5", kNoone, 0, 88, 5, {2}},
        {"split_2", kNoone, 0, 88, 2, {2}},
        {"split_1", kNoone, 0, 88, 1, {2}},
        {"lay_3", 88, 3, kNoone, 0, {2, 2, 2}},
        {"merge", 88, 70, 88, 40, {0}},
        {"confirm", 88, 1, 88, 1, {4}},
        {"swap", 88, 2, 75, 3, {0}},
        {"split_other", 88, 2, 75, 3, {2}},
        {"split_sword", 85, 1, 85, 1, {2}},
        {"pick_sword", 85, 1, 85, 1, {0}},
        {"held_buttons", 88, 4, 88, 5, {1, 3}},
        {"split_nothing", kNoone, 0, kNoone, 0, {2}},
        {"pick_nothing", kNoone, 0, kNoone, 0, {0}},
    };
    for (const auto& c : cases) {
        Game_SetOf(kPlayer, v_in_hand, Stack(c.handItem, c.handAmount));
        SetSlot(2, 1, Stack(c.slotItem, c.slotAmount));
        for (int32_t input : c.inputs)
            M(w, v_button_clicked, M(w, v_get_button_data, 2, 1), input);
        Print(std::string("slot_") + c.name,
              Text(Game_GetOf(kPlayer, v_in_hand)) + "|" + Text(Slot(2, 1)));
    }
    // A single held tool is laid down as itself, keeping its wear.
    const CValue tool = Stack(kPickaxe, 1);
    Game_SetOf(Game_GetOf(tool, v_data), v_durability, 37);
    Game_SetOf(kPlayer, v_in_hand, tool);
    SetSlot(2, 1, Stack(kNoone, 0));
    M(w, v_button_clicked, M(w, v_get_button_data, 2, 1), 2);
    Print("slot_tool_same", Slot(2, 1).Raw()->pObj == tool.Raw()->pObj);
    Print("slot_tool_hand", Text(Game_GetOf(kPlayer, v_in_hand)));
    SetSlot(2, 1, Stack(kNoone, 0));
}

void Creative() {
    const CValue w = New(kObjCreative);
    Print("creative_owner_self", Game_GetOf(w, v_inventory_object) == Game_GetOf(w, v_id));
    Print("creative_grid", ProbeGui_Grid(w));
}

void FillGrid(int32_t item) {
    for (int32_t c = 0; c < 7; ++c)
        for (int32_t r = 0; r < 5; ++r)
            SetSlot(c, r, Stack(item, item == kNoone ? 0 : 1));
}

// The player's recipe: what counts toward it, where it takes from and where the result goes.
void Crafting() {
    const CValue w = New(kObjPlayerCrafting);
    const CValue recipes = Game_GetOf(w, v_recipes);
    Print("craft_recipes", recipes.Length());
    Print("craft_name", Game_GetOf(recipes[0], v_name));
    Print("craft_self", Game_GetOf(w, v_crafting_object) == Game_GetOf(w, v_id));
    const struct {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> wood; // slots holding one wood each
        int32_t held;
    } cases[] = {
        {"one_wood", {{3, 1}}, 0},
        {"two_slots", {{3, 1}, {0, 4}}, 0},
        {"held_wood", {{3, 1}}, 5},
    };
    for (const auto& c : cases) {
        FillGrid(kNoone);
        for (const auto& [column, row] : c.wood)
            SetSlot(column, row, Stack(88, 1));
        Game_SetOf(kPlayer, v_in_hand, Stack(c.held ? 88 : kNoone, c.held));
        Print(std::string("can_") + c.name, M(w, v_can_craft, 0));
    }
    Game_SetOf(kPlayer, v_in_hand, Stack(kNoone, 0));
    Print("can_past_end", M(w, v_can_craft, 1));

    FillGrid(kNoone);
    SetSlot(3, 1, Stack(88, 2));
    SetSlot(0, 4, Stack(88, 1));
    SetSlot(5, 4, Stack(88, 1));
    M(w, v_craft, 0);
    Print("craft_hotbar_first", ProbeGui_Grid(kPlayer));

    FillGrid(75);
    SetSlot(2, 2, Stack(88, 2));
    M(w, v_craft, 0);
    Print("craft_full_freed", ProbeGui_Grid(kPlayer).find("2.2=62:1") != std::string::npos);

    FillGrid(75);
    SetSlot(2, 2, Stack(88, 3));
    M(w, v_craft, 0);
    Print("craft_full_dropped", std::to_string(int(ProbeGui_CountGrid(88))) + "," +
                                    std::to_string(int(ProbeGui_CountGrid(62))) + "," +
                                    std::to_string(int(ProbeGui_CountWorld(g_self, 62))));
    ProbeObjects_DestroyAll(g_self, kObjItemBase);
    FillGrid(kNoone);

    M(w, v_scroll_down);
    Print("craft_page_down", Game_GetOf(w, v_page));
    M(w, v_scroll_up);
    Print("craft_page_up", Game_GetOf(w, v_page));
}

std::string Box(const CValue& button) {
    if (button == CValue(kNoone)) return "none";
    std::string text;
    for (const NameRef* field : {&v_left, &v_right, &v_top, &v_bottom})
        text += (text.empty() ? "" : ",") + std::to_string(Game_GetOf(button, *field).Int());
    return text;
}

// A cooking window over a player crafting window's recipes (the first one and four more that
// turn a rock into a sword), clicked row by row and page by page; then a crafting window, which
// does not wait for a busy station.
void Recipes() {
    const CValue source = New(kObjPlayerCrafting);
    for (int32_t i = 0; i < 4; ++i)
        M(source, v_add_recipe, "Sword", Game_Call(g_self, f_new_array, Stack(75, 1)),
          Stack(85, 1));
    const CValue w = Placed(New(kObjCooking));
    Game_SetOf(w, v_crafting_object, source);
    Print("recipe_size", std::to_string(Game_GetOf(w, v_width).Int()) + "x" +
                             std::to_string(Game_GetOf(w, v_height).Int()));
    for (const auto& [c, r] : {std::pair{0, 0}, {0, 3}, {1, 0}, {1, 1}, {2, 0}})
        Print("recipe_box_" + std::to_string(c) + "_" + std::to_string(r),
              Box(M(w, v_get_button_data, c, r)));
    auto click = [&](const CValue& window, int32_t c, int32_t r, int32_t input) {
        M(window, v_button_clicked, M(window, v_get_button_data, c, r), input);
    };
    FillGrid(kNoone);
    SetSlot(0, 1, Stack(75, 3));
    SetSlot(1, 1, Stack(88, 2));
    Game_SetOf(source, v_cooking, "busy");
    click(w, 0, 0, 0);
    Print("recipe_busy", ProbeGui_Grid(kPlayer));
    Game_SetOf(source, v_cooking, kNoone);
    click(w, 0, 0, 2);
    Print("recipe_secondary", ProbeGui_Grid(kPlayer));
    click(w, 0, 0, 4);
    Print("recipe_confirm", ProbeGui_Grid(kPlayer));
    click(w, 1, 1, 0);
    Print("recipe_page_down", Game_GetOf(source, v_page));
    click(w, 0, 0, 0);
    Print("recipe_page_row_0", ProbeGui_Grid(kPlayer));
    click(w, 0, 1, 0);
    Print("recipe_past_end", ProbeGui_Grid(kPlayer));
    click(w, 1, 1, 0);
    Print("recipe_last_page", Game_GetOf(source, v_page));
    click(w, 1, 0, 0);
    Print("recipe_page_up", Game_GetOf(source, v_page));
    const CValue crafting = Placed(New(kObjCrafting));
    Game_SetOf(crafting, v_crafting_object, source);
    Game_SetOf(source, v_cooking, "busy");
    SetSlot(1, 1, Stack(88, 2));
    click(crafting, 0, 0, 0);
    Print("recipe_crafting_ignores_busy", ProbeGui_Grid(kPlayer));
    FillGrid(kNoone);
}

// A container's 3 x 3 grid beside the player inventory: its size and corner slots, and a stack
// carried from it into the player's grid.
void Container() {
    const CValue owner = New(kObjGui);
    Game_Script(lfc_Script_scr_init_inventory, Instance_FindById(owner.Int()), 3, 3);
    Game_Call(g_self, f_array_set, Game_GetOf(owner, v_inventory)[2], 2, Stack(75, 7));
    Game_SetOf(kManager, v_gui_open_delay, 0);
    M(kManager, v_open_container_gui, owner);
    PrintMenu("container");
    const CValue open = Game_GetOf(kManager, v_open_guis);
    const CValue w = Placed(open[0]);
    Print("container_size", std::to_string(Game_GetOf(w, v_width).Int()) + "x" +
                                std::to_string(Game_GetOf(w, v_height).Int()));
    for (const auto& [c, r] : {std::pair{0, 0}, {2, 2}}) {
        const CValue b = M(w, v_get_button_data, c, r);
        Print("container_centre_" + std::to_string(c) + "_" + std::to_string(r),
              std::to_string(Game_GetOf(b, v_x_pos).Int() - Game_GetOf(w, v_left).Int()) + "," +
                  std::to_string(Game_GetOf(b, v_y_pos).Int() - Game_GetOf(w, v_top).Int()));
    }
    const CValue inventory = Placed(open[1]);
    M(w, v_button_clicked, M(w, v_get_button_data, 2, 2), 0);
    M(inventory, v_button_clicked, M(inventory, v_get_button_data, 4, 3), 0);
    Print("container_after", ProbeGui_Grid(owner) + "|" + ProbeGui_Grid(kPlayer) + "|" +
                                 Text(Game_GetOf(kPlayer, v_in_hand)));
    CloseAll();
    FillGrid(kNoone);
}

int32_t g_step = -1;

void RulesRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu || g_step >= 0) return;
    g_self = self;
    Game_Call(self, f_instance_create_depth, 0, 0, 0, kPlayer);
    KeepInMenu();
    Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kManager);
    BaseWindow();
    Searches();
    Manager();
    CloseAll();
    Slots();
    Creative();
    Crafting();
    Recipes();
    Container();
    CloseAll();
    g_step = 0;
}

// Keyboard cases: the windows opened (base windows of the given column heights, or the real
// player inventory and crafting windows), the cursor placed, one arrow pressed for a step; the
// cursor printed as "window index in the list@column,row".
struct CMoveCase {
    const char* name;
    std::vector<std::vector<int32_t>> windows; // empty: [player crafting, player inventory]
    bool playerInventoryOnly;
    int32_t selected;
    int32_t column;
    int32_t row;
    int32_t key;
    bool keyboard;
};

constexpr int32_t kLeft = 37;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kDown = 40;
constexpr int32_t kAlt = 18;

const CMoveCase kMoveCases[] = {
    {"reveal", {{4, 2}}, false, 0, 0, 0, kRight, false},
    {"row_4_to_2", {{4, 2}}, false, 0, 0, 3, kRight, true},
    {"row_2_to_5", {{2, 5}}, false, 0, 0, 1, kRight, true},
    {"row_3_to_2", {{3, 2}}, false, 0, 0, 1, kRight, true},
    {"row_3_to_4", {{3, 4}}, false, 0, 0, 2, kRight, true},
    {"one_row_column", {{1, 4}}, false, 0, 0, 0, kRight, true},
    {"wrap_single", {{4, 2}}, false, 0, 1, 1, kRight, true},
    {"down_wrap", {{4, 2}}, false, 0, 0, 3, kDown, true},
    {"up_wrap", {{4, 2}}, false, 0, 0, 0, kUp, true},
    {"across_right", {{4, 2}, {4, 4, 4}}, false, 0, 1, 1, kRight, true},
    {"across_wrap_left", {{4, 2}, {4, 4, 4}}, false, 0, 0, 0, kLeft, true},
    {"across_wrap_right", {{4, 2}, {4, 4, 4}}, false, 1, 2, 0, kRight, true},
    {"scroll_to_inventory", {}, false, 0, 1, 1, kRight, true},
    {"tab_row_right_end", {}, true, 0, 2, 0, kRight, true},
    {"into_tab_row", {}, true, 0, 3, 1, kUp, true},
    {"inventory_left_wrap", {}, true, 0, 0, 2, kLeft, true},
    // A cursor left below the window's rows (as a mouse press over it leaves one); the attack
    // key, as the confirm key would also press MainMenu's own buttons.
    {"below_rows_attack", {}, true, 0, 5, 6, kAlt, true},
    {"below_rows_left", {}, true, 0, 5, 6, kLeft, true},
};

void SetUpMove(const CMoveCase& c) {
    CloseAll();
    Game_SetOf(kManager, v_gui_open_delay, 0);
    if (c.windows.empty()) {
        M(kManager, v_open_player_inventory);
        if (!c.playerInventoryOnly) M(kManager, v_open_player_crafting);
    }
    for (const std::vector<int32_t>& heights : c.windows) {
        const CValue w = New(kObjGui);
        CValue dimensions = Game_Call(g_self, f_new_array);
        for (int32_t h : heights)
            Game_Call(g_self, f_array_set, dimensions, dimensions.Length(), h);
        Game_SetOf(w, v_inv_dimensions, dimensions);
        M(kManager, v_open_gui, w);
    }
    const CValue open = Game_GetOf(kManager, v_open_guis);
    for (int32_t i = 0; i < open.Length(); ++i)
        Placed(open[i]);
    Game_SetOf(kManager, v_selected_gui, open[c.selected]);
    Game_SetOf(kManager, v_sel_x, c.column);
    Game_SetOf(kManager, v_sel_y, c.row);
    Game_SetOf(kManager, v_using_controller, c.keyboard);
    Game_Call(g_self, f_keyboard_key_press, c.key);
}

void PrintMove(const CMoveCase& c) {
    const CValue open = Game_GetOf(kManager, v_open_guis);
    int32_t index = -1;
    for (int32_t i = 0; i < open.Length(); ++i)
        if (open[i] == Game_GetOf(kManager, v_selected_gui)) index = i;
    Print(std::string("move_") + c.name,
          std::to_string(index) + "@" + std::to_string(Game_GetOf(kManager, v_sel_x).Int()) + "," +
              std::to_string(Game_GetOf(kManager, v_sel_y).Int()) +
              (Game_GetOf(kManager, v_using_controller).Bool() ? "" : " mouse"));
}

// A cooking window over the player's recipe beside the inventory, drawn for a few frames with
// the debug overlay, the keyboard cursor, a held stack and the pointer over a recipe row.
void DrawFrames(int32_t phase) {
    if (phase == 0) {
        CloseAll();
        Game_SetOf(kManager, v_gui_open_delay, 0);
        SetSlot(0, 1, Stack(88, 5));
        SetSlot(3, 4, Stack(kPickaxe, 1));
        const CValue source = New(kObjPlayerCrafting);
        M(kManager, v_open_cooking_gui, source);
        Game_SetOf(kManager, v_using_controller, true);
        Game_SetOf(kPlayer, v_in_hand, Stack(75, 3));
        Game_SetGlobal(v_DEBUG, true);
        ProbeGui_PointAt(594, 396);
    } else if (phase == 3) {
        Print("drawn_windows", Windows());
        Game_SetGlobal(v_DEBUG, false);
        Game_SetOf(kPlayer, v_in_hand, Stack(kNoone, 0));
        CloseAll();
        FillGrid(kNoone);
    }
}

// The manager's GUI draw captured into a surface of the layer's size: a case sets up the
// windows, the hand and the pointer, and after one frame prints whether anything was drawn at
// the pointer, on the inventory's frame and slot and outside the window
// ("capture_<case>": pointer,frame,slot,outside), and the colours just above and left of the
// hotbar's first cell and on its left edge, where the keyboard mode puts the held stack and
// the cursor frame ("capture_<case>_cell").
struct CCaptureCase {
    const char* name;
    bool inventory;
    bool keyboard;
};

const CCaptureCase kCaptureCases[] = {
    {"closed", false, false},
    {"mouse", true, false},
    {"keyboard", true, true},
};

constexpr int32_t kPointerX = 300;
constexpr int32_t kPointerY = 200;

CValue g_surface;
bool g_capturing = false;

void CaptureBefore(VVObjectBase* self) {
    if (!g_capturing) return;
    // The runner takes the window pointer in again each frame; the offscreen driver has none.
    ProbeGui_PointAt(kPointerX, kPointerY);
    if (!Game_Call(self, f_surface_exists, g_surface).Bool())
        g_surface = Game_Call(self, f_surface_create, 1920, 1080);
    Game_Call(self, f_surface_set_target, g_surface);
    Game_Call(self, f_draw_clear_alpha, 0, 0);
}

void CaptureAfter(VVObjectBase* self) {
    if (g_capturing) Game_Call(self, f_surface_reset_target);
}

const bool g_captureBefore = Probe_BeforeEvent("lfc_Object_obj_gui_manager_Draw_64", CaptureBefore);
const bool g_captureAfter = Probe_AfterEvent("lfc_Object_obj_gui_manager_Draw_64", CaptureAfter);

void SetUpCapture(const CCaptureCase& c) {
    CloseAll();
    Game_SetOf(kManager, v_gui_open_delay, 0);
    if (c.inventory) {
        M(kManager, v_open_player_inventory);
        Game_SetOf(kManager, v_sel_x, 0);
        Game_SetOf(kManager, v_sel_y, 4);
    }
    Game_SetOf(kManager, v_using_controller, c.keyboard);
    Game_SetOf(kPlayer, v_in_hand, Stack(75, 3));
    ProbeGui_PointAt(kPointerX, kPointerY);
    g_capturing = true;
}

int64_t Pixel(int32_t x, int32_t y) {
    return int64_t(Game_Call(g_self, f_surface_getpixel_ext, g_surface, x, y).Real());
}

int32_t Alpha(int32_t x, int32_t y) {
    return int32_t((Pixel(x, y) >> 24) & 0xFF);
}

// The player inventory alone: left 652, top 296; the hotbar's first cell box starts at
// (660, 704) and its slot is centred at (696, 740).
void ReadCapture(const CCaptureCase& c) {
    g_capturing = false;
    std::string drawn;
    for (const auto& [x, y] : {std::pair{kPointerX, kPointerY}, {644, 540}, {696, 740}, {600, 540}})
        drawn += (drawn.empty() ? "" : ",") + std::to_string(Alpha(x, y) > 0);
    Print(std::string("capture_") + c.name, drawn);
    Print(std::string("capture_") + c.name + "_cell",
          std::to_string(Pixel(650, 694)) + "," + std::to_string(Pixel(661, 740)));
    Game_SetOf(kPlayer, v_in_hand, Stack(kNoone, 0));
    CloseAll();
}

// After a plain close the manager refuses to open until the fifth step; then the keyboard
// cases take four steps each.
void RulesStep(VVObjectBase* self) {
    if (g_step < 0) return;
    g_self = self;
    if (g_step == 0) {
        Game_SetOf(kManager, v_gui_open_delay, 0);
        M(kManager, v_open_player_inventory);
        M(kManager, v_close_guis);
        KeepInMenu();
    } else if (g_step <= kDelaySteps && Windows() == "none") {
        M(kManager, v_open_player_inventory);
        if (Windows() != "none") Print("delay_opened_after", g_step);
    } else if (g_step > kDelaySteps) {
        const size_t index = size_t(g_step - kDelaySteps - 1) / 4;
        const int32_t phase = (g_step - kDelaySteps - 1) % 4;
        if (index < std::size(kMoveCases)) {
            const CMoveCase& c = kMoveCases[index];
            if (phase == 0) SetUpMove(c);
            if (phase == 1) Game_Call(self, f_keyboard_key_release, c.key);
            if (phase == 3) PrintMove(c);
        } else if (index == std::size(kMoveCases)) {
            DrawFrames(phase);
        } else if (const size_t drawn = index - std::size(kMoveCases) - 1;
                   drawn < std::size(kCaptureCases)) {
            if (phase == 0) SetUpCapture(kCaptureCases[drawn]);
            if (phase == 2) ReadCapture(kCaptureCases[drawn]);
        } else {
            Probe_End(self);
            return;
        }
    }
    ++g_step;
}

const bool g_registered = Probe_Register({"gui_rules", RulesRoom, RulesStep});

} // namespace
