// The played game's recording and the reading of its runs.
#include "tests/game/game_played.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/python_run.h"

namespace {

// Turns key and pointer presses into a recording laid out by frame, plays it in a prepared save
// folder and reads back what the run printed. The input helpers only add entries to the
// CGameRecording, each timed from the frame it is given. GamePlayed_Run writes the recording to
// disk and passes it to GamePlayed_RunFile, which fills the save folder before the game starts.
// The resulting facts are parallel lists: one index across related names is one reading, which
// GamePlayed_ExpectHotbar and CGamePlayedSteps depend on.
constexpr int32_t kEnter = 13;
constexpr int32_t kAlt = 18;
constexpr int32_t kEscape = 27;

} // namespace

std::map<std::string, std::string> GamePlayed_PythonFacts(const std::vector<std::string>& args) {
    std::string output, error;
    // A failing script marks the test failed but does not stop it; whatever was printed is still
    // parsed.
    EXPECT_TRUE(Python_Run("-c", args, &output, &error)) << error;
    std::map<std::string, std::string> facts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        // Only the first space splits, so "stacks 1 @ref x 1" gives "stacks" the value "1 @ref x
        // 1". A line without a space becomes a name with an empty value, and a repeated name keeps
        // its last value.
        facts[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return facts;
}

void GamePlayed_Click(CGameRecording& recording, int32_t frame, GamePlayedPoint at) {
    recording.MouseAt(frame, at.x + 1, at.y);
    recording.MouseAt(frame + 2, at.x, at.y);
    recording.HoldButton(1, frame + 4, 3);
}

void GamePlayed_Press(CGameRecording& recording, int32_t frame, int32_t key) {
    recording.Hold(key, frame, 1);
}

void GamePlayed_Save(CGameRecording& recording, int32_t frame) {
    GamePlayed_Press(recording, frame, kEscape);
    GamePlayed_Press(recording, frame + 6, 'S');
    GamePlayed_Press(recording, frame + 10, 'S');
    GamePlayed_Press(recording, frame + 14, kEnter);
}

void GamePlayed_QuitToMenu(CGameRecording& recording, int32_t frame, bool cursorShown) {
    GamePlayed_Press(recording, frame, kEscape);
    // With the cursor shown, 'W' falls on frame + 6 and Enter on frame + 10; otherwise the extra
    // 'W' moves them to + 10 and + 14.
    int32_t at = frame + 6;
    if (!cursorShown) {
        GamePlayed_Press(recording, at, 'W');
        at += 4;
    }
    GamePlayed_Press(recording, at, 'W');
    GamePlayed_Press(recording, at + 4, kEnter);
}

void GamePlayed_ToTheSave(CGameRecording& recording) {
    GamePlayed_Click(recording, kNewGameAt, kNewGame);
    // Both keys are held over frames 240 to 279, moving the player 2.5 * 0.7 * 40 = 70 pixels on
    // each axis, and are up again before the blow at 285.
    recording.Hold('A', kPlayAt, kToFlowerFrames);
    recording.Hold('S', kPlayAt, kToFlowerFrames);
    recording.Hold(kAlt, kBreakAt, 10);
    recording.Hold('A', kPickUpAt, kPickUpFrames);
    recording.Hold('S', kPickUpAt, kPickUpFrames);
    recording.Hold('D', kWalkAt, kWalkFrames);
    GamePlayed_Save(recording, kSaveAt);
}

std::string GamePlayed_SaveFolder(const E2EFolder& folder) {
    return folder.Path() + "/xdg/" GAME_NAME;
}

ProbeFacts GamePlayed_Run(const char* scenario, const E2EFolder& folder,
                          const CGameRecording& recording, const E2EFolder* from,
                          ProbePicture picture) {
    const std::string path = folder.Path() + "/input.rec";
    EXPECT_TRUE(recording.Write(path));
    return GamePlayed_RunFile(scenario, folder, path, from, picture);
}

ProbeFacts GamePlayed_RunFile(const char* scenario, const E2EFolder& folder,
                              const std::string& recording, const E2EFolder* from,
                              ProbePicture picture) {
    // The parent comes first, since mkdir creates a single level.
    mkdir((folder.Path() + "/xdg").c_str(), 0755);
    mkdir(GamePlayed_SaveFolder(folder).c_str(), 0755);
    if (from) {
        // The saved settings keep the window.
        for (const auto& file : std::filesystem::directory_iterator(GamePlayed_SaveFolder(*from)))
            std::filesystem::copy(file.path(), GamePlayed_SaveFolder(folder));
    } else {
        // A window, so that the recorded clicks land where the menu's buttons are.
        std::ofstream(GamePlayed_SaveFolder(folder) + "/settings.ini") << "[video]\nfullscreen=0\n";
    }
    const E2ERun run = Probe_RunRecorded(scenario, folder.Path(), recording, picture);
    Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    EXPECT_TRUE(facts["timeout"].empty()) << run.output;
    return facts;
}

void GamePlayed_ExpectHotbar(ProbeFacts& facts) {
    const std::vector<std::string>& selected = facts["screen_selected"];
    int32_t clear = 0;
    for (size_t i = 0; i < selected.size(); ++i) {
        // Readings taken during the fade are skipped, as blended colours would match neither
        // check.
        if (std::stod(facts["screen_fade"].at(i)) != 0) continue;
        ++clear;
        SCOPED_TRACE("screen read at frame " + facts["screen_frame"].at(i));
        const int32_t s = std::stoi(selected[i]);
        std::string border;
        for (int32_t c = 0; c < 7; ++c) {
            // The mask keeps the low 24 bits, so the top byte does not affect the comparison with
            // white.
            const uint32_t ring = uint32_t(std::stod(facts["ring_" + std::to_string(c)].at(i)));
            EXPECT_EQ((ring & 0xFFFFFF) == 0xFFFFFF, c == s) << "slot " << c;
            if (c == s) continue;
            const std::string b = facts["border_" + std::to_string(c)].at(i);
            // The first unselected slot sets the reference: with slot 0 selected, slot 1 sets it
            // and slots 2 to 6 must match.
            if (border.empty()) border = b;
            EXPECT_EQ(b, border) << "slot " << c;
        }
    }
    // Without this minimum, a run with no clear reading would pass unchecked.
    EXPECT_GE(clear, 2) << "the screen was read too seldom after the fade";
}

CGamePlayedSteps::CGamePlayedSteps(ProbeFacts& facts) {
    const std::vector<std::string>& frames = facts["frame"];
    for (size_t i = 0; i < frames.size(); ++i) {
        // If a frame is listed twice, the later reading overwrites the earlier.
        CStep& step = m_steps[std::stoi(frames[i])];
        step.x = std::stod(facts["player_x"].at(i));
        step.y = std::stod(facts["player_y"].at(i));
        step.state = facts["player_state"].at(i);
        step.items = std::stoi(facts["items"].at(i));
        step.plants = std::stoi(facts["plants"].at(i));
        step.paused = facts["paused"].at(i) == "1";
    }
}

const CGamePlayedSteps::CStep& CGamePlayedSteps::At(int32_t frame) const {
    // An unrecorded frame yields the defaults (-1 and an empty state); being static, the object
    // outlives the returned reference.
    static const CStep kNone;
    const auto at = m_steps.find(frame);
    return at == m_steps.end() ? kNone : at->second;
}
