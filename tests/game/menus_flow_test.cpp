// The menus in the running game, played by input recordings: New Game, the pause menu's save
// and quit, and Load Game; the confirmation room's No and Yes and the Debug checkboxes, and the
// room by keys; the main menu by keyboard alone with a typed slot name, and the slot box left by
// a click after Backspace or Enter; presses made in the step of an accepted load; the settings
// window storing the volumes into settings.ini, which Python's configparser reads back and the
// next start applies; the pause menu and the settings window by keys alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

// Room positions of the menu rooms' widgets (the window shows the room one to one).
struct Point {
    int32_t x;
    int32_t y;
};
constexpr Point kNewGame{960, 420};
constexpr Point kLoadGame{960, 500};
constexpr Point kDebug{90, 1010};
constexpr Point kYes{860, 520};
constexpr Point kNo{1060, 520};
constexpr Point kSlotBox{960, 680};
constexpr int32_t kEnter = 13;
constexpr int32_t kBackspace = 8;
constexpr int32_t kUp = 'W';
constexpr int32_t kDown = 'S';
constexpr int32_t kLoadFrame = 300;

class MenusFlowTest : public ::testing::Test {
  protected:
    std::string SaveFolder() const { return m_folder.Path() + "/xdg/" GAME_NAME; }

    void WriteSave(const std::string& name, const std::string& text) {
        mkdir((m_folder.Path() + "/xdg").c_str(), 0755);
        mkdir(SaveFolder().c_str(), 0755);
        std::ofstream(SaveFolder() + "/" + name, std::ios::binary) << text;
    }

    bool Saved(const std::string& name) const {
        struct stat st;
        return stat((SaveFolder() + "/" + name).c_str(), &st) == 0;
    }

    void Run(const char* probe, const CGameRecording* recording = nullptr) {
        std::string path;
        if (recording) {
            path = m_folder.Path() + "/input.rec";
            ASSERT_TRUE(recording->Write(path));
        }
        const E2ERun run = recording ? Probe_RunRecorded(probe, m_folder.Path(), path)
                                     : Probe_Run(probe, m_folder.Path());
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
        m_facts = Probe_ReadFacts(E2E_GameLines(run.output));
        m_output = run.output;
        ASSERT_TRUE(m_facts["timeout"].empty()) << run.output;
    }

    std::vector<std::string>& All(const std::string& name) { return m_facts[name]; }

    double Number(const std::string& name, size_t i = 0) {
        const std::vector<std::string>& values = m_facts[name];
        if (values.size() <= i) {
            ADD_FAILURE() << "the game printed no " << name << " #" << i;
            return NAN;
        }
        return std::stod(values[i]);
    }

    std::string Text(const std::string& name, size_t i = 0) {
        const std::vector<std::string>& values = m_facts[name];
        return values.size() <= i ? "(none)" : values[i];
    }

    E2EFolder m_folder;
    ProbeFacts m_facts;
    std::string m_output;
};

// The pointer moves onto the point (so that it counts as active) and the left button goes down
// and up over it.
void Click(CGameRecording& recording, int32_t frame, Point at) {
    recording.MouseAt(frame, at.x + 1, at.y);
    recording.MouseAt(frame + 2, at.x, at.y);
    recording.HoldButton(1, frame + 4, 3);
}

// A key pressed for one frame.
void Press(CGameRecording& recording, int32_t frame, int32_t key) {
    recording.Hold(key, frame, 1);
}

// Typing as the keyboard does: each key goes down with its character, one every other frame;
// "\\b" is Backspace.
int32_t TypeKeys(CGameRecording& recording, int32_t frame, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i, frame += 2) {
        if (text.compare(i, 2, "\\b") == 0) {
            recording.Hold(kBackspace, frame, 1);
            recording.Type(frame, "\b");
            ++i;
            continue;
        }
        recording.Hold(std::toupper(static_cast<unsigned char>(text[i])), frame, 1);
        recording.Type(frame, std::string(1, text[i]));
    }
    return frame;
}

TEST_F(MenusFlowTest, NewGameSavesFromThePauseMenuQuitsAndLoadsTheSlotAgain) {
    // A window, so that the recorded clicks land where the menu's buttons are after the world's
    // camera has sized the screen.
    WriteSave("settings.ini", "[video]\nfullscreen=0\n");
    // The world is ready about 100 frames after New Game; the load waits well beyond that.
    CGameRecording recording(kLoadFrame + 20);
    Click(recording, 20, kNewGame);
    Click(recording, kLoadFrame, kLoadGame);
    Run("menus_new_save_load", &recording);

    EXPECT_EQ(Number("mouse_x"), kNewGame.x) << "the window is not shown one to one";
    EXPECT_EQ(Number("mouse_y"), kNewGame.y);
    EXPECT_EQ(Text("slot"), "'0'");
    ASSERT_LT(Number("ready_frame"), kLoadFrame - 20)
        << "the world was ready after the load was due";
    EXPECT_EQ(Number("pause_paused"), 1);
    EXPECT_EQ(Number("right_press_kept_menu"), 1) << "a right press is no choice";
    EXPECT_EQ(Number("save_closed_menu"), 1);
    EXPECT_EQ(Number("save_paused"), 0);
    EXPECT_TRUE(Saved("player0.json"));
    EXPECT_TRUE(Saved("world0_0.json"));
    EXPECT_TRUE(Saved("settings.ini"));
    EXPECT_EQ(Number("quit_player_gone"), 1);
    EXPECT_EQ(Number("quit_camera_gone"), 1);
    EXPECT_LT(Number("menu_again_frame"), kLoadFrame);
    // The load puts the player where it was saved, not where it stood at the quit.
    EXPECT_EQ(Number("loaded_x"), Number("saved_x"));
    EXPECT_EQ(Number("loaded_y"), Number("saved_y"));
    std::string output, error;
    ASSERT_TRUE(
        Python_Run("-c",
                   {"import json,sys; p=json.load(open(sys.argv[1])); print(p['x'], p['y'])",
                    SaveFolder() + "/player0.json"},
                   &output, &error))
        << error;
    std::istringstream saved(output);
    double x = 0, y = 0;
    saved >> x >> y;
    EXPECT_EQ(x, Number("saved_x"));
    EXPECT_EQ(y, Number("saved_y"));
}

TEST_F(MenusFlowTest, TheConfirmationRoomGoesBackOnNoAndStartsANewGameOnYes) {
    WriteSave("player0.json", "{}");
    WriteSave("world0_0.json", "{}");
    CGameRecording recording(200);
    Click(recording, 20, kDebug);
    Click(recording, 40, kNewGame);
    Click(recording, 70, kDebug);
    Click(recording, 90, kNo);
    Click(recording, 120, kNewGame);
    Click(recording, 150, kYes);
    Run("menus_confirm", &recording);

    EXPECT_EQ(All("room"), (std::vector<std::string>{"1", "4", "1", "4", "2"}));
    // Debug flips in the main menu, starts flipped in the confirmation room and flips back
    // there for the main menu too.
    EXPECT_EQ(All("debug"), (std::vector<std::string>{"0", "1", "0", "0"}));
    EXPECT_EQ(All("checkbox"), All("debug"));
    EXPECT_EQ(Text("slot"), "'0'");
    EXPECT_FALSE(Saved("player0.json")) << "Yes starts the slot afresh";
    EXPECT_FALSE(Saved("world0_0.json"));
}

// The same rooms by keys alone: "Yes" is selected first, right reaches "No", Enter activates.
TEST_F(MenusFlowTest, TheConfirmationRoomWorksByKeysAlone) {
    WriteSave("player0.json", "{}");
    WriteSave("world0_0.json", "{}");
    CGameRecording recording(140);
    Press(recording, 30, kEnter);
    Press(recording, 60, 'D');
    Press(recording, 64, kEnter);
    Press(recording, 90, kEnter);
    Press(recording, 120, kEnter);
    Run("menus_confirm", &recording);

    EXPECT_EQ(All("room"), (std::vector<std::string>{"1", "4", "1", "4", "2"}));
    EXPECT_EQ(Text("slot"), "'0'");
    EXPECT_FALSE(Saved("player0.json")) << "Yes starts the slot afresh";
}

// Typed slot names: Backspace takes the last typed character; characters outside letters,
// digits and space ("!", ".", "/") are refused; an emptied name is a name too.
TEST_F(MenusFlowTest, TheMainMenuWorksByKeyboardAloneWithATypedSlotName) {
    struct Case {
        const char* typed;
        std::vector<std::string> texts;
        const char* slot;
    };
    const Case cases[] = {
        {"ab\\bx !./", {"'0'", "'0a'", "'0ab'", "'0a'", "'0ax'", "'0ax '"}, "'0ax '"},
        {"\\b\\b", {"'0'", "''"}, "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CGameRecording recording(200);
        // After the navigator hands the input to the keys, New Game is selected; down three
        // times reaches the slot box, Enter edits it, Enter ends the editing, up three times
        // and Enter start the game.
        Press(recording, 30, kDown);
        Press(recording, 34, kDown);
        Press(recording, 38, kDown);
        Press(recording, 44, kEnter);
        const int32_t frame = TypeKeys(recording, 50, c.typed);
        Press(recording, frame + 2, kEnter);
        for (int32_t i = 0; i < 3; ++i)
            Press(recording, frame + 6 + 4 * i, kUp);
        Press(recording, frame + 20, kEnter);
        Run("menus_keys", &recording);

        EXPECT_EQ(Text("slot_box"), "'0'");
        EXPECT_GT(Number("box_selected_frame"), 38);
        EXPECT_EQ(All("box_text"), c.texts);
        EXPECT_EQ(Text("slot"), c.slot);
        EXPECT_EQ(All("room"), (std::vector<std::string>{"1", "2"}));
    }
}

// The slot name holds at most 10 typed characters, the prompt not counted; Backspace at the
// limit takes one character back, and the name is the one the saved files bear.
TEST_F(MenusFlowTest, ASlotNameTypedPastTheLimitKeepsTenCharactersAndNamesTheSave) {
    CGameRecording recording(200);
    Press(recording, 30, kDown);
    Press(recording, 34, kDown);
    Press(recording, 38, kDown);
    Press(recording, 44, kEnter);
    const int32_t frame = TypeKeys(recording, 50, "abcdefghijkl\\bz");
    Press(recording, frame + 2, kEnter);
    for (int32_t i = 0; i < 3; ++i)
        Press(recording, frame + 6 + 4 * i, kUp);
    Press(recording, frame + 20, kEnter);
    Run("menus_keys_saved", &recording);

    const std::vector<std::string>& texts = All("box_text");
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 3], "'0abcdefghi'") << "j, k and l are past the limit";
    EXPECT_EQ(texts[texts.size() - 2], "'0abcdefgh'");
    EXPECT_EQ(texts.back(), "'0abcdefghz'");
    EXPECT_EQ(Text("slot"), "'0abcdefghz'");
    EXPECT_EQ(All("room"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(Saved("player0abcdefghz.json"));
    EXPECT_TRUE(Saved("world0_0abcdefghz.json"));
}

// A slot name typed into the box and left by the mouse, without Enter, is the slot New Game
// looks at and starts: the save of the slot shown before is neither asked about nor touched.
TEST_F(MenusFlowTest, ASlotNameLeftByAClickIsTheSlotThatNewGameStarts) {
    WriteSave("player0.json", "{}");
    CGameRecording recording(200);
    Click(recording, 30, kSlotBox);
    TypeKeys(recording, 50, "b");
    Click(recording, 70, kNewGame);
    Run("menus_keys", &recording);

    EXPECT_EQ(All("box_text"), (std::vector<std::string>{"'0'", "'0b'"}));
    EXPECT_EQ(All("room"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Text("slot"), "'0b'");
    EXPECT_TRUE(Saved("player0.json"));
}

// A click outside the box ends the editing whatever key went last: Backspace, or the Enter that
// ended an earlier editing before the box was clicked again (both leave a character the box does
// not take); New Game then takes the click.
TEST_F(MenusFlowTest, AClickOutsideTheBoxEndsTheEditingAfterBackspaceOrEnter) {
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "enter" : "backspace");
        CGameRecording recording(220);
        Click(recording, 30, kSlotBox);
        if (enter) {
            TypeKeys(recording, 50, "b");
            Press(recording, 56, kEnter);
            recording.Type(56, "\r");
            Click(recording, 70, kSlotBox);
        } else {
            TypeKeys(recording, 50, "bc\\b");
        }
        Click(recording, 90, kNewGame);
        Run("menus_keys", &recording);

        EXPECT_EQ(All("box_text").back(), "'0b'");
        EXPECT_EQ(All("room"), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(Text("slot"), "'0b'");
    }
}

// Load Game pressed again in the step of an accepted press, while the load waits and once it has
// asked for its room, and New Game after it: only the first press counts, with its slot, and no
// dialog is made in a room that is being left (its Create would not run).
TEST_F(MenusFlowTest, PressesAfterAnAcceptedLoadInTheSameStepAreNotTaken) {
    Run("load_twice");
    EXPECT_EQ(Text("waiting_slot"), "'kept'");
    EXPECT_EQ(Number("dialogs"), 0);
    EXPECT_EQ(Number("players"), 1);
    EXPECT_EQ(Number("room"), 2);
    EXPECT_EQ(Text("slot"), "'kept'");
    EXPECT_EQ(Number("dx"), 0);
    EXPECT_EQ(Number("dy"), 0);
    EXPECT_EQ(Number("players_loaded"), 1);
    EXPECT_TRUE(Saved("playerkept.json"));
    EXPECT_TRUE(Saved("world0_kept.json"));
}

} // namespace

namespace {

// The settings file's keys by section, as Python's configparser reads them.
std::map<std::string, std::string> ReadIni(const std::string& path) {
    std::string output, error;
    EXPECT_TRUE(Python_Run("-c",
                           {"import configparser,sys\n"
                            "c=configparser.ConfigParser(); c.read(sys.argv[1])\n"
                            "for s in c.sections():\n"
                            "  for k,v in c[s].items(): print(s+'.'+k, v.strip('\"'))",
                            path},
                           &output, &error))
        << error;
    std::map<std::string, std::string> keys;
    std::istringstream lines(output);
    std::string key, value;
    while (lines >> key >> value)
        keys[key] = value;
    return keys;
}

TEST_F(MenusFlowTest, TheSettingsWindowStoresInRangeVolumesThatTheNextStartApplies) {
    // A key added by hand to each section: the save drops the video section's.
    WriteSave("settings.ini", "[video]\nfullscreen=0\nresolution_width=1280\n"
                              "resolution_height=720\nbrightness=0.4\npost_processing=1\n"
                              "by_hand=5\n[general]\ndefault_save=\"0\"\ndebug=0\nvolume=7\n"
                              "music_volume=0\nsfx_volume=0.75\nby_hand=6\n");
    Run("menus_settings");

    // Out of range in the file: the volume is read as its default.
    EXPECT_EQ(Number("file_volume"), 1);
    EXPECT_EQ(Number("file_music_volume"), 0);
    EXPECT_EQ(Number("pause_replaced"), 1);
    EXPECT_EQ(Number("open_volume"), 1);
    EXPECT_EQ(Number("open_music_volume"), 0);
    EXPECT_EQ(Number("open_sfx_volume"), 0.75);
    EXPECT_EQ(Number("unsettled_volume"), 1) << "input before the window settled";
    EXPECT_EQ(Number("settings_paused"), 1);
    // Confirm on column c moves a volume by 0.1 toward c / 3; the checkbox rows and the right
    // button change nothing.
    EXPECT_NEAR(Number("stepped_volume"), 0.9, 1e-9);
    EXPECT_NEAR(Number("stepped_music_volume"), 0.1, 1e-9);
    EXPECT_NEAR(Number("stepped_sfx_volume"), 0.65, 1e-9);
    EXPECT_EQ(Number("dragged_sfx_volume"), 0);
    EXPECT_EQ(Number("stored_closed"), 1);
    EXPECT_EQ(Number("pause_back"), 1);
    EXPECT_NEAR(Number("changed_volume"), 0.6, 1e-9);
    EXPECT_NEAR(Number("reloaded_volume"), 0.9, 1e-6) << "the reload brings the stored value back";
    EXPECT_EQ(Text("reloaded_slot"), "'typed'");
    // Back in the pause menu: Close resumes the world; Load Save, reopened after a save, goes
    // back to the saved game's room.
    EXPECT_EQ(Number("closed"), 1);
    EXPECT_EQ(Number("closed_paused"), 0);
    EXPECT_EQ(Number("load_save_loading"), 1);
    EXPECT_EQ(Number("load_save_paused"), 0);
    EXPECT_EQ(Number("load_save_room"), 2);

    std::map<std::string, std::string> ini = ReadIni(SaveFolder() + "/settings.ini");
    EXPECT_NEAR(std::stod(ini["general.volume"]), 0.9, 1e-6);
    EXPECT_NEAR(std::stod(ini["general.music_volume"]), 0.1, 1e-6);
    EXPECT_EQ(std::stod(ini["general.sfx_volume"]), 0);
    EXPECT_EQ(std::stod(ini["video.fullscreen"]), 0);
    EXPECT_NEAR(std::stod(ini["video.brightness"]), 0.4, 1e-6);
    EXPECT_EQ(ini["general.default_save"], "0");
    // The player's own resolution is stored again.
    EXPECT_EQ(std::stod(ini["video.resolution_width"]), 1280);
    EXPECT_EQ(std::stod(ini["video.resolution_height"]), 720);
    EXPECT_EQ(ini.count("video.by_hand"), 0u);
    EXPECT_EQ(ini["general.by_hand"], "6");

    Run("menus_settings_read");
    EXPECT_NEAR(Number("volume"), 0.9, 1e-6);
    EXPECT_NEAR(Number("music_volume"), 0.1, 1e-6);
    EXPECT_EQ(Number("sfx_volume"), 0);
    EXPECT_EQ(Number("fullscreen"), 0);
    EXPECT_EQ(Number("window_fullscreen"), 0);
    EXPECT_NEAR(Number("brightness"), 0.4, 1e-6);
}

// Keys alone, in a new game: Escape opens the pause menu, the arrows and Enter go to Settings,
// step the three volumes and store them, then Save Game, and Escape and Quit (reached by
// wrapping up from Close) lead back to the main menu. Volumes of the file that are no numbers
// the game can use are read as their defaults; the next start applies the stored volumes.
TEST_F(MenusFlowTest, KeysAloneWorkThePauseMenuAndTheSettingsAndTheNextStartAppliesThem) {
    // Volumes that are no numbers the game can use: they are read as their defaults.
    WriteSave("settings.ini",
              "[video]\nfullscreen=0\nbrightness=0.4\n[general]\nvolume=inf\nsfx_volume=nan\n");
    constexpr int32_t kRight = 'D';
    constexpr int32_t kLeft = 'A';
    constexpr int32_t kEscape = 27;
    constexpr int32_t kPauseFrame = 320;
    CGameRecording recording(kPauseFrame + 140);
    Press(recording, 30, kEnter);
    // One key every third frame; the first arrow only shows the cursor.
    int32_t f = kPauseFrame;
    auto keys = [&](const std::string& sequence) {
        for (char key : sequence) {
            const int32_t code = key == 'E'   ? kEnter
                                 : key == 'X' ? kEscape
                                 : key == 'U' ? kUp
                                 : key == 'D' ? kDown
                                 : key == 'R' ? kRight
                                              : kLeft;
            Press(recording, f, code);
            f += 3;
        }
    };
    // Pause menu: Settings is the fourth row.
    keys("XDDDDE");
    // The settings window drops input for its first ten steps.
    f += 12;
    // Global volume toward 0 twice, music toward 1 twice, effects toward 0 once, then Store.
    keys("DDEEDRRREEDLLLEDRE");
    // Save Game; then, once the windows may open again, Quit.
    keys("DE");
    f += 12;
    keys("XUE");
    ASSERT_LT(f, kPauseFrame + 130);
    Run("menus_pause_keys", &recording);

    ASSERT_LT(Number("ready_frame"), kPauseFrame) << "the world was ready after the keys began";
    EXPECT_GT(Number("menu_again_frame"), f - 6);
    // Each change once, in this order: the window shown, paused, and the three volumes. The
    // world runs for a step between the pause menu's end and the settings window's first step.
    // Each line reads 'frame|...', quoted.
    std::vector<std::string> seen;
    for (const std::string& line : All("seen"))
        seen.push_back(line.substr(line.find('|') + 1, line.size() - line.find('|') - 2));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "none|0|1,0.5,0.75",
                        "pause|1|1,0.5,0.75",
                        "settings|0|1,0.5,0.75",
                        "settings|1|1,0.5,0.75",
                        "settings|1|0.9,0.5,0.75",
                        "settings|1|0.8,0.5,0.75",
                        "settings|1|0.8,0.6,0.75",
                        "settings|1|0.8,0.7,0.75",
                        "settings|1|0.8,0.7,0.65",
                        "pause|1|0.8,0.7,0.65",
                        "none|0|0.8,0.7,0.65",
                        "pause|1|0.8,0.7,0.65",
                    }));
    EXPECT_TRUE(Saved("player0.json"));
    EXPECT_TRUE(Saved("world0_0.json"));

    std::map<std::string, std::string> ini = ReadIni(SaveFolder() + "/settings.ini");
    EXPECT_NEAR(std::stod(ini["general.volume"]), 0.8, 1e-6);
    EXPECT_NEAR(std::stod(ini["general.music_volume"]), 0.7, 1e-6);
    EXPECT_NEAR(std::stod(ini["general.sfx_volume"]), 0.65, 1e-6);
    EXPECT_NEAR(std::stod(ini["video.brightness"]), 0.4, 1e-6);
    EXPECT_EQ(std::stod(ini["video.fullscreen"]), 0);

    Run("menus_settings_read");
    EXPECT_NEAR(Number("volume"), 0.8, 1e-6);
    EXPECT_NEAR(Number("music_volume"), 0.7, 1e-6);
    EXPECT_NEAR(Number("sfx_volume"), 0.65, 1e-6);
    EXPECT_NEAR(Number("brightness"), 0.4, 1e-6);
}

// A slot name edited into settings.ini by hand that climbs out of the save folder: Save Game
// writes no file outside it, and the game goes on to the main menu.
TEST_F(MenusFlowTest, ASlotNameFromTheFileNeverSavesOutsideTheSaveFolder) {
    WriteSave("settings.ini", "[video]\nfullscreen=0\n[general]\ndefault_save=/../../escaped\n");
    CGameRecording recording(400);
    Press(recording, 30, kEnter);
    // Escape, a first arrow that shows the cursor, down to Save Game, Enter; later Escape, up
    // to Quit, Enter.
    const int32_t keys[] = {27, kDown, kDown, kEnter, 27, kUp, kEnter};
    const int32_t frames[] = {320, 324, 327, 330, 350, 354, 357};
    for (size_t i = 0; i < std::size(keys); ++i)
        Press(recording, frames[i], keys[i]);
    Run("menus_pause_keys", &recording);

    ASSERT_LT(Number("ready_frame"), 320);
    EXPECT_GE(Number("menu_again_frame"), 357);
    // Folded into the save folder, the slot's player file and world file are one file: the save
    // cannot keep both and is told as failed, and the settings stay as the file had them.
    EXPECT_NE(m_output.find("The game could not be saved."), std::string::npos) << m_output;
    std::map<std::string, std::string> ini = ReadIni(SaveFolder() + "/settings.ini");
    EXPECT_EQ(ini.count("video.resolution_width"), 0u);
    EXPECT_EQ(ini["general.default_save"], "/../../escaped");
    std::string outside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path())) {
        const std::string path = entry.path().string();
        if (entry.path().extension() == ".json" && path.rfind(SaveFolder() + "/", 0) != 0)
            outside += " " + path;
    }
    EXPECT_EQ(outside, "");
}

// Full screen, brightness and resolution come from settings.ini at start: the resolution sizes the
// window, the view and the GUI layer stay 1920 x 1080. The offscreen driver has no display, so a
// resolution larger than any display goes to the window layer as it is and the game runs on.
TEST_F(MenusFlowTest, AStartAppliesTheVideoSettingsOfTheFile) {
    struct Case {
        int fullscreen;
        int width;
        int height;
        double brightness;
    };
    for (const Case& c :
         {Case{1, 1280, 720, 0.5}, Case{0, 1600, 900, 1}, Case{0, 20000, 15000, 0.8}}) {
        SCOPED_TRACE(c.width);
        WriteSave("settings.ini", "[video]\nfullscreen=" + std::to_string(c.fullscreen) +
                                      "\nresolution_width=" + std::to_string(c.width) +
                                      "\nresolution_height=" + std::to_string(c.height) +
                                      "\nbrightness=" + std::to_string(c.brightness) + "\n");
        Run("menus_settings_read");
        EXPECT_EQ(Number("fullscreen"), c.fullscreen);
        EXPECT_EQ(Number("window_fullscreen"), c.fullscreen);
        EXPECT_EQ(Number("window_setting_width"), c.width);
        EXPECT_EQ(Number("window_setting_height"), c.height);
        EXPECT_EQ(Number("res_width"), 1920);
        EXPECT_EQ(Number("res_height"), 1080);
        EXPECT_EQ(Number("brightness"), c.brightness);
        EXPECT_GT(Number("window_width"), 0);
        if (!c.fullscreen && c.width < 4000) {
            EXPECT_EQ(Number("window_width"), c.width);
        }
    }
}

} // namespace

namespace {

TEST_F(MenusFlowTest, TheMainMenuWorksByGamepadAlone) {
    Run("menus_gamepad");

    EXPECT_EQ(Number("pad_connected"), 1);
    // d-pad down twice, the stick down once; A edits the slot box and B leaves it without
    // taking the text; the stick held up climbs to the top and stays; A starts the game.
    EXPECT_EQ(All("pad_selected"),
              (std::vector<std::string>{"'New Game'", "'Load Game'", "'Quit'", "'0'", "'Quit'",
                                        "'Load Game'", "'New Game'"}));
    EXPECT_EQ(All("pad_box_locked"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Text("slot"), "'0'");
}

// The confirmation room by the pad alone: the d-pad reaches "No", A activates.
TEST_F(MenusFlowTest, TheConfirmationRoomWorksByGamepadAlone) {
    WriteSave("player0.json", "{}");
    WriteSave("world0_0.json", "{}");
    Run("menus_gamepad_confirm");

    EXPECT_EQ(All("room"), (std::vector<std::string>{"1", "4", "1", "4", "2"}));
    EXPECT_EQ(All("pad_selected"),
              (std::vector<std::string>{"'New Game'", "'Yes'", "'No'", "'New Game'", "'Yes'"}));
    EXPECT_FALSE(Saved("player0.json")) << "Yes starts the slot afresh";
}

} // namespace
