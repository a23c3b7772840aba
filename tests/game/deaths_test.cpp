// The player's deaths in the running game: killed in the middle of an attack, a break or a roll,
// by a laser that takes the last life points, and in the boat, the player stays dying until the
// screen is black, then respawns near the world's centre with full life, on foot and with its
// boat, and the screen comes back.
#include <cmath>
#include <string>

#include "tests/game/probe_fixture.h"

namespace {

class DeathsTest : public CProbeRun {
  protected:
    void SetUp() override { Run("deaths"); }
};

const char* const kCases[] = {"attack_windup", "attack", "break_windup", "break",
                              "roll",          "laser",  "boat"};

TEST_F(DeathsTest, EveryDeathEndsInARespawnOnLandWithTheScreenBack) {
    for (const char* name : kCases) {
        SCOPED_TRACE(name);
        const std::string n = name;
        EXPECT_EQ(Number(n + "_died"), 1);
        // The end of the animation shown when the blow came does not stand the player up.
        EXPECT_EQ(Number(n + "_not_dying_without_life"), 0);
        EXPECT_EQ(Text(n + "_respawn_state"), "IDLE");
        EXPECT_EQ(Number(n + "_respawn_life"), Number(n + "_respawn_max_life"));
        // The respawn waits for a black screen: 90 steps of fading from the blow (the laser
        // flies a few steps first).
        EXPECT_NEAR(Number(n + "_peak_fade"), 1, 1e-5);
        EXPECT_GE(Number(n + "_respawn_steps"), 90);
        EXPECT_LE(Number(n + "_respawn_steps"), 110);
        EXPECT_LE(std::fabs(Number(n + "_dx")), 1000);
        EXPECT_LE(std::fabs(Number(n + "_dy")), 1000);
        EXPECT_EQ(Number(n + "_in_boat"), 0);
        EXPECT_EQ(Number(n + "_later_fade"), 0);
        EXPECT_EQ(Text(n + "_later_state"), "IDLE");
        EXPECT_EQ(Number(n + "_later_on_water"), 0);
        EXPECT_EQ(Number(n + "_later_in_boat"), 0);
    }
    // The boat the player sat in is its own again, not lost with the death.
    EXPECT_EQ(Number("boat_boarded"), 1);
    EXPECT_EQ(Number("boat_boats"), 1);
}

} // namespace
