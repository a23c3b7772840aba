// The player's use action and breaking blow as tables: for each held item and prepared tile,
// what the use did to the item, the tile and the player, and what the blow hit; and the lasso's
// throw and recall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

class PlayerUseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        E2EFolder folder;
        // Checked by the first test: a failure here would only skip the tests.
        s_run = new E2ERun(Probe_Run("player_use", folder.Path()));
        s_facts = new ProbeFacts(Probe_ReadFacts(E2E_GameLines(s_run->output)));
    }
    static void TearDownTestSuite() {
        delete s_facts;
        delete s_run;
    }

    void SetUp() override {
        ASSERT_TRUE((*s_facts)["no_world"].empty()) << "the world never loaded";
    }

    static std::string text(const std::string& name) {
        const std::vector<std::string>& values = (*s_facts)[name];
        return values.empty() ? "(none)" : values[0];
    }

    static E2ERun* s_run;
    static ProbeFacts* s_facts;
};

E2ERun* PlayerUseTest::s_run = nullptr;
ProbeFacts* PlayerUseTest::s_facts = nullptr;

TEST_F(PlayerUseTest, EachItemDoesItsOwnThingOnTheSelectedTile) {
    Probe_ExpectClean(*s_run, {"ERROR", "WARNING", "does not exist", "Unable to"});

    // held: units of the item left; object: the tile's object (-4 none, 9 chest, 24 crop,
    // 105 rock, whose activation does nothing);
    // boat: riding; dx: the player moved onto the tile's centre (64) or stayed (0); boats: boat
    // items held. The player's food is 12 before each use (20 in "eat_full").
    const struct {
        const char* name;
        const char *held, *object, *tilled, *floor, *boat, *food, *dx, *boats;
    } kUses[] = {
        // A floor is laid once, clears tilling, goes under an object, never on water.
        {"floor", "1", "-4", "0", "89", "0", "12", "0", "0"},
        {"floor_again", "2", "-4", "0", "89", "0", "12", "0", "0"},
        {"floor_under_rock", "1", "105", "0", "89", "0", "12", "0", "0"},
        {"floor_water", "2", "-4", "0", "-4", "0", "12", "0", "0"},
        // Placing clears tilling; not on a wall; on an object it activates that instead.
        {"place_tilled", "0", "9", "0", "-4", "0", "12", "0", "0"},
        {"place_wall", "1", "-4", "0", "-4", "0", "12", "0", "0"},
        {"place_on_rock", "2", "105", "0", "-4", "0", "12", "0", "0"},
        // Planting needs tilling and keeps it.
        {"plant_untilled", "3", "-4", "0", "-4", "0", "12", "0", "0"},
        {"plant_tilled", "2", "24", "1", "-4", "0", "12", "0", "0"},
        // The hoe untills any floor, tills grass (39, 38) without a placed floor, is kept.
        {"hoe_untill_sand", "1", "-4", "0", "-4", "0", "12", "0", "0"},
        {"hoe_floor", "1", "-4", "0", "89", "0", "12", "0", "0"},
        {"hoe_sand", "1", "-4", "0", "-4", "0", "12", "0", "0"},
        {"hoe_38", "1", "-4", "1", "-4", "0", "12", "0", "0"},
        // Bread gives 5 food up to 20, and is eaten also when full; an object takes the use.
        {"eat", "1", "-4", "0", "-4", "0", "17", "0", "0"},
        {"eat_full", "1", "-4", "0", "-4", "0", "20", "0", "0"},
        {"eat_on_rock", "2", "105", "0", "-4", "0", "12", "0", "0"},
        {"pole_land", "1", "-4", "0", "-4", "0", "12", "0", "0"},
        // The boat boards only from water, onto the water tile's centre.
        {"boat_land", "1", "-4", "0", "-4", "0", "12", "0", "1"},
        {"board", "0", "-4", "0", "-4", "1", "12", "64", "0"},
        // Leaving: onto land without a collideable object; with a full inventory the boat lies
        // beside the player.
        {"leave_full", "35", "-4", "0", "-4", "0", "12", "64", "0"},
        {"leave_onto_rock", "1", "105", "0", "-4", "1", "12", "0", "0"},
        {"leave_onto_crop", "1", "24", "0", "-4", "0", "12", "64", "1"},
    };
    for (const auto& u : kUses) {
        const std::string name = std::string("use_") + u.name;
        EXPECT_EQ(text(name + "_held"), u.held) << name;
        EXPECT_EQ(text(name + "_object"), u.object) << name;
        EXPECT_EQ(text(name + "_tilled"), u.tilled) << name;
        EXPECT_EQ(text(name + "_floor"), u.floor) << name;
        EXPECT_EQ(text(name + "_boat"), u.boat) << name;
        EXPECT_EQ(text(name + "_food"), u.food) << name;
        EXPECT_EQ(text(name + "_dx"), u.dx) << name;
        EXPECT_EQ(text(name + "_dy"), "0") << name;
        EXPECT_EQ(text(name + "_boats"), u.boats) << name;
        EXPECT_EQ(text(name + "_dropped"), std::string(u.name) == "leave_full" ? "'58:1;'" : "''")
            << name;
        EXPECT_EQ(text(name + "_state"), "'IN_MENU'") << name;
    }

    EXPECT_EQ(text("lasso_count"), "1");
    EXPECT_EQ(text("lasso_dir"), "0");
    EXPECT_EQ(text("lasso_held"), "1");
    EXPECT_EQ(text("lasso_recalled"), "0");
}

TEST_F(PlayerUseTest, TheBreakingBlowHitsTheObjectOrWithAPickaxeOfTheLevelTheWall) {
    // rock and wall: life left (rock 4, stone wall 3 before the blow, -4 when absent); xscale:
    // the player faces the tile, and faces right when the tile is its own.
    const struct {
        const char *name, *rock, *wall, *xscale;
    } kBreaks[] = {
        {"pickaxe_rock_over_wall", "3", "3", "1"}, // the object takes the blow, not the wall
        {"sword_rock", "4", "-4", "1"},            // below the rock's level
        {"pickaxe_wall", "-4", "2", "1"},
        {"hand_wall", "-4", "3", "1"}, // only mining tools hit walls
        {"sword_wall", "-4", "3", "1"},
        {"weak_pickaxe_wall", "-4", "3", "1"}, // a pickaxe below the wall's level
        {"pickaxe_wall_left", "-4", "2", "-1"},
        {"pickaxe_own_tile", "-4", "2", "1"},
    };
    for (const auto& b : kBreaks) {
        const std::string name = std::string("break_") + b.name;
        EXPECT_EQ(text(name + "_rock"), b.rock) << name;
        EXPECT_EQ(text(name + "_wall"), b.wall) << name;
        EXPECT_EQ(text(name + "_xscale"), b.xscale) << name;
        EXPECT_EQ(text(name + "_sprite"), "'BREAK'") << name;
        EXPECT_EQ(text(name + "_state"), "'IN_MENU'") << name;
    }
}

} // namespace
