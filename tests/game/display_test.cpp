// The game on displays of several sizes, each an X server of its own (Xvfb) without a window
// manager, full screen and windowed in one run: the window fits the screen, the main menu's
// buttons and the hotbar stand centred in the picture, whose bars are black, and recorded clicks
// on New Game, an inventory slot and the pause menu's Settings row land where they were aimed, as
// does the player's aim at the pointer.
// And by day the player's own light, below the daylight without a torch, darkens nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/window.h"
#include "tests/game/display_frames.h"
#include "tests/game/game_recording.h"
#include "tests/game/gui_test_support.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/program_run.h"
#include "tests/support/python_run.h"
#include "tests/support/x_server.h"

namespace {

constexpr int32_t kGuiWidth = 1920;
constexpr int32_t kGuiHeight = 1080;
constexpr int32_t kEscape = 27;
constexpr int32_t kInventoryKey = 'E';
constexpr int32_t kWood = 88;
// GUI points: the main menu's New Game (its room shows the GUI layer one to one), the player
// inventory's cell holding the wood, and the pause menu's Settings row.
constexpr GuiPoint kNewGameAt{960, 420};
constexpr int32_t kSlotColumn = 3;
constexpr int32_t kSlotRow = 1;
constexpr GuiPoint kSettingsAt{960, 636};
// The player shown 300 left of the picture's centre, and the pointer 300 above the player.
constexpr GuiPoint kPlayerShownAt{660, 540};
constexpr GuiPoint kAimAt{660, 240};
// The hotbar in GUI pixels: seven 72-pixel slots 104 apart around 960, their bottom at 1062.
constexpr double kHotbarLeft = 612;
constexpr double kHotbarRight = 1308;
constexpr double kHotbarBottom = 1062;

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// A window of 1920 x 1080 as the game asks for it, made smaller for the screen as the window
// layer fits windows: narrowed to the screen, then lowered to the height its title bar and frame
// leave, the aspect kept, in single precision.
Rect WindowedSize(int32_t screenWidth, int32_t screenHeight) {
    const OsFrameMetrics frame = OsWindow_GetFrameMetrics();
    int32_t width = kGuiWidth, height = kGuiHeight;
    if (screenWidth < width) {
        height = int32_t(float(height) * (float(screenWidth) / float(width)));
        width = screenWidth;
    }
    const int32_t room = screenHeight - frame.captionHeight - 2 * frame.frameHeight;
    if (room < height) {
        width = int32_t(float(width) * (float(room) / float(height)));
        height = room;
    }
    return {0, 0, width, height};
}

// The largest 16:9 rectangle centred in a client area, its offsets truncated.
Rect Picture(int32_t width, int32_t height) {
    const double aspect = double(kGuiWidth) / kGuiHeight;
    if (height > width / aspect) {
        const int32_t top = int32_t((height - width / aspect) / 2);
        return {0, top, width, height - top};
    }
    const int32_t left = int32_t((width - height * aspect) / 2);
    return {left, 0, width - left, height};
}

GuiPoint ToWindow(const Rect& picture, GuiPoint at) {
    return {int32_t(std::lround(picture.left + at.x * double(picture.Width()) / kGuiWidth)),
            int32_t(std::lround(picture.top + at.y * double(picture.Height()) / kGuiHeight))};
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// "NAME VALUE" lines as facts.
ProbeFacts ReadLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return Probe_ReadFacts(lines);
}

double Number(const ProbeFacts& facts, const std::string& name) {
    const auto it = facts.find(name);
    if (it == facts.end() || it->second.empty()) {
        ADD_FAILURE() << "no fact " << name;
        return NAN;
    }
    return std::stod(it->second.front());
}

std::string Text(const ProbeFacts& facts, const std::string& name) {
    const auto it = facts.find(name);
    return it == facts.end() || it->second.empty() ? "(none)" : it->second.front();
}

// The window as the X server has it: "Absolute upper-left X:", "Width:" and the like.
Rect ParseGeometry(const std::string& text) {
    Rect rect;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(line.find_first_not_of(' '), colon);
        const int32_t value = std::atoi(line.c_str() + colon + 1);
        if (key.find("Absolute upper-left X") != std::string::npos) rect.left = value;
        if (key.find("Absolute upper-left Y") != std::string::npos) rect.top = value;
        if (key.find("Width") == 0) rect.right = value;
        if (key.find("Height") == 0) rect.bottom = value;
    }
    rect.right += rect.left;
    rect.bottom += rect.top;
    return rect;
}

struct DisplayCase {
    int32_t width;
    int32_t height;
    bool startFullscreen; // the settings' full screen; the run switches to the other mode
};

std::string CaseName(const testing::TestParamInfo<DisplayCase>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
           (info.param.startFullscreen ? "FullScreenFirst" : "WindowedFirst");
}

// One run of the "display" scenario on its own X server: the recording aims at where the
// geometry above puts each GUI point; each shot the probe asks for is taken as it waits.
class DisplayRun : public testing::TestWithParam<DisplayCase> {
  protected:
    Rect Client(bool fullscreen) const {
        const DisplayCase& c = GetParam();
        return fullscreen ? Rect{0, 0, c.width, c.height} : WindowedSize(c.width, c.height);
    }

    CGameRecording Recording() const {
        using namespace DisplayFrames;
        const bool first = GetParam().startFullscreen;
        const Rect before = Picture(Client(first).Width(), Client(first).Height());
        const Rect after = Picture(Client(!first).Width(), Client(!first).Height());
        CGameRecording recording(kFrames + 10);
        // Onto New Game by way of a pixel beside it, so that the pointer counts as moved.
        const GuiPoint newGame = ToWindow(before, kNewGameAt);
        recording.MouseAt(kNewGame, newGame.x + 1, newGame.y);
        recording.MouseAt(kNewGame + 2, newGame.x, newGame.y);
        recording.HoldButton(1, kNewGame + 4, 3);
        GuiTest_Tap(recording, kInventory, kInventoryKey);
        const GuiPoint slot = ToWindow(before, GuiTest_PlayerCell(kSlotColumn, kSlotRow));
        GuiTest_Click(recording, kSlot, slot.x, slot.y);
        GuiTest_Tap(recording, kCloseInventory, kInventoryKey);
        const GuiPoint aim = ToWindow(before, kAimAt);
        recording.MouseAt(kAim - 1, aim.x + 1, aim.y);
        recording.MouseAt(kAim, aim.x, aim.y);
        GuiTest_Tap(recording, kPause, kEscape);
        const GuiPoint settings = ToWindow(after, kSettingsAt);
        GuiTest_Click(recording, kSettingsRow, settings.x, settings.y);
        return recording;
    }

    // Takes each shot the probe asks for: the screen, and the window's geometry from xwininfo.
    void TakeShots(const std::string& display) {
        std::map<std::string, bool> taken;
        while (!m_ended) {
            for (const char* name : {"menu", "world", "switched"}) {
                const std::string mark = m_folder.Path() + "/shot_" + name;
                if (taken[name] || !Exists(mark)) continue;
                taken[name] = true;
                std::string output, error;
                if (!Python_Run(DISPLAY_SCREEN, {"grab", display, Path(name, ".png")}, &output,
                                &error))
                    m_driven += "grab " + std::string(name) + ": " + error;
                if (!Program_Run("xwininfo", {"-display", display, "-name", GAME_NAME}, &output,
                                 &error))
                    m_driven += "xwininfo " + std::string(name) + ": " + error;
                std::ofstream(Path(name, ".geometry")) << output;
                std::ofstream(mark + ".done") << name << '\n';
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string Path(const std::string& name, const char* extension) const {
        return m_folder.Path() + "/" + name + extension;
    }

    void Run() {
        const DisplayCase& c = GetParam();
        ASSERT_TRUE(Exists("/usr/bin/Xvfb")) << "Xvfb is missing (Debian package xvfb)";
        ASSERT_TRUE(Exists("/usr/bin/xwininfo"))
            << "xwininfo is missing (Debian package x11-utils)";
        CXServer server(c.width, c.height);
        ASSERT_TRUE(server.Running()) << "Xvfb did not start";
        mkdir((m_folder.Path() + "/xdg").c_str(), 0755);
        mkdir((m_folder.Path() + "/xdg/" GAME_NAME).c_str(), 0755);
        std::ofstream(m_folder.Path() + "/xdg/" GAME_NAME "/settings.ini")
            << "[video]\nfullscreen=" << (c.startFullscreen ? 1 : 0) << "\n";
        const std::string recording = m_folder.Path() + "/input.rec";
        ASSERT_TRUE(Recording().Write(recording));

        setenv("GAME_PROBE", "display", 1);
        setenv("LSAN_OPTIONS", "suppressions=" X11_LEAKS, 1);
        std::thread shots([this, &server] { TakeShots(server.Name()); });
        const E2ERun run = E2E_Run(GAME_PROBE_EXECUTABLE, m_folder.Path(),
                                   {"-game", GAME_DATA_FILE, "-playback", recording}, "x11",
                                   server.Name().c_str());
        m_ended = true;
        shots.join();
        unsetenv("GAME_PROBE");
        unsetenv("LSAN_OPTIONS");
        Probe_ExpectClean(run, {"ERROR", "Unable to", "does not exist"});
        m_facts = Probe_ReadFacts(E2E_GameLines(run.output));
        ASSERT_TRUE(m_facts["timeout"].empty()) << run.output;
        EXPECT_EQ(m_driven, "");
    }

    // The shot's window lies on the screen at the mode's size, as the game sees it too; the
    // picture's rectangle on the screen is returned.
    Rect ExpectWindow(const std::string& shot, bool fullscreen) {
        SCOPED_TRACE(shot);
        const DisplayCase& c = GetParam();
        EXPECT_EQ(Number(m_facts, shot + "_taken"), 1);
        EXPECT_EQ(Number(m_facts, shot + "_fullscreen"), fullscreen ? 1 : 0);
        std::ifstream in(Path(shot, ".geometry"));
        const Rect window = ParseGeometry(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        const Rect client = Client(fullscreen);
        EXPECT_EQ(window.Width(), client.Width());
        EXPECT_EQ(window.Height(), client.Height());
        EXPECT_EQ(Number(m_facts, shot + "_window_width"), client.Width());
        EXPECT_EQ(Number(m_facts, shot + "_window_height"), client.Height());
        EXPECT_GE(window.left, 0);
        EXPECT_GE(window.top, 0);
        EXPECT_LE(window.right, c.width);
        EXPECT_LE(window.bottom, c.height);
        const Rect picture = Picture(window.Width(), window.Height());
        return {window.left + picture.left, window.top + picture.top, window.left + picture.right,
                window.top + picture.bottom};
    }

    ProbeFacts Screen(const char* kind, const std::string& shot, const Rect& picture) {
        std::string output, error;
        EXPECT_TRUE(Python_Run(DISPLAY_SCREEN,
                               {kind, Path(shot, ".png"), std::to_string(picture.left),
                                std::to_string(picture.top), std::to_string(picture.right),
                                std::to_string(picture.bottom)},
                               &output, &error))
            << error;
        return ReadLines(output);
    }

    // The hotbar lies centred at the bottom of the picture, at its scaled size; the bars are
    // black.
    void ExpectHotbar(const std::string& shot, bool fullscreen) {
        SCOPED_TRACE(shot);
        const Rect picture = ExpectWindow(shot, fullscreen);
        const ProbeFacts hud = Screen("hud", shot, picture);
        ASSERT_EQ(Number(hud, "hotbar_found"), 1);
        const double scale = picture.Width() / double(kGuiWidth);
        const double tolerance = 2 + scale;
        EXPECT_NEAR(Number(hud, "hotbar_left"), picture.left + kHotbarLeft * scale, tolerance);
        EXPECT_NEAR(Number(hud, "hotbar_right"), picture.left + kHotbarRight * scale, tolerance);
        EXPECT_NEAR(Number(hud, "hotbar_bottom"), picture.top + kHotbarBottom * scale, tolerance);
        EXPECT_LE(Number(hud, "bars"), 0);
    }

    E2EFolder m_folder;
    ProbeFacts m_facts;
    std::atomic<bool> m_ended{false};
    std::string m_driven;
};

TEST_P(DisplayRun, TheGameFitsTheScreenAndClicksLandWhereAimed) {
    ASSERT_NO_FATAL_FAILURE(Run());
    const bool first = GetParam().startFullscreen;

    // The main menu: its three buttons centred on the picture, at their scaled heights.
    const Rect menu = ExpectWindow("menu", first);
    EXPECT_EQ(Number(m_facts, "menu_room"), 1);
    const ProbeFacts buttons = Screen("menu", "menu", menu);
    const double scale = menu.Width() / double(kGuiWidth);
    const double centre = (menu.left + menu.right) / 2.0;
    for (const auto& [name, y] : {std::pair{"new_game", 420}, {"load_game", 500}, {"quit", 580}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Number(buttons, std::string(name) + "_found"), 1);
        EXPECT_NEAR(Number(buttons, std::string(name) + "_centre_x"), centre, 2 + 2 * scale);
        EXPECT_NEAR(Number(buttons, std::string(name) + "_centre_y"), menu.top + y * scale,
                    4 + 8 * scale);
    }
    EXPECT_LE(Number(buttons, "bars"), 0);

    // New Game: the pointer maps onto the button in the room, and the world came.
    EXPECT_NEAR(Number(m_facts, "new_game_room_x"), kNewGameAt.x, 2);
    EXPECT_NEAR(Number(m_facts, "new_game_room_y"), kNewGameAt.y, 2);
    EXPECT_LT(Number(m_facts, "ready_frame"), DisplayFrames::kWorldShot - 5);
    ExpectHotbar("world", first);

    // The inventory's slot: the pointer maps onto the cell, and the click took its stack.
    const GuiPoint cell = GuiTest_PlayerCell(kSlotColumn, kSlotRow);
    EXPECT_NEAR(Number(m_facts, "slot_gui_x"), cell.x, 2);
    EXPECT_NEAR(Number(m_facts, "slot_gui_y"), cell.y, 2);
    EXPECT_EQ(Text(m_facts, "hand"), "'" + std::to_string(kWood) + ":5'");

    // The aim goes from the player, wherever the picture shows it, up to the pointer.
    EXPECT_NEAR(Number(m_facts, "aim_player_gui_x"), kPlayerShownAt.x, 1);
    EXPECT_NEAR(Number(m_facts, "aim_player_gui_y"), kPlayerShownAt.y, 1);
    EXPECT_NEAR(Number(m_facts, "aim_direction"), 90, 1);

    // The other mode, and the pause menu's Settings row clicked in it.
    ExpectHotbar("switched", !first);
    EXPECT_NEAR(Number(m_facts, "settings_gui_x"), kSettingsAt.x, 2);
    EXPECT_NEAR(Number(m_facts, "settings_gui_y"), kSettingsAt.y, 2);
    EXPECT_EQ(Number(m_facts, "settings_open"), 1);
}

// One run per display size; the first mode alternates, so that each mode is seen first (with the
// main menu and the first two clicks) on two sizes and second on the other two.
INSTANTIATE_TEST_SUITE_P(Sizes, DisplayRun,
                         testing::Values(DisplayCase{1366, 768, true},
                                         DisplayCase{1280, 720, false},
                                         DisplayCase{1920, 1080, true},
                                         DisplayCase{2560, 1440, false}),
                         CaseName);

// Which of a picture's three takes is settled: under a heavy load the software renderer now and
// then leaves 64-pixel tiles of one frame undrawn, so that a single take can differ from the next.
std::string SettledTake(const std::string& folder, const std::string& name) {
    std::vector<std::string> arguments = {"settled"};
    for (int32_t take = 0; take < 3; ++take)
        arguments.push_back(folder + name + "_" + std::to_string(take) + ".png");
    std::string output, error;
    EXPECT_TRUE(Python_Run(DISPLAY_SCREEN, arguments, &output, &error)) << error;
    const double take = Number(ReadLines(output), "settled");
    EXPECT_GE(take, 0) << name << ": no two takes of the paused picture agree";
    return take < 0 ? std::string() : name + "_" + std::to_string(int32_t(take));
}

// Noon, paused: the picture with the player's light (level 0, sent below the daylight) and
// without it are the same.
TEST(DisplayNoon, ThePlayersOwnLightLeavesTheDayAsBrightAsWithoutIt) {
    E2EFolder folder;
    const E2ERun run = Probe_RunOnFrames("noon_light", folder.Path(), ProbePicture::Full);
    Probe_ExpectClean(run, {"ERROR", "Unable to", "does not exist"});
    ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    ASSERT_TRUE(facts["timeout"].empty()) << run.output;
    EXPECT_EQ(Number(facts, "player_lights"), 1);
    EXPECT_EQ(Number(facts, "player_light_level"), 0);
    EXPECT_EQ(Number(facts, "light_count"), 1);
    EXPECT_LT(Number(facts, "light_intensity"), 0) << "the daylight exceeds the light's level";
    EXPECT_EQ(Number(facts, "player_lights_after"), 0);
    EXPECT_EQ(Number(facts, "light_count_after"), 0);

    const std::string saves = folder.Path() + "/xdg/" GAME_NAME "/";
    const std::string with = SettledTake(saves, "with_light");
    const std::string without = SettledTake(saves, "without_light");
    ASSERT_FALSE(with.empty() || without.empty());
    EXPECT_EQ(Number(facts, with + "_view_x"), Number(facts, without + "_view_x"));
    EXPECT_EQ(Number(facts, with + "_view_y"), Number(facts, without + "_view_y"));
    const double x = Number(facts, "player_x") - Number(facts, with + "_view_x");
    const double y = Number(facts, "player_y") - Number(facts, with + "_view_y");
    std::string output, error;
    ASSERT_TRUE(Python_Run(DISPLAY_SCREEN,
                           {"compare", saves + with + ".png", saves + without + ".png",
                            std::to_string(x), std::to_string(y), "500"},
                           &output, &error))
        << error;
    const ProbeFacts compared = ReadLines(output);
    EXPECT_LE(Number(compared, "max_difference"), 1);
    EXPECT_NEAR(Number(compared, "near_mean_first"), Number(compared, "near_mean_second"), 0.01);
}

} // namespace
