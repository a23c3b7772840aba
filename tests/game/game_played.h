// The recording that plays the game from a fresh start, and what the played runs printed: shared
// by the played-game tests of the suite and the slow one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

// The recording's moments. A new world is ready about 180 frames after New Game (the loading
// screen stays two seconds of game time and fades back in); a loaded one about 230 frames after
// Load Game, its world file's check coming first (a share of the records each frame).
constexpr int32_t kNewGameAt = 20;
constexpr int32_t kLoadedAfter = 240;
constexpr int32_t kPlayAt = 240;
constexpr int32_t kToFlowerFrames = 40;
constexpr int32_t kBreakAt = 285;
constexpr int32_t kPickUpAt = 310;
constexpr int32_t kPickUpFrames = 20;
constexpr int32_t kWalkAt = 360;
constexpr int32_t kWalkFrames = 30;
constexpr int32_t kSaveAt = 400;
constexpr int32_t kObjFlowerBlue = 38;
constexpr int32_t kObjItemBlueFlower = 67;

// The main menu's buttons, in room pixels (the window shows the room one to one).
struct GamePlayedPoint {
    int32_t x;
    int32_t y;
};
constexpr GamePlayedPoint kNewGame{960, 420};
constexpr GamePlayedPoint kLoadGame{960, 500};
constexpr GamePlayedPoint kQuit{960, 580};

// The pointer moves onto the point (so that it counts as active) and the left button goes down
// and up over it.
void GamePlayed_Click(CGameRecording& recording, int32_t frame, GamePlayedPoint at);
void GamePlayed_Press(CGameRecording& recording, int32_t frame, int32_t key);
// Save Game from the pause menu opened on that frame: its first direction key only shows the
// cursor, the second moves it to the second row.
void GamePlayed_Save(CGameRecording& recording, int32_t frame);
// Quit from the pause menu opened on that frame: Up wraps the cursor to the last row, once the
// cursor shows (a direction key first only shows it when the world's window manager has not shown
// it yet).
void GamePlayed_QuitToMenu(CGameRecording& recording, int32_t frame, bool cursorShown);
// From a fresh start into a new world; down and left next to the flower two tiles off the
// player's tile each way, one blow at it, on down and left onto its tile, where the dropped item
// comes to the player, a walk right, then the save at kSaveAt.
void GamePlayed_ToTheSave(CGameRecording& recording);

// The save folder of a run in the folder.
std::string GamePlayed_SaveFolder(const E2EFolder& folder);
// Plays the recording in a window from a fresh save folder, or from a copy of the files another
// run saved; the run must end cleanly, without script errors or warnings, before the scenario's
// patience ran out. The screen's facts need the full picture.
ProbeFacts GamePlayed_Run(const char* scenario, const E2EFolder& folder,
                          const CGameRecording& recording, const E2EFolder* from = nullptr,
                          ProbePicture picture = ProbePicture::Full);
// The same with a recording file, which the run may write on (see probe_golem_bot.cpp).
ProbeFacts GamePlayed_RunFile(const char* scenario, const E2EFolder& folder,
                              const std::string& recording, const E2EFolder* from = nullptr,
                              ProbePicture picture = ProbePicture::Full);

// The screen after the HUD was drawn, once the world has faded in (the HUD fades in with it):
// the selection frame's white ring stands around the selected slot alone, and the six other slots
// show the same border.
void GamePlayed_ExpectHotbar(ProbeFacts& facts);

// "NAME VALUE" lines that Python printed for the script (given with -c) and its arguments.
std::map<std::string, std::string> GamePlayed_PythonFacts(const std::vector<std::string>& args);

// The facts printed on every step in the world, by frame.
class CGamePlayedSteps {
  public:
    struct CStep {
        double x = -1, y = -1;
        std::string state;
        int32_t items = -1, plants = -1;
        bool paused = false;
    };
    explicit CGamePlayedSteps(ProbeFacts& facts);
    const CStep& At(int32_t frame) const;

  private:
    std::map<int32_t, CStep> m_steps;
};
