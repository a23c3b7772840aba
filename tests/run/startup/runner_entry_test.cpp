// The pieces of the process entry: the command line made of the arguments, the '@' unpacking
// of the working folder and the scheduler resolution with its sleep margin.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/code/settings/runner_settings.h"
#include "runner/core/threads/timing.h"
#include "runner/run/frame/scheduler_resolution.h"
#include "runner/run/startup/at_names.h"
#include "runner/run/startup/command_line.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/core/capture_console.h"

namespace fs = std::filesystem;

namespace {

// Takes the strings by value because argv needs writable char pointers; they point into these
// copies, which live until the call returns.
std::string LineOf(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return Runner_CommandLineFromArgs(int(argv.size()), argv.data());
}

TEST(CommandLineFromArgs, QuotesWhatTheTokenizerWouldSplit) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // The program name is dropped. An empty argument becomes "" so that it is not lost, a space or
    // tab brings quotes around the argument, and a quote inside an argument is left out, so a"b
    // gives ab.
    const Case cases[] = {
        {{"runner"}, ""},
        {{"runner", "-game", "data.win"}, "-game data.win"},
        {{"runner", "-game", "my game/data.win"}, "-game \"my game/data.win\""},
        {{"runner", "-dir", ""}, "-dir \"\""},
        {{"runner", "-game", "a\"b"}, "-game ab"},
        {{"runner", "tab\there"}, "\"tab\there\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineOf(c.args), c.line);
}

TEST(CommandLineFromArgs, RoundTripsThroughTheTokenizer) {
    const std::string line = LineOf({"runner", "-game", "my game/data.win", "-headless"});
    g_RunnerSettings = RunnerSettings();
    Runner_ParseCommandLine(line.c_str());
    EXPECT_EQ(g_RunnerSettings.gameFile.value_or(""), "my game/data.win");
    EXPECT_TRUE(g_RunnerSettings.headless);
    // The settings are shared by the whole process, so the parsed game file and headless flag must
    // not reach later tests.
    g_RunnerSettings = RunnerSettings();
}

// Fixture for Runner_UnpackAtNames, which takes no path and works on the current folder. The tests
// run in a "work" folder one level below the temporary one, so a file that climbed out through
// ".." would land in m_folder, where a test can look for it.
class AtNames : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/at_names_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_saved = fs::current_path();
        fs::create_directories(m_folder + "/work");
        fs::current_path(m_folder + "/work");
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so that later tests do not start in a current
        // folder that is gone.
        fs::current_path(m_saved);
        fs::remove_all(m_folder);
    }
    static void Write(const std::string& name, const std::string& text = "x") {
        std::ofstream(name) << text;
    }
    // A file that cannot be opened reads as "", so comparing contents also checks that the file
    // exists.
    static std::string Read(const std::string& name) {
        std::ifstream in(name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_folder;
    fs::path m_saved;
};

TEST_F(AtNames, EachAtBecomesAFolder) {
    // Two '@' make two folder levels, a/b/c, and "a@d" has to share the folder "a" with it.
    Write("a@b@c", "abc");
    Write("a@d");
    Write("plain");
    Runner_UnpackAtNames();
    EXPECT_EQ(Read("a/b/c"), "abc");
    EXPECT_TRUE(fs::exists("a/d"));
    EXPECT_FALSE(fs::exists("a@b@c"));
    EXPECT_TRUE(fs::exists("plain"));
}

TEST_F(AtNames, LeavesWhatIsNotAPlainWritableVisibleFile) {
    fs::create_directory("dir@x");
    Write(".hidden@x");
    Write("locked@x");
    // On POSIX a rename needs write permission on the folder, not on the file, so the file's own
    // mode has to be checked for it to stay.
    chmod("locked@x", 0444);
    Runner_UnpackAtNames();
    EXPECT_TRUE(fs::is_directory("dir@x"));
    EXPECT_TRUE(fs::exists(".hidden@x"));
    EXPECT_FALSE(fs::exists("dir"));
    EXPECT_FALSE(fs::exists(".hidden"));
    if (geteuid() != 0) { // root writes anything
        EXPECT_TRUE(fs::exists("locked@x"));
        EXPECT_FALSE(fs::exists("locked"));
    }
}

TEST_F(AtNames, NeverMovesAFileOutOfTheWorkingFolder) {
    // Read as paths, these names hold a ".." or "." part, or an empty part at the start, middle or
    // end. Each file contains its own name, so the read below shows that it is still in place and
    // unchanged.
    for (const char* name : {"..@escaped", "@rooted", "up@..@..@escaped", "a@@b", "end@", ".@x"})
        Write(name, name);
    Runner_UnpackAtNames();
    for (const char* name : {"..@escaped", "@rooted", "up@..@..@escaped", "a@@b", "end@", ".@x"})
        EXPECT_EQ(Read(name), name);
    EXPECT_FALSE(fs::exists(m_folder + "/escaped"));
    EXPECT_FALSE(fs::exists("/rooted"));
    // The name is refused as a whole, before its harmless first part becomes a folder.
    EXPECT_FALSE(fs::exists("up"));
}

TEST_F(AtNames, DoesNotReplaceAnExistingFile) {
    fs::create_directory("s");
    Write("s/f", "old");
    Write("s@f", "new");
    Runner_UnpackAtNames();
    EXPECT_EQ(Read("s/f"), "old");
    EXPECT_EQ(Read("s@f"), "new");
}

TEST_F(AtNames, NeverPassesThroughASymbolicLink) {
    fs::create_directories(m_folder + "/outside");
    fs::create_directories("real/deeper");
    // The links cover a first part, a later part, a link that stays inside the working folder and
    // one whose target does not exist.
    fs::create_directory_symlink(m_folder + "/outside", "away");
    fs::create_directory_symlink(m_folder + "/outside", "real/away");
    fs::create_directory_symlink("real", "inner");
    fs::create_symlink(m_folder + "/missing", "dangling");
    const char* names[] = {"away@f", "real@away@f", "inner@deeper@f", "dangling@f"};
    for (const char* name : names)
        Write(name, name);
    // Uses the same real folders without a link, to show that the links are what holds the other
    // files back.
    Write("real@deeper@kept", "kept");
    Runner_UnpackAtNames();
    for (const char* name : names)
        EXPECT_EQ(Read(name), name);
    EXPECT_TRUE(fs::is_empty(m_folder + "/outside"));
    EXPECT_FALSE(fs::exists(m_folder + "/missing"));
    // "inner" leads to "real", so this is where inner@deeper@f would have arrived.
    EXPECT_FALSE(fs::exists("real/deeper/f"));
    EXPECT_EQ(Read("real/deeper/kept"), "kept");
}

// Fixture for the scheduler period, which also changes the global sleep margin. The capabilities
// are read first because a period is clamped to them, and the runner console is captured so that
// the messages can be compared.
class SchedulerResolution : public testing::Test {
  protected:
    void SetUp() override {
        m_savedMargin = g_SleepMargin;
        SchedulerResolution_ReadCaps();
    }
    void TearDown() override {
        // Unsetting a period writes the margin back, so it has to come before the saved margin is
        // restored, or it could overwrite it.
        SchedulerResolution_Set(0);
        g_SleepMargin = m_savedMargin;
    }
    CaptureConsole m_console;
    // Declared after m_console because it takes its address.
    ConsoleSwap m_swap{RunnerConsole, &m_console};
    int32_t m_savedMargin = 0;
};

TEST_F(SchedulerResolution, LowersTheSleepMarginWhileAPeriodIsInForce) {
    g_SleepMargin = 10;
    SchedulerResolution_Set(1);
    EXPECT_EQ(SchedulerResolution_Get(), 1u);
    EXPECT_EQ(g_SleepMargin, 1);
    SchedulerResolution_Set(0);
    EXPECT_EQ(SchedulerResolution_Get(), 0u);
    EXPECT_EQ(g_SleepMargin, 10);
    EXPECT_EQ(m_console.text, "Setting scheduler resolution to 1\n"
                              "Unsetting previous scheduler resolution of 1\n");
}

TEST_F(SchedulerResolution, ClampsThePeriodToTheTimerCapabilities) {
    const TimerCaps caps = SchedulerResolution_ReadCaps();
    g_SleepMargin = 10;
    SchedulerResolution_Set(int32_t(caps.maximumPeriod) + 5);
    EXPECT_EQ(SchedulerResolution_Get(), caps.maximumPeriod);
    EXPECT_EQ(g_SleepMargin, 10); // a longer period leaves the margin
    // A negative period counts as none: it ends the one in force and leaves 0.
    SchedulerResolution_Set(-3);
    EXPECT_EQ(SchedulerResolution_Get(), 0u);
}

TEST_F(SchedulerResolution, ASecondPeriodRestoresTheMarginOfTheFirst) {
    g_SleepMargin = 10;
    SchedulerResolution_Set(4);
    // The first period must be undone before the second is applied. If the margin of 4 were kept
    // as the one to restore, the last check would find 4 and not 10.
    SchedulerResolution_Set(2);
    EXPECT_EQ(g_SleepMargin, 2);
    SchedulerResolution_Set(0);
    EXPECT_EQ(g_SleepMargin, 10);
}

} // namespace
