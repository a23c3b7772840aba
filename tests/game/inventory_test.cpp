// The player's inventory methods run in the game through the probe on a bare player: stacking,
// a full grid, removal across slots, counting, shared stacks, the hotbar's item and data, and
// the hotbar selection by digit keys and the wheel over steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

class InventoryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        E2EFolder folder;
        const E2ERun run = Probe_Run("inventory", folder.Path());
        s_output = new std::string(run.output);
        s_exitCode = run.exitCode;
        s_facts = new ProbeFacts(Probe_ReadFacts(E2E_GameLines(run.output)));
    }
    static void TearDownTestSuite() {
        delete s_facts;
        delete s_output;
    }

    // The first value printed under the name, texts without their quotes.
    static std::string Fact(const std::string& name) {
        auto it = s_facts->find(name);
        if (it == s_facts->end() || it->second.empty()) return "<none>";
        std::string v = it->second[0];
        if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
        return v;
    }

    static inline ProbeFacts* s_facts = nullptr;
    static inline std::string* s_output = nullptr;
    static inline int s_exitCode = -1;
};

// Every visible slot of a grid (rows 4 to 1; row 0 lies hidden under the inventory window's tabs)
// filled with one pickaxe each, but for the given text at one slot.
std::string Pickaxes(const std::string& at, const std::string& instead) {
    std::string text;
    for (int r = 4; r >= 1; --r)
        for (int c = 0; c < 7; ++c) {
            const std::string slot = std::to_string(c) + "." + std::to_string(r);
            text += slot + "=" + (slot == at ? instead : "84:1") + " ";
        }
    text.pop_back();
    return text;
}

TEST_F(InventoryTest, TheRunEndsCleanly) {
    EXPECT_EQ(s_exitCode, 0) << *s_output;
    for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to"})
        EXPECT_EQ(s_output->find(bad), std::string::npos) << bad << " in:\n" << *s_output;
}

// Each case starts from an empty 7 by 5 grid; the grid lists filled slots from the hotbar up.
// Nothing is ever added to row 0, and an item that does not stack takes a slot per unit.
TEST_F(InventoryTest, AddingAndRemovingLeaveTheGrid) {
    const int most = std::stoi(Fact("wood_max_stack_size"));
    const struct {
        const char* name;
        std::string grid;
        int wood;
    } cases[] = {
        {"merge_above_empty_hotbar", "3.1=88:8", 8},
        {"new_stackable_leftmost_empty", "0.4=75:1 1.4=84:1 2.4=88:2", 2},
        {"tools_fill_upward",
         "0.4=84:1 1.4=84:1 2.4=84:1 3.4=84:1 4.4=84:1 5.4=84:1 6.4=84:1 0.3=84:1", 0},
        {"beyond_max_stack_size", "0.4=88:" + std::to_string(2 * most + 1), 2 * most + 1},
        {"full_refuses_wood", Pickaxes("", ""), 0},
        {"full_merges_held_wood", Pickaxes("6.1", "88:5"), 5},
        // Wood in the hidden row takes nothing more: the visible slots are full.
        {"hidden_row_refuses_wood", Pickaxes("", "") + " 6.0=88:2", 2},
        {"boats_one_to_a_slot", "0.4=58:1 1.4=58:1 2.4=58:1", 0},
        {"zero_changes_nothing", "2.2=88:2", 2},
        {"remove_across_slots", "2.1=88:7", 7},
        {"remove_exact", "1.3=88:4", 4},
        {"remove_more_than_held", "3.3=75:4", 0},
        {"remove_tool", "1.4=84:1", 0},
        {"remove_hotbar_units", "2.4=88:1 3.4=75:1", 1},
        {"remove_hotbar_last", "empty", 0},
        {"set_hotbar", "5.4=75:9", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fact(std::string("grid_") + c.name), c.grid) << c.name;
        EXPECT_EQ(Fact(std::string("total_wood_") + c.name), std::to_string(c.wood)) << c.name;
    }
}

TEST_F(InventoryTest, StacksAreSharedAndKeptAsTheRulesSay) {
    const struct {
        const char* fact;
        const char* value;
    } cases[] = {
        {"fresh_distinct_stacks", "35"},
        {"hotbar_is_row_4", "1"},
        {"shared_stored", "1"},
        {"shared_after_merge", "6"},
        {"shared_after_removal", "5"},
        {"merged_stack_unchanged", "3"},
        {"refused_amount", "3"},
        {"slot_full", "noone"},
        {"boats_kept_by_caller", "2"},
        {"boat_placed", "58"},
        {"tool_durability_first", "5"},
        {"tool_durability_second", "100"}, // a new tool's own, not the first one's
        {"slot_stackable_held", "4.2"},
        {"slot_tool", "1.4"},
        {"slot_new_item", "1.4"},
        {"total_wood", "9"},
        {"total_rock", "0"},
        {"empty_data_action", "10"},
        {"empty_data_mining", "0"},
        {"tool_data_is_record", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fact(c.fact), c.value) << c.fact;
}

TEST_F(InventoryTest, ThrowingTakesOneUnitOrTheLastStack) {
    ASSERT_EQ(Fact("throw_available"), "1") << "the game has no dropped items";
    EXPECT_EQ(Fact("throw_five_left"), "0.4=88:4");
    EXPECT_EQ(Fact("throw_last_left"), "empty");
    EXPECT_EQ(Fact("throw_tool_stack_kept"), "1");
}

// Font 3, centred and at the top for a count or a durability; nothing for the rest.
TEST_F(InventoryTest, DrawingAStackSetsTheTextStateOnlyForANumber) {
    EXPECT_EQ(Fact("draw_noone"), "-1,2,2");
    EXPECT_EQ(Fact("draw_empty"), "-1,2,2");
    EXPECT_EQ(Fact("draw_wood"), "3,1,0");
    EXPECT_EQ(Fact("draw_boat"), "-1,2,2");
    EXPECT_EQ(Fact("draw_pickaxe"), "3,1,0");
}

// Input posted in one step, step_hotbar_input in the next and once more while keys are held.
TEST_F(InventoryTest, DigitKeysAndTheWheelSelectTheSlot) {
    const int expected[] = {2, 6, 4, 0, 0, 6, 4, 2, 6, 0, 4};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const std::string name = "input_" + std::to_string(i);
        EXPECT_EQ(Fact(name + "_pressed"), std::to_string(expected[i])) << name;
        EXPECT_EQ(Fact(name + "_held"), std::to_string(expected[i])) << name;
    }
}

} // namespace
