// The player's boat in the running game: a save made in the boat loads the player back in it;
// a cave hole used from the boat is refused while the inventory has no room for the boat, and
// otherwise taken on foot with the boat carried; the push-out of a player stuck on land in the
// boat finds water, never a spot off the grid or in a chunk not made yet.
#include <string>

#include "tests/game/probe_fixture.h"

namespace {

class BoatTest : public CProbeRun {
  protected:
    void SetUp() override { RunShared("boat"); }
};

TEST_F(BoatTest, ASaveInTheBoatLoadsThePlayerBackInIt) {
    EXPECT_EQ(Number("boarded"), 1);
    EXPECT_EQ(Number("saved_boats"), 1);
    EXPECT_EQ(Number("saved"), 1);
    EXPECT_EQ(Number("load_read"), 1);
    EXPECT_EQ(Number("loaded_in_boat"), 1);
    EXPECT_EQ(Number("loaded_on_water"), 1);
    EXPECT_EQ(Number("loaded_boats"), 1);
}

TEST_F(BoatTest, APassageFromTheBoatIsTakenOnFootWithTheBoatCarried) {
    // No room for the boat: the player is told and stays where it was, in the boat.
    EXPECT_EQ(Number("full_told"), 1);
    EXPECT_EQ(Number("full_in_boat"), 1);
    EXPECT_EQ(Number("full_player_dx"), 0);
    EXPECT_EQ(Number("full_boats"), 1);
    // With room: in the caves on foot beside the ladder, the boat in the inventory.
    EXPECT_EQ(Number("caves_in_boat"), 0);
    EXPECT_EQ(Number("caves_boats_carried"), 1);
    EXPECT_EQ(Number("caves_tile_there"), 1);
    EXPECT_LT(Number("caves_ladder_distance"), 2 * 64);
}

TEST_F(BoatTest, ThePushOutStaysOnTilesThatAreThere) {
    for (const char* name : {"unmade", "edge"}) {
        SCOPED_TRACE(name);
        const std::string n = name;
        EXPECT_EQ(Number(n + "_tile_there"), 1);
        EXPECT_EQ(Number(n + "_on_water"), 1);
        // The pool's nearest tiles lie eight tiles away.
        EXPECT_GE(Number(n + "_moved"), 7 * 64);
        EXPECT_LE(Number(n + "_moved"), 10 * 64);
    }
}

} // namespace
