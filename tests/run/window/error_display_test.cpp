// The error display: the dialog's text, what a shown error records, when it aborts, and the
// headings of the event context.
#include "platform/dialog/dialog.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/input/io_state.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/window/error_display.h"
#include "tests/core/capture_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Raises errors and answers the error dialog without a person, then checks the text shown, the
// state left behind and the dialog's result. The error state, pending room, exit code and settings
// are globals that outlive a test, so the fixture resets them around it. Error_ShowFatal leaves
// its outcome in those globals and on the captured console, while Error_ShowDialog asks a
// replaceable box function and returns 1 for abort and 0 for ignore. The constant is the line that
// precedes the dialog text, even when that text is empty.
const std::string kRule = "\r\n" + std::string(43, '_') + "\r\n";

TEST(ErrorDialogText, LinesBreakWithCarriageReturnsAndTabsBecomeSpaces) {
    // An existing carriage return is not doubled: "one\r\ntwo" stays as it is. Longer runs shrink,
    // so three line feeds between x and y come out as two breaks.
    const struct {
        const char* text;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"a\tb", "a       b"},
        {"one\ntwo", "one\r\ntwo"},
        {"one\r\ntwo\n", "one\r\ntwo\r\n"},
        {"x\n\n\ny", "x\r\n\r\ny"},
        {"x\n\r\r\ny", "x\r\n\r\ny"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Error_DialogText(c.text), kRule + c.shown) << c.text;
}

class ErrorDisplay : public testing::Test {
  protected:
    CaptureConsole console;
    // Declared after console, so it is built once console exists and destroyed before it.
    ConsoleSwap swap{RunnerConsole, &console};

    void SetUp() override {
        g_RunnerSettings.headless = true;
        Error_ResetState();
        PendingRoom = PENDING_ROOM_NONE;
        g_ExitCode = 0;
    }
    void TearDown() override {
        g_RunnerSettings.headless = false;
        g_RunnerSettings.errorDialogs = true;
        g_GameOptions.errorsAbort = false;
        g_ErrorSwallow = false;
        g_EventType = EVENT_TYPE_NONE;
        g_EventNumber = -1;
        Error_ResetState();
        PendingRoom = PENDING_ROOM_NONE;
        g_ExitCode = 0;
    }
};

TEST_F(ErrorDisplay, AnIgnorableErrorIsRecordedAndTheGameGoesOn) {
    // Typed text is put in first, so that the empty string checked below shows the error cleared
    // it.
    IO_SetKeyboardString("typed");
    Error_ShowFatal("first", false);
    EXPECT_STREQ(Error_GetLast(), "first");
    EXPECT_TRUE(Error_GetOccurred());
    EXPECT_EQ(console.text, "ERROR!!! :: first\n");
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    // An ignored error does not block the next one, which replaces the last text.
    Error_ShowFatal("second", false);
    EXPECT_STREQ(Error_GetLast(), "second");
}

TEST_F(ErrorDisplay, AnAbortingErrorEndsTheGameAndLaterErrorsShowNothing) {
    // Either the call's own flag or the errorsAbort option is enough to end the game. The third
    // row turns dialogs off and expects the same result as the second.
    const struct {
        bool abortByDefault;
        bool everyErrorAborts;
        bool dialogs;
    } cases[] = {{true, false, true}, {false, true, true}, {false, true, false}};
    for (const auto& c : cases) {
        // Without this reset the fatal error of the previous row would still be in force, and this
        // row's error would be ignored.
        Error_ResetState();
        console.text.clear();
        PendingRoom = PENDING_ROOM_NONE;
        g_ExitCode = 0;
        g_GameOptions.errorsAbort = c.everyErrorAborts;
        g_RunnerSettings.errorDialogs = c.dialogs;
        Error_ShowFatal("fatal", c.abortByDefault);
        EXPECT_EQ(PendingRoom, PENDING_ROOM_QUIT);
        EXPECT_EQ(g_ExitCode, 1);
        EXPECT_TRUE(Error_FatalShown());
        Error_ShowFatal("later", false);
        EXPECT_STREQ(Error_GetLast(), "fatal");
        EXPECT_EQ(console.text, "ERROR!!! :: fatal\n");
    }
}

TEST_F(ErrorDisplay, ASwallowedErrorWritesNoConsoleLine) {
    g_ErrorSwallow = true;
    Error_ShowFatal("quiet", false);
    EXPECT_TRUE(Error_GetOccurred());
    EXPECT_STREQ(Error_GetLast(), "quiet");
    EXPECT_EQ(console.text, "");
}

TEST_F(ErrorDisplay, TheEventContextHeadsTheMessage) {
    const struct {
        int32_t eventType;
        std::string heading;
    } cases[] = {
        {EVENT_TYPE_NONE, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: "},
        {EVENT_TYPE_ROOM_CREATION, "FATAL ERROR in Room Creation Code for room <undefined>\n\n\n"},
        {EVENT_TYPE_TIMELINE_MOMENT, "ERROR in action number 1\nat time step4 of time line "},
    };
    for (const auto& c : cases) {
        Error_ResetState();
        g_EventType = c.eventType;
        g_EventNumber = 4;
        // The same arguments give a FATAL ERROR or a plain ERROR heading according to the event
        // type. In the timeline row, the 4 after "step" comes from g_EventNumber.
        Error_ReportScriptError("boom", false, true);
        std::string shown = Error_GetLast();
        // Just the start is compared, cut to the heading's length, because more text follows it.
        EXPECT_EQ(shown.substr(0, c.heading.size()), c.heading) << c.eventType;
        EXPECT_NE(shown.find("boom"), std::string::npos);
    }
}

} // namespace

namespace {

// The error box answered from a script of buttons; every showing is recorded.
struct ScriptedBox {
    static inline std::vector<int32_t> answers;
    static inline std::vector<std::string> shown;
    // Hands out the scripted answers from the front, one for a showing. An empty script returns
    // IDCANCEL, which ends the dialog, so a test that scripted too few answers does not loop for
    // ever.
    static int32_t Show(const char* caption, const char* text, bool ignoreAllowed) {
        shown.push_back(std::string(caption) + "|" + text + "|" + (ignoreAllowed ? "I" : "-"));
        if (answers.empty()) return IDCANCEL;
        const int32_t answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

class ErrorDialogBoxTest : public testing::Test {
  protected:
    void SetUp() override {
        ScriptedBox::answers.clear();
        ScriptedBox::shown.clear();
        Error_SetDialogBox(ScriptedBox::Show);
    }
    void TearDown() override { Error_SetDialogBox(nullptr); }
};

TEST_F(ErrorDialogBoxTest, CopyAndClearKeepTheDialogOpenUntilAbortOrIgnore) {
    struct Case {
        bool ignore;
        std::vector<int32_t> answers;
        int32_t result;
        std::vector<std::string> shown;
    };
    // First row traced: Copy reopens the box with boom, Clear reopens it with a single space as
    // its text, Copy reopens it again, and Ignore closes it with 0. That makes four showings for
    // four answers.
    const Case cases[] = {
        {true,
         {IDC_ERROR_COPY, IDC_ERROR_CLEAR, IDC_ERROR_COPY, IDIGNORE},
         0,
         {"Code Error|boom|I", "Code Error|boom|I", "Code Error| |I", "Code Error| |I"}},
        {true, {IDABORT}, 1, {"Code Error|boom|I"}},
        // Without Ignore only Abort closes the box; a box that cannot be shown aborts.
        {false, {IDIGNORE, IDABORT}, 1, {"Code Error|boom|-", "Code Error|boom|-"}},
        {false, {}, 1, {"Code Error|boom|-"}},
        {true, {}, 0, {"Code Error|boom|I"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        ScriptedBox::answers = c.answers;
        ScriptedBox::shown.clear();
        ErrorForm form{"boom", c.ignore};
        EXPECT_EQ(Error_ShowDialog(&form), c.result);
        EXPECT_EQ(ScriptedBox::shown, c.shown);
    }
}

TEST(ErrorDialogHeadless, WithoutADisplayIgnoreWhereOfferedElseAbort) {
    // This test does not use the fixture, so no scripted box is set and the result follows from
    // the form's ignore flag.
    ErrorForm ignorable{"boom", true};
    EXPECT_EQ(Error_ShowDialog(&ignorable), 0);
    ErrorForm fatal{"boom", false};
    EXPECT_EQ(Error_ShowDialog(&fatal), 1);
}

} // namespace
