// The player's deaths in the running game: killed in the middle of an attack, a break or a roll,
// by a laser that takes the last life points, and in the boat, the player stays dying until the
// screen is black, then respawns near the world's centre with full life, on foot and with its
// boat, and the screen comes back. Killed in the caves, beside the ladder or far from it, it
// respawns where the ladder out of them is walked to, not inside stone; so too in caves loaded
// from the main menu, with the ladder's chunk out of view. The run's small picture
// is drawn without the software renderer's rasterizer threads, whose race with the game's waits
// on them damaged the heap after a respawn's camera jump.
#include <cmath>
#include <string>

#include "tests/game/probe_fixture.h"

namespace {

class DeathsTest : public CProbeRun {
  protected:
    void SetUp() override { RunShared("deaths"); }

    void ExpectRespawned(const std::string& n) {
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
        EXPECT_EQ(Number(n + "_in_boat"), 0);
        EXPECT_EQ(Number(n + "_later_fade"), 0);
        EXPECT_EQ(Text(n + "_later_state"), "IDLE");
        EXPECT_EQ(Number(n + "_later_on_water"), 0);
        EXPECT_EQ(Number(n + "_later_in_boat"), 0);
    }
};

const char* const kOverworldCases[] = {"attack_windup", "attack", "break_windup", "break",
                                       "roll",          "laser",  "boat"};
const char* const kCavesCases[] = {"caves_ladder", "caves_far"};

TEST_F(DeathsTest, EveryDeathEndsInARespawnOnLandWithTheScreenBack) {
    for (const char* name : kOverworldCases) {
        SCOPED_TRACE(name);
        const std::string n = name;
        ExpectRespawned(n);
        EXPECT_LE(std::fabs(Number(n + "_dx")), 1000);
        EXPECT_LE(std::fabs(Number(n + "_dy")), 1000);
    }
    // The boat the player sat in is its own again, not lost with the death.
    EXPECT_EQ(Number("boat_boarded"), 1);
    EXPECT_EQ(Number("boat_boats"), 1);
}

TEST_F(DeathsTest, ADeathInTheCavesRespawnsWhereTheLadderIsWalkedTo) {
    for (const char* name : kCavesCases) {
        SCOPED_TRACE(name);
        const std::string n = name;
        ExpectRespawned(n);
        EXPECT_EQ(Number(n + "_later_room"), 3);
        EXPECT_EQ(Number(n + "_later_walled"), 0);
        EXPECT_GE(Number(n + "_walk_from_ladder"), 0);
    }
}

TEST_F(DeathsTest, TheSmallPictureIsDrawnWithoutRasterizerThreads) {
    EXPECT_EQ(Number("renderer_threads"), 0);
}

class CavesLoadedDeathTest : public CProbeRun {};

// A game loaded in the caves has no arrival point of its own, and the ladder's chunk is out of
// view at the blow (no ladder stands in the room): the respawn is one tile below the ladder all
// the same, in its clearing.
TEST_F(CavesLoadedDeathTest, ADeathInCavesLoadedFromTheMenuRespawnsBelowTheLadderOutOfView) {
    Run("caves_loaded");
    EXPECT_EQ(Number("saved"), 1);
    EXPECT_EQ(Number("ladder_chunk_active"), 0);
    EXPECT_EQ(Number("ladders_standing"), 0);
    EXPECT_EQ(Number("respawned"), 1);
    EXPECT_EQ(Number("respawn_dx"), 0);
    EXPECT_EQ(Number("respawn_dy"), 64);
    EXPECT_EQ(Number("respawn_walled"), 0);
    EXPECT_EQ(Number("respawn_room"), 3);
}

} // namespace
