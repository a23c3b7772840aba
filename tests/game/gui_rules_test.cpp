// The windows' rules case by case: the scenario runs each through the windows' own methods in
// MainMenu (a player and a manager made there) and prints the outcome.
#include <gtest/gtest.h>

#include <utility>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

class GuiRulesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        E2EFolder folder;
        // Checked by the first test: a failure here would only skip the tests.
        s_run = Probe_Run("gui_rules", folder.Path(), ProbePicture::Full);
        s_facts = Probe_ReadFacts(E2E_GameLines(s_run.output));
    }

    // The fact's first value, strings without their quotes.
    static std::string Fact(const std::string& name) {
        auto it = s_facts.find(name);
        if (it == s_facts.end() || it->second.empty()) return "(none)";
        std::string value = it->second[0];
        if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
        return value;
    }

    using Table = std::initializer_list<std::pair<const char*, const char*>>;
    static void Expect(Table table) {
        for (const auto& [name, value] : table)
            EXPECT_EQ(Fact(name), value) << name;
    }

    static E2ERun s_run;
    static ProbeFacts s_facts;
};

E2ERun GuiRulesTest::s_run;
ProbeFacts GuiRulesTest::s_facts;

TEST_F(GuiRulesTest, TheBaseWindowLaysOutTestsAndSearchesItsGrid) {
    Probe_ExpectClean(s_run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    Expect({
        // Centred at (960, 540): two columns of 64 and a fixed height of 256.
        {"base_width", "128"},
        {"base_height", "256"},
        {"base_left", "896"},
        {"base_right", "1024"},
        {"base_top", "412"},
        {"base_bottom", "668"},
        // x_pos, y_pos, left, right, top, bottom; a cell outside a short column still has one.
        {"base_cell_0_0", "928,444,912,944,428,460"},
        {"base_cell_1_1", "992,508,976,1008,492,524"},
        {"base_cell_1_3", "992,636,976,1008,620,652"},
        {"base_buttons", "0.0 0.1 0.2 0.3 1.0 1.1"},
        // Every edge of the box holds the pointer; one pixel out does not.
        {"over_944_460", "1"},
        {"over_912_428", "1"},
        {"over_945_460", "0"},
        {"over_944_461", "0"},
        {"over_undefined", "0"},
        {"nearest_still_same", "1"},
        {"valid_anywhere", "1"},
        // Rows valid at [1, 2, 3] and [2].
        {"valid_2_1", "1"},
        {"valid_1_1", "0"},
        {"valid_0_0", "0"},
        {"direction_3_right", "none"},
        {"direction_3_left", "2.0"},
        {"direction_0_right", "none"},
        {"row_from_left", "1.0"},
        {"row_from_right", "1.0"},
        {"row_other_than_1", "2.0"},
        {"row_only_own", "none"},
    });
}

TEST_F(GuiRulesTest, TheManagerOpensClosesAndFollowsTheTabs) {
    Expect({
        // A station's window opens with the player inventory beside it, which holds the cursor.
        {"station_windows", "44,50"},
        {"station_selected", "50@0,0"},
        {"station_state", "IN_MENU"},
        {"station_link", "1"},
        {"close_selected_windows", "44"},
        {"close_selected_selected", "none"},
        {"close_selected_state", "IN_MENU"},
        // The Crafting tab opens the player crafting window in front and takes the cursor there;
        // pressed again it closes it.
        {"tab_open_windows", "49,50"},
        {"tab_open_selected", "49@0,0"},
        {"tab_closed_windows", "50"},
        // Beside a creative window it does nothing.
        {"tab_beside_creative_windows", "45,50"},
        // Talents replaces every window with three talent trees, the last one selected.
        {"talents_windows", "53,53,53"},
        {"talents_third_selected", "1"},
        {"talents_state", "IN_MENU"},
        {"talents_delay", "0"},
        // A container's 3 x 3 window beside the player inventory: 264 pixels square, slot
        // centres 44 and 220 pixels in; a stack carried from it into the player's grid.
        {"container_windows", "46,50"},
        {"container_selected", "50@0,0"},
        {"container_size", "264x264"},
        {"container_centre_0_0", "44,44"},
        {"container_centre_2_2", "220,220"},
        {"container_after", "|4.3=75:7|empty"},
        {"except_windows", "54"},
        {"except_kept", "1"},
        // Closing puts the held stack back into the grid; the open delay then refuses a window
        // and leaves none.
        {"closed_windows", "none"},
        {"closed_state", "IDLE"},
        {"closed_delay", "5"},
        {"closed_hand", "empty"},
        {"closed_pickaxes", "1"},
        {"refused_windows", "none"},
        {"refused_left", "0"},
        // Opened again in the fifth step after the close.
        {"delay_opened_after", "5"},
    });
}

TEST_F(GuiRulesTest, SlotOperationsMoveSplitAndMergeStacks) {
    // "hand|slot" after the inputs (0 and 4 pick up, 2 splits or lays one, 1 and 3 are holds).
    Expect({
        {"slot_split_5", "88:2|88:3"},
        {"slot_split_2", "88:1|88:1"},
        {"slot_split_1", "empty|88:1"},
        {"slot_lay_3", "empty|88:3"},
        {"slot_merge", "empty|88:110"},
        {"slot_confirm", "empty|88:2"},
        {"slot_swap", "75:3|88:2"},
        {"slot_split_other", "88:2|75:3"},
        {"slot_split_sword", "85:1|85:1"},
        {"slot_pick_sword", "85:1|85:1"},
        {"slot_held_buttons", "88:4|88:5"},
        {"slot_split_nothing", "empty|empty"},
        {"slot_pick_nothing", "empty|empty"},
        {"slot_tool_same", "1"},
        {"slot_tool_hand", "empty"},
    });
}

TEST_F(GuiRulesTest, TheCreativeWindowHoldsEveryItemKindInObjectOrder) {
    EXPECT_EQ(Fact("creative_owner_self"), "1");
    // Kinds 58 to 88 fill the rows in order: 99 of each, one of the boat, the tools and the
    // sword; the slots after the 31st stay empty. Listed column by column, as printed.
    std::string expected;
    for (int32_t column = 0; column < 7; ++column)
        for (int32_t row = 0; row < 7; ++row) {
            const int32_t kind = 58 + row * 7 + column;
            if (kind > 88) continue;
            const bool single =
                kind == 58 || kind == 65 || kind == 73 || kind == 84 || kind == 85 || kind == 86;
            expected += (expected.empty() ? "" : " ") + std::to_string(column) + "." +
                        std::to_string(row) + "=" + std::to_string(kind) + (single ? ":1" : ":99");
        }
    EXPECT_EQ(Fact("creative_grid"), expected);
}

TEST_F(GuiRulesTest, ThePlayersRecipeCountsTheGridOnlyAndTakesFromTheHotbarFirst) {
    Expect({
        {"craft_recipes", "1"},
        {"craft_name", "Crafting Bench"},
        {"craft_self", "1"},
        {"can_one_wood", "0"},
        {"can_two_slots", "1"},
        {"can_held_wood", "0"},
        {"can_past_end", "0"},
        // Wood 1 at (0, 4) and (5, 4) goes first; the station lands in the slot freed first.
        {"craft_hotbar_first", "0.4=62:1 3.1=88:2"},
        {"craft_full_freed", "1"},
        // A full grid with no slot freed: the wood is taken and the result drops at the
        // player's feet.
        {"craft_full_dropped", "1,0,1"},
        {"craft_page_down", "0"},
        {"craft_page_up", "0"},
    });
}

TEST_F(GuiRulesTest, RecipeWindowsCraftByRowAndPageAndWaitForABusyStation) {
    Expect({
        // Centred at (960, 540), sized by the crafting background; boxes are left, right,
        // top, bottom.
        {"recipe_size", "376x392"},
        {"recipe_box_0_0", "780,1048,352,440"},
        {"recipe_box_0_3", "780,1048,640,728"},
        {"recipe_box_1_0", "1048,1140,352,536"},
        {"recipe_box_1_1", "1048,1140,544,728"},
        {"recipe_box_2_0", "none"},
        // Rock 3 and wood 2: a busy cooking station refuses, the secondary input does nothing,
        // the confirm key crafts the first recipe.
        {"recipe_busy", "0.1=75:3 1.1=88:2"},
        {"recipe_secondary", "0.1=75:3 1.1=88:2"},
        {"recipe_confirm", "0.1=75:3 0.4=62:1"},
        // The second page's first row is the fifth recipe (a rock into a sword); its second row
        // is past the end; the page stops at the last one and goes back.
        {"recipe_page_down", "1"},
        {"recipe_page_row_0", "0.1=75:2 0.4=62:1 1.4=85:1"},
        {"recipe_past_end", "0.1=75:2 0.4=62:1 1.4=85:1"},
        {"recipe_last_page", "1"},
        {"recipe_page_up", "0"},
        {"recipe_crafting_ignores_busy", "0.1=75:2 0.4=62:2 1.4=85:1"},
    });
}

TEST_F(GuiRulesTest, ArrowsMoveTheCursorKeepingTheRowsProportion) {
    // "window index@column,row" after one arrow press.
    Expect({
        // After mouse use the first arrow only shows the cursor.
        {"move_reveal", "0@0,0"},
        // Across columns of other heights the row keeps its proportion, ties to even.
        {"move_row_4_to_2", "0@1,1"},
        {"move_row_2_to_5", "0@1,4"},
        {"move_row_3_to_2", "0@1,0"},
        {"move_row_3_to_4", "0@1,3"},
        {"move_one_row_column", "0@1,0"},
        // One window: sideways and up and down wrap inside it.
        {"move_wrap_single", "0@0,3"},
        {"move_down_wrap", "0@0,0"},
        {"move_up_wrap", "0@0,3"},
        // Two windows: the cursor passes from one to the next and wraps around the list.
        {"move_across_right", "1@0,3"},
        {"move_across_wrap_left", "1@2,0"},
        {"move_across_wrap_right", "0@0,0"},
        // From the crafting window's scroll-down button into the inventory's hotbar.
        {"move_scroll_to_inventory", "1@0,4"},
        // The tab row's blank cells are skipped.
        {"move_tab_row_right_end", "0@0,0"},
        {"move_into_tab_row", "0@0,0"},
        {"move_inventory_left_wrap", "0@6,2"},
        // Below the window's rows the attack key clicks nothing, and a sideways move finds
        // the row's first valid cell.
        {"move_below_rows_attack", "0@5,6"},
        {"move_below_rows_left", "0@0,0"},
        // Frames drawn with a recipe window, the debug overlay, the cursor and a held stack.
        {"drawn_windows", "43,50"},
    });
}

TEST_F(GuiRulesTest, TheHeldStackFollowsThePointerOrTheKeyboardCursor) {
    // Drawn or not at the pointer, on the inventory's frame and hotbar slot, outside the window.
    Expect({
        // No window: the held stack is not drawn and nothing else is.
        {"capture_closed", "0,0,0,0"},
        {"capture_mouse", "1,1,1,0"},
        // In keyboard mode the stack leaves the pointer for the cursor cell's corner.
        {"capture_keyboard", "0,1,1,0"},
    });
    // Just outside the cell's corner (the stack) and on its left edge (the cursor frame) the
    // keyboard mode changes the colours.
    const std::string mouse = Fact("capture_mouse_cell");
    const std::string keyboard = Fact("capture_keyboard_cell");
    ASSERT_NE(mouse.find(','), std::string::npos);
    EXPECT_NE(mouse.substr(0, mouse.find(',')), keyboard.substr(0, keyboard.find(',')));
    EXPECT_NE(mouse.substr(mouse.find(',')), keyboard.substr(keyboard.find(',')));
}

} // namespace
