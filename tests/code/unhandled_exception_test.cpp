// A script exception nobody catches: the game's handler decides the exit code, else the report
// (banner, long message, banner, call trace) is shown as a fatal error and the process exits
// with code 1. Run as death tests.
#include "runner/code/compiled/method_call.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "tests/code/test_game.h"
#include "tests/core/value_test_util.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

const std::string kBanner(92, '#');

// The pattern that matches exactly the text.
std::string Exactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// Writes to standard error, where death tests look for the last words of a process.
struct StderrConsole : tagIConsole {
    void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
} g_stderr;

// Raises the error of the test game's scr_read_real("abc") and hands it on unhandled.
[[noreturn]] void FailUnhandled() {
    RunnerConsole = &g_stderr;
    TV text = Str("abc"), result;
    RValue* args[] = {&text.v};
    try {
        lfc_Script_scr_read_real(nullptr, nullptr, &result.v, 1, args);
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
    std::abort();
}

RValue* ReturnsThree(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    RValue_SetReal(result, 3);
    return result;
}

RValue* ReturnsUndefined(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

RValue* Fails(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    Error_Report("handler failed");
    return result;
}

class UnhandledExceptionTest : public ValueTest {
  protected:
    void SetUp() override {
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        ValueTest::SetUp();
        TestGame_Start();
    }
    void TearDown() override {
        RValue_Free(&g_UnhandledExceptionHandler);
        g_UnhandledExceptionHandler.kind = VALUE_UNDEFINED;
        TestGame_End();
        ValueTest::TearDown();
    }
};

TEST_F(UnhandledExceptionTest, WithoutAHandlerTheReportEndsTheProcessWithCode1) {
    const std::string message =
        "test_real argument 1 incorrect type (string) expecting a Number (VVGR)";
    const std::string longMessage =
        "FATAL ERROR in Vertex Shader compilation\n\nShaderName: \n\n\n" + message +
        "\n\nat lfc_Script_scr_read_real\n";
    const std::string report =
        kBanner + "\n" + longMessage + kBanner + "\n" + "lfc_Script_scr_read_real (line 3)\n";
    EXPECT_EXIT(FailUnhandled(), testing::ExitedWithCode(1),
                Exactly("ERROR!!! :: " + report + "\n"));
}

TEST_F(UnhandledExceptionTest, AThrownNumberIsReportedAsItsText) {
    EXPECT_EXIT(
        {
            RunnerConsole = &g_stderr;
            try {
                TV five = Real(5);
                throw VVLFCException(&five.v);
            } catch (VVLFCException& e) {
                Exception_HandleUnhandled(&e.value);
            }
        },
        testing::ExitedWithCode(1), Exactly("ERROR!!! :: 5\n\n"));
}

TEST_F(UnhandledExceptionTest, TheHandlersNumberIsTheExitCode) {
    Method_Create(&g_UnhandledExceptionHandler, ReturnsThree, nullptr);
    EXPECT_EXIT(FailUnhandled(), testing::ExitedWithCode(3), Exactly(""));
}

// The test game sets its handler through the registry; the handler reads the exception it is
// given (40 + its line, 0 for a built-in's error) and its answer is the exit code.
TEST_F(UnhandledExceptionTest, TheHandlerTheGameSetsDecidesTheExitCode) {
    EXPECT_EXIT(
        {
            TV previous;
            lfc_Script_scr_set_handler(nullptr, nullptr, &previous.v, 0, nullptr);
            FailUnhandled();
        },
        testing::ExitedWithCode(40), Exactly(""));
}

TEST_F(UnhandledExceptionTest, AHandlerThatAnswersNothingStillExitsWithCode1) {
    Method_Create(&g_UnhandledExceptionHandler, ReturnsUndefined, nullptr);
    EXPECT_EXIT(FailUnhandled(), testing::ExitedWithCode(1), Exactly(""));
}

TEST_F(UnhandledExceptionTest, AFailingHandlerIsReportedInstead) {
    Method_Create(&g_UnhandledExceptionHandler, Fails, nullptr);
    EXPECT_EXIT(FailUnhandled(), testing::ExitedWithCode(1), "ERROR!!! :: #+\n.*handler failed\n");
}

} // namespace
