// TConsole: which file each console appends to, standard output with its line ends
// normalised, the callback, the debugger link, the standard-error copy, and the 4 KB line.
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/debug/debug_output.h"
#include "runner/run/startup/command_line.h"
#include "runner/run/startup/tconsole.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Prints through the three console objects and compares the bytes that reach each destination. A
// test first feeds settings through Runner_ParseCommandLine, hooks the callback or the debugger
// link if it needs them, starts the capture, prints, and then reads the results. Settings,
// callback and link are process-wide, so the fixture puts them back after a test. The callback's
// text is gathered in a global because the hook is a plain function without a context argument.
std::string g_callbackText;

void Callback(const char* text) {
    g_callbackText += text;
}

class TConsoleTest : public testing::Test {
  protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("tconsole-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        g_RunnerSettings = RunnerSettings();
        g_callbackText.clear();
    }
    void TearDown() override {
        TConsole_SetOutputCallback(nullptr);
        Debug_SetConnected(false);
        // Taking the debugger text also empties it, so a test that stopped early leaves nothing
        // for the next one.
        Debug_TakeOutput();
        g_RunnerSettings = RunnerSettings();
        fs::remove_all(m_folder);
    }
    std::string Path(const char* name) const { return (m_folder / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A missing file gets its own marker, so a failed comparison tells it apart from a file
        // that exists but is empty.
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    fs::path m_folder;
};

TEST_F(TConsoleTest, EachConsoleAppendsToItsFile) {
    const std::string out = Path("out.txt");
    const std::string debug = Path("debug.txt");
    { std::ofstream(out) << "before\n"; }
    const std::string line = "-output \"" + out + "\" -debugoutput \"" + debug + "\"";
    Runner_ParseCommandLine(line.c_str());

    testing::internal::CaptureStdout();
    StartupConsole->Output("start %d\r\n", 1);
    RunnerConsole->Output("runner %s\n\r", "x");
    DebugConsole->Output("debug\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "start 1\nrunner x\ndebug\n");
    // The first line was written before the console opened the file, so its survival proves
    // appending. The file keeps the carriage return that standard output drops.
    EXPECT_EQ(Read(out), "before\nstart 1\r\n");
    EXPECT_EQ(Read(debug), "runner x\n\rdebug\n");
}

TEST_F(TConsoleTest, WithoutFilesOnlyStandardOutput) {
    Runner_ParseCommandLine("");
    testing::internal::CaptureStdout();
    StartupConsole->Output("a\r\n\r\nb\n\n\r");
    // A null text is accepted and adds nothing to the captured output.
    const char* none = nullptr;
    RunnerConsole->Output(none, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\n\nb\n\n");
}

TEST_F(TConsoleTest, AFileThatCannotBeOpenedLeavesTheOtherOutputs) {
    // Path("") ends in a separator and names the folder itself, which cannot be opened for writing
    // as a file.
    const std::string line = "-output \"" + Path("") + "\"";
    Runner_ParseCommandLine(line.c_str());
    TConsole_SetOutputCallback(&Callback);
    testing::internal::CaptureStdout();
    StartupConsole->Output("still here\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still here\n");
    EXPECT_EQ(g_callbackText, "still here\n");
}

TEST_F(TConsoleTest, CallbackDebuggerLinkAndStandardError) {
    Runner_ParseCommandLine("-outputdebugstring");
    TConsole_SetOutputCallback(&Callback);
    Debug_SetConnected(true);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RunnerConsole->Output("line %s\r\n", "one");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line one\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line one\n");
    EXPECT_EQ(g_callbackText, "line one\r\n");
    EXPECT_EQ(Debug_TakeOutput(), "line one\r\n");

    Debug_SetConnected(false);
    testing::internal::CaptureStdout();
    RunnerConsole->Output("unlinked\n");
    // Ends the capture and drops its text; without this, standard output would stay redirected.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Debug_TakeOutput(), "");
}

TEST_F(TConsoleTest, LinesAreCutAt4095Characters) {
    Runner_ParseCommandLine("");
    TConsole_SetOutputCallback(&Callback);
    // 5000 characters exceed the limit: 4095 reach the callback and the last 905 are dropped, as a
    // 4096-byte buffer with a terminating zero would give.
    const std::string longText(5000, 'z');
    testing::internal::CaptureStdout();
    StartupConsole->Output("%s", longText.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_callbackText, std::string(4095, 'z'));
}

} // namespace
