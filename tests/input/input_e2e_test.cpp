// The runner end to end on a real window: an X server of its own (Xvfb) with xdotool typing,
// clicking, scrolling and moving over the running input game, recorded with -record; the
// recording read back with Python's struct, and played back with -playback on the offscreen
// driver, giving the same events and the same typed text. An asynchronous dialog is answered in
// its own window while the game runs on. A signal to end ends the game as closing its window
// does.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/input/input_e2e_game.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/program_run.h"
#include "tests/support/python_run.h"

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// An Xvfb server on a display it picks itself (-displayfd: tests running side by side never race
// for one), stopped with the object.
class XServer {
  public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it is ready; end of file means it failed.
        std::string number;
        char c;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            Stop();
        else
            m_name = ":" + number;
    }
    ~XServer() { Stop(); }
    bool Running() const { return m_pid > 0; }
    const std::string& Name() const { return m_name; }

  private:
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t m_pid = -1;
    std::string m_name;
};

std::string Xdotool(const std::vector<std::string>& args) {
    std::string output, error;
    if (!Program_Run("xdotool", args, &output, &error)) return "failed: " + error;
    return output;
}

// A window of the game (found by its class) that the test wants, waited for up to 10 s.
std::string FindGameWindow(bool (*wanted)(const std::string& id)) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string all = Xdotool({"search", "--onlyvisible", "--class", "input_e2e_game"});
        for (size_t at = 0; all.rfind("failed", 0) != 0 && at < all.size();) {
            const size_t end = all.find('\n', at);
            const std::string id = all.substr(at, end - at);
            if (wanted(id)) return id;
            at = end == std::string::npos ? all.size() : end + 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

// The game's 800 x 480 window (its title is not matched).
bool IsMainWindow(const std::string& id) {
    return Xdotool({"getwindowgeometry", id}).find("800x480") != std::string::npos;
}

// The dialog asking for a name: its title starts with the prompt.
bool IsNameDialog(const std::string& id) {
    return Xdotool({"getwindowname", id}).rfind("Name?", 0) == 0;
}

// Waits up to 30 s for the game to leave the mark file, then finds the window and gives it the
// focus, asking again until the server says it has it (a busy machine can map the window late):
// its id, or none with the reason in driven.
std::string FocusOnceMarked(const std::string& mark, bool (*wanted)(const std::string& id),
                            std::string& driven) {
    for (int wait = 0; wait < 300 && !Exists(mark); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string id = FindGameWindow(wanted);
    if (id.empty()) {
        driven = "no such window";
        return id;
    }
    std::string focused;
    for (int attempt = 0; attempt < 50 && focused != id; ++attempt) {
        driven += Xdotool({"windowfocus", "--sync", id});
        focused = Xdotool({"getwindowfocus"});
        focused.erase(focused.find_last_not_of('\n') + 1);
        if (focused != id) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (focused != id) driven += "window " + id + " never had the focus (" + focused + ")";
    return id;
}

// Children reach the server's display; the X libraries' leaks are not reported.
void UseDisplay(const XServer& server) {
    ASSERT_TRUE(Exists("/usr/bin/Xvfb")) << "Xvfb is missing (Debian package xvfb)";
    ASSERT_TRUE(Exists("/usr/bin/xdotool")) << "xdotool is missing (Debian package xdotool)";
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    setenv("LSAN_OPTIONS", "suppressions=" TEST_SOURCE_DIR "/x11_leaks.supp", 1);
}

// Waits up to 30 s for a frame record of the recording that the game writes as it runs to
// satisfy the condition (given the record's bytes); whether one did.
bool Recorded(const std::string& path, const std::function<bool(const uint8_t*)>& condition) {
    constexpr size_t kRecord = 5146;
    for (int wait = 0; wait < 3000; ++wait) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord)
            if (condition(bytes.data() + at)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int32_t RecordWord(const uint8_t* record, size_t at) {
    int32_t value;
    std::memcpy(&value, record + at, 4);
    return value;
}

// A record's mouse position, text typed so far, and device 0's left button and wheel.
bool MouseAt(const uint8_t* record, int32_t x, int32_t y) {
    return RecordWord(record, 5138) == x && RecordWord(record, 5142) == y;
}
bool Typed(const uint8_t* record, const char* text) {
    for (size_t i = 0;; ++i) {
        const int32_t c = RecordWord(record, 4 + 4 * i);
        if (c != text[i]) return false;
        if (c == 0) return true;
    }
}
bool LeftPressed(const uint8_t* record) {
    return record[5060] != 0;
}
bool WheelUp(const uint8_t* record) {
    return record[5110] != 0;
}

void WriteGame(const std::string& folder) {
    const std::vector<uint8_t> file = InputE2EGame_Build();
    std::ofstream(folder + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

TEST(InputEndToEnd, RealInputIsRecordedAndPlayedBack) {
    XServer server;
    ASSERT_NO_FATAL_FAILURE(UseDisplay(server));

    E2EFolder folder;
    WriteGame(folder.Path());
    std::string driven;
    // The game ends itself after two minutes if the keys never come.
    setenv("INPUT_E2E_FRAMES", "7200", 1);
    std::thread driver([&driven, &folder] {
        const std::string id = FocusOnceMarked(folder.Path() + "/running", IsMainWindow, driven);
        if (id.empty()) return;
        // Each step waits until the game has recorded the one before.
        const std::string recording = folder.Path() + "/input.rec";
        const auto step = [&](const std::vector<std::string>& args, const char* what,
                              const std::function<bool(const uint8_t*)>& seen) {
            driven += Xdotool(args);
            if (!Recorded(recording, seen)) driven += std::string("never recorded: ") + what;
        };
        step({"mousemove", "--window", id, "40", "30"}, "the mouse at 40,30",
             [](const uint8_t* r) { return MouseAt(r, 40, 30); });
        step({"type", "--delay", "120", "ab"}, "the text ab",
             [](const uint8_t* r) { return Typed(r, "ab"); });
        step({"mousemove", "--window", id, "50", "60"}, "the mouse at 50,60",
             [](const uint8_t* r) { return MouseAt(r, 50, 60); });
        step({"click", "1"}, "the click", LeftPressed);
        step({"click", "4"}, "the wheel", WheelUp);
        driven += Xdotool({"key", "q"});
    });
    const E2ERun live =
        E2E_Run(INPUT_E2E_GAME, folder.Path(), {"-game", "game.win", "-record", "input.rec"}, "x11",
                server.Name().c_str());
    driver.join();
    unsetenv("DISPLAY");
    unsetenv("INPUT_E2E_FRAMES");
    unsetenv("LSAN_OPTIONS");
    ASSERT_EQ(live.exitCode, 0) << live.output << "\ndriver: " << driven;
    const std::vector<std::string> lines = E2E_GameLines(live.output);
    auto has = [&lines](const std::string& part) {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("press 65")) << live.output;
    EXPECT_TRUE(has("release 65")) << live.output;
    EXPECT_TRUE(has("press 66")) << live.output;
    EXPECT_TRUE(has("left down at 50,60")) << live.output;
    EXPECT_TRUE(has("left up at 50,60")) << live.output;
    EXPECT_TRUE(has("wheel up at 50,60")) << live.output;
    EXPECT_TRUE(has("press 81")) << live.output;
    EXPECT_TRUE(has("typed 'abq'")) << live.output;

    // Every frame is one record of 5,146 bytes; the typed text grows in them.
    std::string parsed, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/recording_reference.py",
                           {"frames", folder.Path() + "/input.rec"}, &parsed, &error))
        << error;
    EXPECT_NE(parsed.find("rest 0\n"), std::string::npos) << parsed.substr(0, 40);
    EXPECT_NE(parsed.find("'ab'"), std::string::npos);
    EXPECT_NE(parsed.find(" 50 60 [1]"), std::string::npos) << "the click's frame";

    // Played back without a display or any input: the same events in the same frames, with the
    // desktop cursor where it was.
    const E2ERun replay =
        E2E_Run(INPUT_E2E_GAME, folder.Path(), {"-game", "game.win", "-playback", "input.rec"});
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(E2E_GameLines(replay.output), lines) << replay.output;
}

TEST(InputEndToEnd, ARecordingCutShortEndsTheInput) {
    E2EFolder folder;
    WriteGame(folder.Path());
    // One and a half records: the whole one plays, the cut one is not applied.
    std::vector<char> bytes(5146 + 2573, 0);
    bytes[4] = 'x';        // the typed text
    bytes[4112 + 'A'] = 1; // A held
    bytes[4624 + 'A'] = 1; // A pressed
    bytes[5060] = 1;       // the left button of device 0 pressed
    bytes[5130] = 90;      // the desktop cursor at (90, 80)
    bytes[5134] = 80;
    bytes[5138] = 40; // the mouse at (40, 30)
    bytes[5142] = 30;
    bytes[5146 + 4] = 'z'; // the cut record's text
    std::ofstream(folder.Path() + "/cut.rec", std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    setenv("INPUT_E2E_FRAMES", "5", 1);
    const E2ERun replay =
        E2E_Run(INPUT_E2E_GAME, folder.Path(), {"-game", "game.win", "-playback", "cut.rec"});
    unsetenv("INPUT_E2E_FRAMES");
    EXPECT_EQ(replay.exitCode, 3) << replay.output;
    const std::vector<std::string> lines = E2E_GameLines(replay.output);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "frame 0 press 65"), lines.end())
        << replay.output;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "typed 'x'"), lines.end()) << replay.output;
    // The 320 x 240 room fills the 800 x 480 window: (40 * 320 / 800, 30 * 240 / 480); the
    // desktop cursor is the recorded one, not the live one.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "frame 0 left down at 40,30 room 16,15 desktop 90,80"),
              lines.end())
        << replay.output;
}

TEST(InputEndToEnd, AnAsynchronousDialogLeavesTheGameRunningAndDeliversWhatWasTyped) {
    XServer server;
    ASSERT_NO_FATAL_FAILURE(UseDisplay(server));
    E2EFolder folder;
    WriteGame(folder.Path());
    setenv("INPUT_E2E_DIALOG", "1", 1);
    setenv("INPUT_E2E_FRAMES", "7200", 1);
    std::string driven;
    std::thread driver([&driven, &folder] {
        // The game's thirtieth step, with the dialog asked for in its first.
        if (FocusOnceMarked(folder.Path() + "/asked", IsNameDialog, driven).empty()) return;
        driven += Xdotool({"type", "--delay", "100", "hello"});
        driven += Xdotool({"key", "Return"});
    });
    const E2ERun run =
        E2E_Run(INPUT_E2E_GAME, folder.Path(), {"-game", "game.win"}, "x11", server.Name().c_str());
    driver.join();
    unsetenv("INPUT_E2E_DIALOG");
    unsetenv("INPUT_E2E_FRAMES");
    unsetenv("DISPLAY");
    unsetenv("LSAN_OPTIONS");
    EXPECT_EQ(run.exitCode, 0) << run.output << driven;
    int frame = 0;
    char result[32] = {};
    for (const std::string& line : E2E_GameLines(run.output))
        std::sscanf(line.c_str(), "frame %d dialog status 1 result '%31[^']'", &frame, result);
    EXPECT_EQ(std::string(result), "hello") << run.output << driven;
    EXPECT_GE(frame, 30) << "the game ran on while the dialog was up";
}

TEST(InputEndToEnd, InterruptAndTerminateEndTheGameAsClosingItsWindowDoes) {
    for (int signal : {SIGINT, SIGTERM}) {
        E2EFolder folder;
        WriteGame(folder.Path());
        // Should the signal do nothing, the game ends itself with code 3 after a minute.
        setenv("INPUT_E2E_FRAMES", "3600", 1);
        std::thread sender([&folder, signal] {
            const std::string running = folder.Path() + "/running";
            pid_t pid = 0;
            for (int wait = 0; wait < 300 && pid <= 0; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::ifstream(running) >> pid;
            }
            if (pid > 0) kill(pid, signal);
        });
        const E2ERun run = E2E_Run(INPUT_E2E_GAME, folder.Path(), {"-game", "game.win"});
        sender.join();
        unsetenv("INPUT_E2E_FRAMES");
        EXPECT_EQ(run.exitCode, 0) << signal << run.output;
        const std::vector<std::string> lines = E2E_GameLines(run.output);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "###game_end###254"), lines.end())
            << signal << run.output;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "typed ''"), lines.end())
            << signal << " the Game End event ran";
    }
}

} // namespace
