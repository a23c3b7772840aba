// The played game's whole round, by the recording alone: after the save, Quit from the pause
// menu, Load Game in the main menu, Quit again once the world is back, and the main menu's Quit,
// which ends the game. The loaded world gives back the saved place, the held flower and the
// flower's empty tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/game_played.h"

namespace {

constexpr int32_t kQuitAt = 430;
constexpr int32_t kLoadAt = 470;
constexpr int32_t kQuitAgainAt = kLoadAt + kLoadedAfter;
constexpr int32_t kMenuQuitAt = kQuitAgainAt + 40;
constexpr int32_t kFrames = kMenuQuitAt + 20;

// Quit from the pause menu (Up wraps the shown cursor to the last row), Load Game, Quit again
// once the world is back (a new window manager: the first key only shows the cursor), and Quit
// in the main menu.
CGameRecording WholeRound() {
    CGameRecording recording(kFrames);
    GamePlayed_ToTheSave(recording);
    GamePlayed_QuitToMenu(recording, kQuitAt, true);
    GamePlayed_Click(recording, kLoadAt, kLoadGame);
    GamePlayed_QuitToMenu(recording, kQuitAgainAt, false);
    GamePlayed_Click(recording, kMenuQuitAt, kQuit);
    return recording;
}

TEST(GamePlayedSlowTest, ASavedWorldIsQuitAndLoadedAgainByTheRecordingAlone) {
    E2EFolder folder;
    ProbeFacts facts = GamePlayed_Run("game_played", folder, WholeRound());
    const CGamePlayedSteps steps(facts);

    // Main menu, the new world, the menu after Quit, the loaded world, the menu again; the main
    // menu's Quit then ended the game (cleanly, before the probe's patience ran out).
    EXPECT_EQ(facts["room"], (std::vector<std::string>{"1", "2", "1", "2", "1"}));
    const std::vector<std::string>& ready = facts["ready_frame"];
    ASSERT_EQ(ready.size(), 2u) << "the world was not ready twice";
    const int32_t loaded = std::stoi(ready[1]);
    ASSERT_LT(loaded, kQuitAgainAt) << "the loaded world was ready too late";

    // The player stands where it was saved and holds the flower.
    const double savedX = steps.At(kSaveAt).x;
    const double savedY = steps.At(kSaveAt).y;
    EXPECT_EQ(steps.At(loaded).x, savedX);
    EXPECT_EQ(steps.At(loaded).y, savedY);
    EXPECT_EQ(steps.At(loaded).state, "'IDLE'");
    const std::string held = "'" + std::to_string(loaded) + ",0,4,ref object " +
                             std::to_string(kObjItemBlueFlower) + ",1'";
    const std::vector<std::string>& stacks = facts["held"];
    EXPECT_EQ(std::count(stacks.begin(), stacks.end(), held), 1) << held;

    // The flower stood in the new world, in the middle of the tile two tiles left of and below
    // the start's tile, and is gone from the loaded one (its place seen from where the player
    // was saved).
    const double startX = steps.At(kPlayAt - 1).x;
    const double startY = steps.At(kPlayAt - 1).y;
    const auto flowerFrom = [](double dx, double dy) {
        return "'ref object " + std::to_string(kObjFlowerBlue) + "," + std::to_string(int32_t(dx)) +
               "," + std::to_string(int32_t(dy)) + "'";
    };
    const std::vector<std::string>& before = facts["near_0"];
    const std::vector<std::string>& after = facts["near_1"];
    EXPECT_EQ(std::count(before.begin(), before.end(), flowerFrom(-104, 152)), 1);
    EXPECT_FALSE(after.empty()) << "no plants near the loaded player";
    const std::string gone = flowerFrom(startX - 104 - savedX, startY + 152 - savedY);
    EXPECT_EQ(std::count(after.begin(), after.end(), gone), 0) << gone;
}

} // namespace
