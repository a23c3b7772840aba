// The boss in the running game outlives the caves: left by the ladder and found again by the
// cave hole, saved and loaded from the main menu, it stands where it was with the life it had,
// in its walled arena; once beaten and saved it stays beaten.
#include <string>

#include "tests/game/probe_fixture.h"

namespace {

constexpr double kWallStone = 7;

class GolemSavedTest : public CProbeRun {};

TEST_F(GolemSavedTest, TheBossComesBackWithItsArenaUntilItIsBeaten) {
    Run("golem_saved");
    EXPECT_EQ(Number("fight_bosses"), 1);
    EXPECT_EQ(Number("fight_life"), 49);
    EXPECT_EQ(Number("overworld_bosses"), 0);
    for (const char* when : {"back", "loaded"}) {
        SCOPED_TRACE(when);
        const std::string w = when;
        EXPECT_EQ(Number(w + "_bosses"), 1);
        EXPECT_EQ(Number(w + "_life"), Number("fight_life"));
        EXPECT_EQ(Number(w + "_x"), Number("fight_x"));
        EXPECT_EQ(Number(w + "_y"), Number("fight_y"));
        // Asleep, as it was left: far from the player it never woke.
        EXPECT_EQ(Text(w + "_state"), "IDLE");
    }
    EXPECT_EQ(Number("beaten_bosses"), 0);
    for (const char* when : {"fight", "back", "loaded", "beaten"})
        EXPECT_EQ(Number(std::string(when) + "_ring_wall"), kWallStone) << when;
}

} // namespace
