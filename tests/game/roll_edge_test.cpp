// Rolling at the world's edges: the roll keeps the bounds that walking keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

TEST(RollEdgeTest, ARollAtEachEdgeOfTheWorldStopsAtTheEdge) {
    E2EFolder folder;
    const E2ERun run = Probe_Run("player_roll_edge", folder.Path());
    Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    ASSERT_TRUE(facts["no_world"].empty()) << "the world never loaded";
    const auto number = [&](const std::string& name) {
        if (facts[name].empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return double(NAN);
        }
        return std::stod(facts[name][0]);
    };

    // The player starts closer to the edge than a roll's 19 steps of 8 pixels carry it; it ends
    // on the edge, the other axis untouched.
    const struct {
        const char* edge;
        const char* along;
        const char* across;
        const char* bound;
    } kEdges[] = {{"left", "x", "y", "MIN_X"},
                  {"right", "x", "y", "MAX_X"},
                  {"top", "y", "x", "MIN_Y"},
                  {"bottom", "y", "x", "MAX_Y"}};
    for (const auto& e : kEdges) {
        SCOPED_TRACE(e.edge);
        const std::string name = std::string("roll_") + e.edge + "_";
        EXPECT_EQ(number(name + "rolled"), 1);
        EXPECT_EQ(number(name + "outside"), 0) << "the roll left the world on the way";
        EXPECT_LT(std::fabs(number(name + "start_" + e.along) - number(e.bound)), 19 * 8);
        EXPECT_EQ(number(name + e.along), number(e.bound));
        EXPECT_EQ(number(name + e.across), number(name + "start_" + e.across));
    }
}

} // namespace
