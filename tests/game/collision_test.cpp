// The collision scripts and the collider and trigger objects, run in the game through the probe
// on instances its scenarios create, in MainMenu and on the tiles of a world room.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

using Facts = std::map<std::string, std::vector<std::string>>;

class CollisionTest : public ::testing::Test {
  protected:
    // Runs the scenario, once for all the tests of the process that ask for it; the run must end
    // cleanly without script errors.
    void Run(const char* probe) {
        static std::map<std::string, E2ERun> runs;
        const auto [it, first] = runs.try_emplace(probe);
        if (first) it->second = Probe_Run(probe, m_folder.Path());
        const E2ERun& run = it->second;
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
        for (const std::string& line : E2E_GameLines(run.output)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                m_facts[line.substr(0, space)].push_back(line.substr(space + 1));
        }
    }

    const std::vector<std::string>& All(const std::string& name) { return m_facts[name]; }

    double Number(const std::string& name, size_t i = 0) {
        const std::vector<std::string>& values = All(name);
        if (i >= values.size()) {
            ADD_FAILURE() << "the game printed no " << name << " [" << i << "]";
            return NAN;
        }
        return std::stod(values[i]);
    }

    // The position printed as NAME_x, NAME_y is (x, y) moved 3 pixels away from (fromX, fromY).
    void ExpectPushed(const std::string& name, double x, double y, double fromX, double fromY) {
        const double length = std::hypot(x - fromX, y - fromY);
        EXPECT_NEAR(Number(name + "_x"), x + 3 * (x - fromX) / length, 1e-4) << name;
        EXPECT_NEAR(Number(name + "_y"), y + 3 * (y - fromY) / length, 1e-4) << name;
    }

    E2EFolder m_folder;
    Facts m_facts;
};

TEST_F(CollisionTest, BlockingTheMoveTestAndTheLineOfSightFollowTheirRules) {
    Run("collision");
    // noone, noone, itself, a collider, one not collideable, an item against the player, an
    // item against a collider, the item base itself against the player, the player.
    const std::vector<double> collideable = {0, 0, 0, 1, 0, 0, 1, 1, 1};
    ASSERT_EQ(All("collideable").size(), collideable.size());
    for (size_t i = 0; i < collideable.size(); ++i)
        EXPECT_EQ(Number("collideable", i), collideable[i]) << i;
    // Rows: no tile, land, water, a wall on land, a wall on water; columns: no instance, another
    // instance, the player on foot, the player in the boat.
    const std::vector<std::string> tiles = {"'0000'", "'0001'", "'0110'", "'0111'", "'0111'"};
    EXPECT_EQ(All("tile_collideable"), tiles);
    // No move (also within the comparison tolerance) and a destroyed instance: never blocked,
    // without asking the tiles (MainMenu has no world).
    for (const char* name : {"xy_zero", "xy_tiny", "xy_gone"})
        EXPECT_EQ(Number(name), 0) << name;
    const std::map<std::string, double> rays = {
        {"ray_own_position", 1}, {"ray_clear", 1},       {"ray_unseen", 0},
        {"ray_blocked", 2},      {"ray_see_through", 1}, {"ray_between", 2},
    };
    for (const auto& [name, expected] : rays)
        EXPECT_EQ(Number(name), expected) << name;
}

TEST_F(CollisionTest, AnOverlappingInstanceIsPushedAwayFromTheFirstBlockerOnly) {
    Run("collision");
    EXPECT_EQ(Number("overlap_alone"), 0);
    EXPECT_EQ(Number("overlap_alone_x"), 0);
    EXPECT_EQ(Number("overlap_alone_y"), 2000);
    EXPECT_EQ(Number("overlap_one"), 1);
    ExpectPushed("overlap_one", 500, 2000, 530, 2020);
    // The nearer overlapping instance is not collideable: the push ignores it.
    EXPECT_EQ(Number("overlap_past"), 1);
    ExpectPushed("overlap_past", 1000, 2000, 970, 1970);
    EXPECT_EQ(Number("overlap_both"), 1);
    ExpectPushed("overlap_both", 1500, 2000, Number("overlap_both_first_x"),
                 Number("overlap_both_first_y"));
    // A collideable instance outside the collision family is not looked at.
    EXPECT_EQ(Number("overlap_outside"), 0);
    EXPECT_EQ(Number("overlap_outside_x"), 2000);
    EXPECT_EQ(Number("overlap_outside_y"), 2000);
}

TEST_F(CollisionTest, TheTriggerCallsItsHookOncePerEntryAndBothFollowDebug) {
    Run("collision");
    EXPECT_EQ(Number("collide_default_undefined"), 1);
    for (const char* object : {"collider", "trigger"}) {
        EXPECT_EQ(Number(std::string(object) + "_visible_debug_off"), 0) << object;
        EXPECT_EQ(Number(std::string(object) + "_visible_debug_on"), 1) << object;
    }
    // Entering, staying, one step away and back, a second instance joining, the first leaving:
    // only the trigger that looks for colliders calls, never one that looks for its own kind
    // nor one that keeps the default.
    const std::vector<std::string> calls = {"'trigger:first'", "'trigger:first'",
                                            "'trigger:second'"};
    EXPECT_EQ(All("collide_call"), calls);
    EXPECT_EQ(Number("collide_calls"), 3);
}

TEST_F(CollisionTest, TilesBlockByKindAtTheFourProbesAndStuckInstancesLeapFree) {
    Run("collision_tiles");
    ASSERT_TRUE(All("no_world").empty()) << "the world never loaded";
    // The player on foot, the player in the boat and another instance (whose own in_boat is
    // true), standing on one tile: land, water, a wall on water, a wall.
    const std::map<std::string, double> standing = {
        {"land_walker", 0},  {"land_sailor", 1},  {"land_other", 0},        {"water_walker", 1},
        {"water_sailor", 0}, {"water_other", 1},  {"wall_water_sailor", 1}, {"wall_walker", 1},
        {"wall_other", 1},   {"wall_xy_zero", 0},
    };
    for (const auto& [name, expected] : standing)
        EXPECT_EQ(Number(name), expected) << name;
    // A wall beside: met when the move reaches it, to the hundredth of a pixel; a wall on the
    // diagonal, under the box's corner only, and points beyond the world's edge never block.
    const std::map<std::string, double> moving = {
        {"right_short", 0}, {"right_reach", 1}, {"right_xy_short", 0}, {"right_xy_reach", 1},
        {"corner", 0},      {"corner_xy", 0},   {"off_world", 0},      {"object_xy_1", 0},
        {"object_xy_5", 1}, {"push_skip", 0},
    };
    for (const auto& [name, expected] : moving)
        EXPECT_EQ(Number(name), expected) << name;
    // Stuck by its left probe: the first spot of the first ring, 10 pixels up and to the left,
    // wins over the free spot to the right; the camera follows once the screen is 0.9 dark.
    const double diagonal = 10 * std::sqrt(0.5);
    for (const char* fade : {"5", "9", "10"}) {
        const std::string name = std::string("push_") + fade;
        EXPECT_EQ(Number(name), 0) << name;
        EXPECT_NEAR(Number(name + "_x"), 8 - diagonal, 1e-3) << name;
        EXPECT_NEAR(Number(name + "_y"), 3 - diagonal, 1e-3) << name;
        EXPECT_EQ(Number(name + "_center"), std::string(fade) == "5" ? 0 : 1) << name;
    }
    EXPECT_EQ(Number("push_skip_x"), 8);
}

} // namespace
