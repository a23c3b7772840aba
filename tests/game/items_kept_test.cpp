// Items are never lost: the game played through the probe's "items_kept" and "items_kept_saved"
// scenarios (probe_items_kept.cpp). Full inventories leave crafted results,
// pick-ups, the boat and a held stack at the player's feet and never in the hidden row 0; dying
// closes the windows and gives the input back; broken stations drop their runs and dishes; runs,
// dishes and drilling come back with their chunk and with a saved slot; a loaded grid is one the
// game could have made.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

class ItemsKeptRun {
  public:
    // keys: the scenario presses keys of its own, which a played-back run would not take, so it
    // runs without playback; its stages wait for what they need, not for a number of frames.
    ItemsKeptRun(const char* scenario, bool keys) {
        E2EFolder folder;
        m_run = keys ? Probe_Run(scenario, folder.Path())
                     : Probe_RunOnFrames(scenario, folder.Path());
        m_facts = Probe_ReadFacts(E2E_GameLines(m_run.output));
    }

    // The first value printed under the name, texts without their quotes; "<none>" when the
    // scenario never printed it.
    std::string Fact(const std::string& name) const {
        const auto it = m_facts.find(name);
        if (it == m_facts.end() || it->second.empty()) return "<none>";
        std::string v = it->second[0];
        if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    double Number(const std::string& name) const {
        const std::string v = Fact(name);
        return v == "<none>" ? -1e9 : std::stod(v);
    }
    void ExpectFinished() const {
        Probe_ExpectClean(m_run, {"ERROR", "WARNING", "does not exist", "Unable to"});
        EXPECT_EQ(Fact("stuck"), "<none>");
        EXPECT_NE(Fact("stages"), "<none>") << m_run.output;
    }

  private:
    E2ERun m_run;
    ProbeFacts m_facts;
};

struct FactCase {
    const char* fact;
    const char* value;
};

void ExpectFacts(const ItemsKeptRun& run, std::initializer_list<FactCase> cases) {
    for (const FactCase& c : cases)
        EXPECT_EQ(run.Fact(c.fact), c.value) << c.fact;
}

class ItemsKeptTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { s_run = new ItemsKeptRun("items_kept", true); }
    static void TearDownTestSuite() { delete s_run; }
    static inline ItemsKeptRun* s_run = nullptr;
};

TEST_F(ItemsKeptTest, TheRunEndsCleanly) {
    s_run->ExpectFinished();
}

// The grids list the filled slots but for the fillers that make the inventories full.
TEST_F(ItemsKeptTest, ACraftedResultWithoutRoomDropsAtThePlayersFeet) {
    ExpectFacts(*s_run, {
                            {"player_craft_windows", "2"},
                            {"player_craft_grid", "0,4=88:3;"},
                            {"player_craft_row0", "0"},
                            {"player_craft_dropped", "62:1;"},
                            {"station_craft_grid", "0,4=88:2;"},
                            {"station_craft_dropped", "78:1;"},
                        });
}

TEST_F(ItemsKeptTest, APickUpWithoutRoomStaysOnTheGroundSilently) {
    ExpectFacts(*s_run, {
                            {"pickup_full_dropped", "88:4;"},
                            {"pickup_full_row0", "0"},
                            {"pickup_full_sound", "0"},
                            // One free slot takes the wood; three boats, one to a slot, leave
                            // two on the ground.
                            {"pickup_room_dropped", ""},
                            {"pickup_room_grid", "3,2=88:4;"},
                            {"pickup_boats_grid", "3,2=58:1;"},
                            {"pickup_boats_dropped", "58:2;"},
                            // The boat left with the inventory full lies beside the player.
                            {"boat_in_boat", "0"},
                            {"boat_dropped", "58:1;"},
                            {"boat_row0", "0"},
                        });
    EXPECT_EQ(s_run->Fact("pickup_full_texts"), s_run->Fact("pickup_texts_before"));
}

TEST_F(ItemsKeptTest, TheHeldStackGoesBackOrDropsWhenTheWindowsClose) {
    ExpectFacts(*s_run, {
                            {"hand_closed_hand", "empty"},
                            {"hand_closed_grid", "0,4=88:2;1,4=75:7;"},
                            {"hand_full_hand", "empty"},
                            {"hand_full_dropped", "75:4;"},
                        });
}

TEST_F(ItemsKeptTest, DyingWithAWindowOpenClosesItAndTheInputComesBack) {
    ExpectFacts(*s_run, {
                            {"death_state", "DYING"},
                            {"death_windows", "0"},
                            {"death_hand", "empty"},
                            {"death_grid", "0,4=88:3;"},
                            {"respawn_state", "IDLE"},
                            {"respawn_input_state", "IN_MENU"},
                            {"respawn_input_windows", "1"},
                        });
}

TEST_F(ItemsKeptTest, ABrokenStationDropsItsRunAndItsDish) {
    ExpectFacts(*s_run, {
                            {"break_dish_waits", "59"},
                            {"break_run_dropped", "59:1;61:1;71:1;"},
                            {"break_dish_dropped", "59:1;61:1;"},
                            {"break_smelting_dropped", "75:1;77:1;"},
                            {"break_grid", ""},
                            {"driller_playing", "1"},
                            {"driller_broken_playing", "0"},
                        });
}

class ItemsKeptSavedTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { s_run = new ItemsKeptRun("items_kept_saved", false); }
    static void TearDownTestSuite() { delete s_run; }
    static inline ItemsKeptRun* s_run = nullptr;
};

TEST_F(ItemsKeptSavedTest, TheRunEndsCleanly) {
    s_run->ExpectFinished();
}

TEST_F(ItemsKeptSavedTest, RunsDishesAndDrillingComeBackWithTheirChunk) {
    ExpectFacts(*s_run, {
                            {"unload_smelting_left_before", "200"},
                            {"unload_driller_exists", "0"},
                            {"unload_driller_playing", "0"},
                            {"back_dish", "69"},
                            {"back_driller", "DRILLING"},
                            {"back_driller_playing", "1"},
                            {"back_smelting_dropped", "75:1;"},
                        });
    // The run went on from where it was, not from its start or its end.
    EXPECT_GT(s_run->Number("back_smelting_left"), 0);
    EXPECT_LE(s_run->Number("back_smelting_left"), 200);
    EXPECT_GE(s_run->Number("back_driller_ticks"), s_run->Number("unload_driller_ticks_before"));
    EXPECT_GT(s_run->Number("unload_driller_ticks_before"), 0);
}

TEST_F(ItemsKeptSavedTest, ASaveWithAStackHeldKeepsItAndALoadBringsTheStationsBack) {
    ExpectFacts(*s_run, {
                            {"save_hand", "empty"},
                            {"save_grid", "0,4=75:2;1,4=88:9;"},
                            {"save_file_wood", "9"},
                            {"quit_driller_playing", "0"},
                            {"load_grid", "0,4=75:2;1,4=88:9;"},
                            {"load_dish", "69"},
                            {"load_smelting_running", "1"},
                            {"load_driller", "DRILLING"},
                            {"load_driller_playing", "1"},
                        });
}

// Row 0 held rock, torches, a pickaxe and a sword, slot 0,4 wood without units and slot 1,4
// three boats, with 2,4 free: the rock joins the rock, the torches take the emptied slot, a
// second boat the free one, and what has no room lies at the player's feet.
TEST_F(ItemsKeptSavedTest, ALoadedGridKeepsItsItemsInTheVisibleSlots) {
    ExpectFacts(*s_run, {
                            {"settle_grid", "0,4=78:4;1,4=58:1;2,4=58:1;3,4=75:7;"},
                            {"settle_row0", "0"},
                            {"settle_dropped", "58:1;84:1;85:1;"},
                        });
}

} // namespace
