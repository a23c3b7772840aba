// Error_Report on the display path: error_last, error_occurred, the console line, the quit
// request, the swallow flag and the 1,024-character cut.
#include "runner/code/error.h"
#include "runner/code/script_call.h"
#include "runner/code/script_convert.h"
#include "runner/core/console.h"
#include "runner/core/rvalue.h"
#include "runner/run/error_display.h"
#include "runner/run/run_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

struct CaptureConsole : tagIConsole {
    std::string text;
    void Output(const char* format, ...) override {
        char buffer[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        text += buffer;
    }
};

class ErrorReportTest : public testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* saved = nullptr;
    void SetUp() override {
        saved = RunnerConsole;
        RunnerConsole = &console;
        Error_ResetState();
        PendingRoom = PENDING_ROOM_NONE;
        g_ErrorSwallow = false;
        g_ErrorSeen = false;
    }
    void TearDown() override {
        Error_ResetState();
        PendingRoom = PENDING_ROOM_NONE;
        g_ErrorSwallow = false;
        RunnerConsole = saved;
    }
};

TEST_F(ErrorReportTest, AnErrorIsShownOnceAndEndsTheGame) {
    EXPECT_STREQ(Error_GetLast(), "");
    Error_Report("bad value %d", 7);
    EXPECT_STREQ(Error_GetLast(), "bad value 7");
    EXPECT_TRUE(Error_GetOccurred());
    EXPECT_TRUE(Error_FatalShown());
    EXPECT_EQ(PendingRoom, PENDING_ROOM_QUIT);
    EXPECT_EQ(console.text, "ERROR!!! :: bad value 7\n");
    // Once a fatal error is shown, later errors change nothing.
    Error_Report("second");
    EXPECT_STREQ(Error_GetLast(), "bad value 7");
    EXPECT_EQ(console.text, "ERROR!!! :: bad value 7\n");
    Error_ResetState();
    EXPECT_STREQ(Error_GetLast(), "");
    EXPECT_FALSE(Error_GetOccurred());
    EXPECT_FALSE(Error_FatalShown());
}

TEST_F(ErrorReportTest, AnErrorThatDoesNotAbortLeavesTheGameRunning) {
    Error_ShowFatal("first", false);
    Error_ShowFatal("second", false);
    EXPECT_STREQ(Error_GetLast(), "second");
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
    EXPECT_EQ(console.text, "ERROR!!! :: first\nERROR!!! :: second\n");
}

TEST_F(ErrorReportTest, SwallowedErrorsOnlySetTheSeenFlag) {
    g_ErrorSwallow = true;
    Error_Report("quiet");
    EXPECT_TRUE(g_ErrorSeen);
    EXPECT_FALSE(Error_GetOccurred());
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
    EXPECT_EQ(console.text, "");
}

TEST_F(ErrorReportTest, LongReportsAreCut) {
    std::string text(3000, 'x');
    Error_ReportText(text.c_str());
    EXPECT_EQ(std::string(Error_GetLast()), std::string(1023, 'x'));
}

TEST_F(ErrorReportTest, ReportTextIsNotAFormat) {
    Error_ReportText("100% %s %n");
    EXPECT_STREQ(Error_GetLast(), "100% %s %n");
}

TEST_F(ErrorReportTest, ScriptCallAndConversionBeforeObjectsExist) {
    RValue object{};
    object.kind = VALUE_OBJECT;
    RValue number{};
    EXPECT_EQ(JS_ToNumber(&number, &object, false), CONVERT_DONE);
    EXPECT_TRUE(std::isnan(number.val));
    RValue i{};
    i.v32 = -3;
    i.kind = VALUE_INT32;
    JS_ToNumber(&number, &i, false);
    EXPECT_EQ(number.val, -3.0);
    EXPECT_FALSE(JS_IsCallable(&object));
    RValue result{};
    EXPECT_EQ(Method_CallIfCallable(nullptr, &result, &object, 0, nullptr), 1);
    EXPECT_FALSE(Error_GetOccurred());
    RValue array{};
    array.kind = VALUE_ARRAY;
    EXPECT_FALSE(JS_IsCallable(&array));
    EXPECT_STREQ(Error_GetLast(), "unhandled type for JS_IsCallable 2");
}

} // namespace
