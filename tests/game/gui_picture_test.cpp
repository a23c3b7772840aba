// The in-game windows as a player sees them: a new game, full screen, the pause menu (Escape),
// the inventory (E) and the creative window (I) opened by their keys over the veiled world. Each
// window's frame and its first cell (a menu row, a slot) are read in the pixels of the back buffer
// and, on a real X server (Xvfb), of the window on the screen too.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/gui_picture_frames.h"
#include "tests/game/gui_test_support.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"
#include "tests/support/x_server.h"

namespace {

using GuiPictureFrames::kShown;

constexpr int32_t kGuiWidth = 1920;
constexpr int32_t kGuiHeight = 1080;
constexpr int32_t kObjCreative = 45;
constexpr int32_t kObjPauseMenu = 48;
constexpr int32_t kObjPlayerInventory = 50;
// Shares of lit pixels along the inside of each edge of a window's box, and of lit and dark
// pixels in its first cell.
constexpr double kEdgeLit = 0.9;
constexpr double kCellLit = 0.2;
constexpr double kCellDark = 0.005;

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The sides of a "left|top|right|bottom" fact, its quotes dropped.
std::vector<double> Box(const std::string& text) {
    std::vector<double> box;
    std::istringstream in(text.substr(!text.empty() && text.front() == '\'' ? 1 : 0));
    for (std::string side; std::getline(in, side, '|');)
        box.push_back(std::atof(side.c_str()));
    return box;
}

std::string Fact(const ProbeFacts& facts, const std::string& name) {
    const auto it = facts.find(name);
    return it == facts.end() || it->second.empty() ? "" : it->second.front();
}

double Number(const ProbeFacts& facts, const std::string& name) {
    const std::string text = Fact(facts, name);
    return text.empty() ? NAN : std::atof(text.c_str());
}

struct PictureCase {
    const char* name;
    bool realWindow; // the x11 driver on an Xvfb screen, else the offscreen driver
};

class GuiPicture : public testing::TestWithParam<PictureCase> {
  protected:
    std::string Path(const std::string& name) const { return m_folder.Path() + "/" + name; }

    // Answers each shot the probe asks for, taking the screen first on a real X server.
    void TakeShots(const std::string& display) {
        std::map<std::string, bool> taken;
        while (!m_ended) {
            for (const auto& shown : kShown) {
                const std::string mark = Path(std::string("shot_") + shown.name);
                if (taken[shown.name] || !Exists(mark)) continue;
                taken[shown.name] = true;
                std::string output, error;
                if (!display.empty() &&
                    !Python_Run(GUI_PICTURE,
                                {"grab", display, Path(shown.name + std::string(kScreen))}, &output,
                                &error))
                    m_driven += std::string("grab ") + shown.name + ": " + error;
                std::ofstream(mark + ".done") << shown.name << '\n';
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void Run() {
        const bool real = GetParam().realWindow;
        ASSERT_TRUE(!real || Exists("/usr/bin/Xvfb")) << "Xvfb is missing (Debian package xvfb)";
        std::optional<CXServer> server;
        if (real) {
            server.emplace(kGuiWidth, kGuiHeight);
            ASSERT_TRUE(server->Running()) << "Xvfb did not start";
        }
        CGameRecording recording(GuiPictureFrames::kFrames + 10);
        for (const auto& shown : kShown) {
            GuiTest_Tap(recording, shown.open, shown.key);
            GuiTest_Tap(recording, shown.shot + 6, shown.key);
        }
        const std::string input = Path("input.rec");
        ASSERT_TRUE(recording.Write(input));

        setenv("GAME_PROBE", "gui_picture", 1);
        setenv("GAME_PROBE_FRAME_CLOCK", "1", 1);
        if (real) setenv("LSAN_OPTIONS", "suppressions=" X11_LEAKS, 1);
        const std::string display = real ? server->Name() : "";
        std::thread shots([this, display] { TakeShots(display); });
        const E2ERun run = E2E_Run(GAME_PROBE_EXECUTABLE, m_folder.Path(),
                                   {"-game", GAME_DATA_FILE, "-playback", input},
                                   real ? "x11" : "offscreen", real ? display.c_str() : nullptr);
        m_ended = true;
        shots.join();
        for (const char* name : {"GAME_PROBE", "GAME_PROBE_FRAME_CLOCK", "LSAN_OPTIONS"})
            unsetenv(name);
        Probe_ExpectClean(run, {"ERROR", "Unable to", "does not exist"});
        m_facts = Probe_ReadFacts(E2E_GameLines(run.output));
        ASSERT_TRUE(m_facts["timeout"].empty()) << run.output;
        EXPECT_EQ(m_driven, "");
    }

    // The window's frame or panel covers the inside of each edge of its box, and its first cell
    // (a menu row with its dark label, a tab, a slot with its item) shows lit and dark pixels.
    void ExpectWindowDrawn(const std::string& picture, const std::string& window) {
        SCOPED_TRACE(picture + " " + window);
        const std::vector<double> box = Box(Fact(m_facts, window + "_box"));
        const std::vector<double> cell = Box(Fact(m_facts, window + "_cell"));
        ASSERT_EQ(box.size(), 4u);
        ASSERT_EQ(cell.size(), 4u);
        std::vector<std::string> arguments = {"window", picture};
        for (const std::vector<double>* b : {&box, &cell})
            for (double side : *b)
                arguments.push_back(std::to_string(side));
        std::string output, error;
        ASSERT_TRUE(Python_Run(GUI_PICTURE, arguments, &output, &error)) << error;
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        const ProbeFacts seen = Probe_ReadFacts(lines);
        for (const char* edge : {"edge_left", "edge_top", "edge_right", "edge_bottom"})
            EXPECT_GT(Number(seen, edge), kEdgeLit) << edge << " of the frame is not drawn";
        EXPECT_GT(Number(seen, "cell_lit"), kCellLit);
        EXPECT_GT(Number(seen, "cell_dark"), kCellDark);
    }

    static constexpr const char* kScreen = "_screen.png";
    E2EFolder m_folder;
    ProbeFacts m_facts;
    std::atomic<bool> m_ended{false};
    std::string m_driven;
};

TEST_P(GuiPicture, EachWindowShowsItsFrameAndCells) {
    ASSERT_NO_FATAL_FAILURE(Run());
    const std::map<std::string, std::vector<int32_t>> kinds = {
        {"pause", {kObjPauseMenu}},
        {"inventory", {kObjPlayerInventory}},
        {"creative", {kObjCreative, kObjPlayerInventory}},
    };
    for (const auto& shown : kShown) {
        const std::vector<int32_t>& expected = kinds.at(shown.name);
        ASSERT_EQ(Number(m_facts, std::string(shown.name) + "_windows"), double(expected.size()))
            << shown.name << " is not open";
        std::vector<std::string> pictures = {
            Path(std::string("xdg/" GAME_NAME "/") + shown.name + ".png")};
        if (GetParam().realWindow) pictures.push_back(Path(shown.name + std::string(kScreen)));
        for (size_t i = 0; i < expected.size(); ++i) {
            const std::string window = std::string(shown.name) + "_" + std::to_string(i);
            EXPECT_EQ(Number(m_facts, window + "_object"), expected[i]);
            for (const std::string& picture : pictures)
                ExpectWindowDrawn(picture, window);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, GuiPicture,
                         testing::Values(PictureCase{"Offscreen", false},
                                         PictureCase{"RealWindow", true}),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
