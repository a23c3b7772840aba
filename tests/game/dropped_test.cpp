// Dropped items in the caves room, run through the probe: spawning, the flight and slide, walls,
// the pull toward the player, the world's edges, pause, culling, despawn and the pick-up by a
// bare player through the runner's collision stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

class DroppedTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        E2EFolder folder;
        const E2ERun run = Probe_Run("dropped", folder.Path());
        s_output = new std::string(run.output);
        s_exitCode = run.exitCode;
        s_facts = new ProbeFacts(Probe_ReadFacts(E2E_GameLines(run.output)));
    }
    static void TearDownTestSuite() {
        delete s_facts;
        delete s_output;
    }

    static std::string Text(const std::string& name) {
        auto it = s_facts->find(name);
        if (it == s_facts->end() || it->second.empty()) return "<none>";
        std::string v = it->second[0];
        if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
        return v;
    }
    static double Number(const std::string& name) {
        const std::string v = Text(name);
        if (v == "<none>") {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return std::stod(v);
    }
    static std::vector<double> List(const std::string& name) {
        std::vector<double> values;
        std::stringstream in(Text(name));
        for (std::string part; std::getline(in, part, ',');) values.push_back(std::stod(part));
        return values;
    }

    static inline ProbeFacts* s_facts = nullptr;
    static inline std::string* s_output = nullptr;
    static inline int s_exitCode = -1;
};

// The game's position hash: draw k after a counter of offset, from an instance at (x, y).
double Draw(double x, double y, double offset, int k) {
    const double counter = offset + 999.0 * k;
    const double v = std::sin(x * 12.9898 + y * 78.233 + counter * 37.719) * 43758.5453;
    return std::fabs(v - std::floor(v));
}

TEST_F(DroppedTest, TheRunEndsCleanly) {
    EXPECT_EQ(s_exitCode, 0) << *s_output;
    for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to"})
        EXPECT_EQ(s_output->find(bad), std::string::npos) << bad << " in:\n" << *s_output;
    EXPECT_EQ(Text("no_world"), "<none>");
}

TEST_F(DroppedTest, SpawningTakesTheCallersPlaceAndHopsRandomlyOnlyWithoutSpeeds) {
    const std::vector<double> block = List("block");
    ASSERT_EQ(block.size(), 2u);
    const double cx = block[0] + 32;
    const double cy = block[1] + 32;
    EXPECT_EQ(Number("spawn_x"), cx + 10);
    EXPECT_EQ(Number("spawn_y"), cy + 20);
    // Three draws in the order x, y, z, hashed from the item's own position.
    const double offset = Number("spawn_offset");
    EXPECT_NEAR(Number("spawn_x_momentum"), -2 + 4 * Draw(cx + 10, cy + 20, offset, 1), 1e-9);
    EXPECT_NEAR(Number("spawn_y_momentum"), -2 + 4 * Draw(cx + 10, cy + 20, offset, 2), 1e-9);
    EXPECT_NEAR(Number("spawn_z_momentum"), 8 + 2 * Draw(cx + 10, cy + 20, offset, 3), 1e-9);
    EXPECT_EQ(Number("spawn_carried_amount"), 7) << "the item carries the caller's own stack";

    EXPECT_GE(Number("zeros_z_momentum"), 8);
    EXPECT_LE(Number("zeros_z_momentum"), 10);
    EXPECT_EQ(Number("small_momentum"), 0);
    EXPECT_EQ(Number("small_z_momentum"), 0.5);
    EXPECT_EQ(Number("default_x"), cx + 10);
    EXPECT_EQ(Number("default_y"), 77);
    EXPECT_EQ(Number("default_x_momentum"), 1);
}

TEST_F(DroppedTest, ItemObjectsShowAFixedFrame) {
    const std::pair<int, int> frames[] = {{63, 0}, {74, 0}, {76, 0}, {83, 0}, {87, 8}, {88, 0}};
    for (const auto& [object, frame] : frames) {
        const std::string name = "variant_" + std::to_string(object);
        EXPECT_EQ(Number(name + "_index"), frame) << name;
        EXPECT_EQ(Number(name + "_speed"), 0) << name;
    }
}

TEST_F(DroppedTest, AHopPeaksBouncesAndComesToRest) {
    const std::vector<double> z = List("hop_z");
    const std::vector<double> zm = List("hop_z_momentum");
    ASSERT_EQ(z.size(), 32u);
    EXPECT_EQ(z[8], 45) << "peak after 9 steps";
    for (double h : z) EXPECT_LE(h, 45);
    EXPECT_GT(z[17], 0);
    EXPECT_EQ(z[18], 0) << "lands on the 19th step";
    EXPECT_EQ(*std::max_element(z.begin() + 19, z.begin() + 26), 8) << "second hop";
    EXPECT_GT(z[25], 0);
    EXPECT_EQ(z[26], 0) << "lands again on the 27th";
    EXPECT_NE(zm[28], 0);
    for (size_t i = 29; i < z.size(); ++i) {
        EXPECT_EQ(z[i], 0) << i;
        EXPECT_EQ(zm[i], 0) << i;
    }
    EXPECT_EQ(Number("throw_landed"), 11);
    EXPECT_EQ(Number("throw_stopped"), 17);
    EXPECT_EQ(Number("throw_distance"), 59);
    EXPECT_EQ(Number("throw_y"), 0);
}

TEST_F(DroppedTest, OnTheGroundAWallStopsTheItemInTheAirItFliesOver) {
    EXPECT_EQ(Number("slide_open_distance"), 6 + 5 + 4 + 3 + 2 + 1);
    EXPECT_EQ(Number("slide_open_momentum"), 0);
    // From 20 pixels off the wall: 6, 5, 4 and 3, then the 2 that would touch it is refused.
    EXPECT_LT(Number("slide_wall_distance"), 20);
    EXPECT_GE(Number("slide_wall_gap"), 0) << "the box stays out of the wall";
    EXPECT_EQ(Number("slide_wall_momentum"), 0) << "friction wears the blocked speed down";
    EXPECT_EQ(Number("slide_air_distance"), 60) << "ten steps in the air at 6 pixels";
    EXPECT_LT(Number("slide_air_gap"), -6) << "well into the wall";
}

TEST_F(DroppedTest, ARestingItemIsPulledWithinTheRadiusOnly) {
    const std::pair<const char*, double> cases[] = {{"pull_48", 48 * 0.05 * 0.5},
                                                    {"pull_95", 95 * 0.05 / 96},
                                                    {"pull_96", 0},
                                                    {"pull_120", 0},
                                                    {"pull_delay", 0},
                                                    {"pull_air", 0}};
    for (const auto& [name, dx] : cases) {
        // Positions are held in single precision.
        EXPECT_NEAR(Number(std::string(name) + "_dx"), dx, 1e-3) << name;
        EXPECT_EQ(Number(std::string(name) + "_dy"), 0) << name;
    }
}

TEST_F(DroppedTest, ItemsStayInsideTheWorld) {
    EXPECT_EQ(Number("edge_low_x"), 200);
    EXPECT_EQ(Number("edge_low_y"), 200);
    EXPECT_EQ(Number("edge_high_x"), 42000);
    EXPECT_EQ(Number("edge_high_y"), 42000);
}

TEST_F(DroppedTest, PauseFreezesAllCullingAllButTheLifetime) {
    EXPECT_EQ(Number("before_ticks"), 3599);
    EXPECT_EQ(Number("paused_ticks"), 3599);
    EXPECT_EQ(Text("paused_state"), Text("before_state"));
    EXPECT_EQ(Number("culled_ticks"), 3589);
    EXPECT_EQ(Text("culled_state"), Text("before_state"));
    EXPECT_EQ(Number("culled_flag"), 1);
    EXPECT_EQ(Number("back_ticks"), 3588);
    EXPECT_NE(Text("back_state"), Text("before_state"));
    EXPECT_EQ(Number("back_flag"), 0);
    EXPECT_EQ(Number("despawn_before_last"), 1);
    EXPECT_EQ(Number("despawn_after_last"), 0) << "gone on the 3600th step, off screen too";
}

// Steps each item lived before the player got its stack. Spawned during the step stage, a
// resting item is taken in the same frame's collisions, before its first step; a thrown one
// when its delay has run out; one in the air (1 pixel up, rising at 10) when it lands.
TEST_F(DroppedTest, ThePlayerPicksUpOnContactOnceTheItemMayBeTaken) {
    EXPECT_EQ(Number("pick_rest_lived"), 0);
    EXPECT_EQ(Number("pick_thrown_lived"), 60);
    EXPECT_EQ(Number("pick_air_lived"), 20);
    EXPECT_EQ(Number("pick_add_calls"), 3);
}

} // namespace
