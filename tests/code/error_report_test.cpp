// Script errors: the display path before the script runtime is up (headings by event context,
// the call trace, the swallow flag, the cut, the abort with exit code 1) and the thrown
// VVLFCException once it is up.
#include "runner/code/errors/err_stream_console.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"
#include "runner/gfx/shaders/shader_compile_error.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/window/error_display.h"
#include "tests/core/capture_console.h"
#include "tests/core/object_test_util.h"
#include "tests/support/error_text.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Captures console output and puts the globals the error path reads or writes back to neutral
// values before and after each test: the swallow and seen flags, exit code, pending room, event
// context and shader name. They outlive a test, so a quit or event type left behind would change
// the next test's heading or outcome.
class ErrorReportTest : public testing::Test {
  protected:
    CaptureConsole console;
    // Holds the address of console, so it must be declared after it: members are destroyed in
    // reverse order, and the swap then ends while the capture still exists.
    ConsoleSwap swap{RunnerConsole, &console};

    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Adding a variable name is how the tests bring the runtime up, so the names have to start
        // afresh. With names left over, errors meant to be shown would be thrown.
        NamesAfresh();
        Error_ResetState();
        PendingRoom = PENDING_ROOM_NONE;
        g_ErrorSwallow = false;
        g_ErrorSeen = false;
        g_ExitCode = 0;
        g_EventType = EVENT_TYPE_NONE;
        g_EventNumber = -1;
        g_EventObject = -1;
        g_EventAction = 0;
        g_ShaderErrorName = "";
        g_ShaderErrorFragment = false;
    }
};

// The format is filled first, so 7 turns "bad value %d" into "bad value 7". The shown text is then
// kept as the last error and also written to the console behind its prefix and with a line break.
TEST_F(ErrorReportTest, BeforeTheRuntimeAnErrorIsShownOnceAndEndsTheGameWithCode1) {
    EXPECT_STREQ(Error_GetLast(), "");
    Error_Report("bad value %d", 7);
    EXPECT_EQ(Error_GetLast(), ErrorText_Shown("bad value 7"));
    EXPECT_TRUE(Error_GetOccurred());
    EXPECT_TRUE(Error_FatalShown());
    EXPECT_EQ(PendingRoom, PENDING_ROOM_QUIT);
    EXPECT_EQ(g_ExitCode, 1);
    EXPECT_EQ(console.text, "ERROR!!! :: " + ErrorText_Shown("bad value 7") + "\n");
    // Once a fatal error is shown, later errors change nothing.
    Error_Report("second");
    EXPECT_EQ(Error_GetLast(), ErrorText_Shown("bad value 7"));
    EXPECT_EQ(console.text, "ERROR!!! :: " + ErrorText_Shown("bad value 7") + "\n");
}

// The false argument means no abort. Without one the error path does not lock itself: the second
// text replaces the first as the last error, and both reach the console.
TEST_F(ErrorReportTest, AnErrorThatDoesNotAbortLeavesTheGameRunning) {
    Error_ShowFatal("first", false);
    Error_ShowFatal("second", false);
    EXPECT_STREQ(Error_GetLast(), "second");
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
    EXPECT_EQ(g_ExitCode, 0);
    EXPECT_EQ(console.text, "ERROR!!! :: first\nERROR!!! :: second\n");
}

// With the swallow flag set, the seen flag is the one trace of an error: no text, no quit, no
// occurred mark. The check is repeated after a name exists, because from then on an error would
// otherwise throw.
TEST_F(ErrorReportTest, SwallowedErrorsOnlySetTheSeenFlag) {
    g_ErrorSwallow = true;
    Error_Report("quiet");
    EXPECT_TRUE(g_ErrorSeen);
    EXPECT_FALSE(Error_GetOccurred());
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
    EXPECT_EQ(console.text, "");
    Variable_GetIdOrAdd("x"); // the runtime is up: a swallowed error still does not throw
    EXPECT_NO_THROW(Error_Report("quiet"));
}

TEST_F(ErrorReportTest, LongReportsAreCutAndTextIsNotAFormat) {
    Error_ReportText(std::string(3000, 'x').c_str());
    // Of 3,000 characters 1,023 remain. ErrorText_Message takes the message back out of the shown
    // text, so heading and trace do not count here.
    EXPECT_EQ(ErrorText_Message(Error_GetLast()), std::string(1023, 'x'));
    // The first report ended the game, and later errors change nothing after that. Without this
    // reset the second text would never be recorded.
    Error_ResetState();
    // Used as a format, this text would make %s and %n read arguments that nobody passed. It has
    // to come back character for character.
    Error_ReportText("100% %s %n");
    EXPECT_EQ(ErrorText_Message(Error_GetLast()), "100% %s %n");
}

TEST_F(ErrorReportTest, TheHeadingFollowsTheEventContext) {
    // Type -1 gives the shader heading, -2 the room creation code and 100000 a time line, whose
    // step is the event number; the other rows name an object event. Actions count from 0 but are
    // shown from 1, so action 1 reads "action number 2". Other Event 10 is shown as User Defined
    // 0.
    const struct {
        int32_t type, number, object, action;
        const char* shader;
        bool fragment;
        std::string heading;
    } cases[] = {
        {-1, -1, -1, 0, "", false,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: \n\n\nmsg\n"},
        {-1, -1, -1, 0, "sh_glow", true,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nmsg\n"},
        {-2, -1, -1, 0, "", false,
         "FATAL ERROR in Room Creation Code for room <undefined>\n\n\nmsg\n"},
        {100000, 30, 2, 0, "", false,
         "ERROR in action number 1\nat time step30 of time line <undefined>:\nmsg"},
        {3, 0, 4, 0, "", false,
         "ERROR in action number 1\nof  Step Event0 for object <undefined>:\nmsg"},
        {2, 3, 4, 1, "", false,
         "ERROR in action number 2\nof Alarm Event for alarm 3 for object <undefined>:\nmsg"},
        {7, 10, 4, 0, "", false,
         "ERROR in action number 1\nof Other Event: User Defined 0 for object <undefined>:\nmsg"},
    };
    for (const auto& c : cases) {
        // Each report ends the game and blocks the ones after it, so the state is cleared before
        // every row.
        Error_ResetState();
        g_EventType = c.type;
        g_EventNumber = c.number;
        g_EventObject = c.object;
        g_EventAction = c.action;
        g_ShaderErrorName = c.shader;
        g_ShaderErrorFragment = c.fragment;
        Error_Report("msg");
        // No call record exists in this test, so the trace after the heading is the single line
        // "at unknown".
        EXPECT_EQ(Error_GetLast(), c.heading + "\nat unknown\n") << c.type;
    }
}

TEST_F(ErrorReportTest, AShaderCompileErrorIsReportedOutsideAnyEvent) {
    // Starts inside a step event on purpose. If the call kept this type, the heading would name
    // the event and not the shader.
    g_EventType = 3;
    Shader_ReportCompileError("sh_blur", false, "syntax error");
    EXPECT_EQ(g_EventType, EVENT_TYPE_NONE);
    EXPECT_EQ(Error_GetLast(),
              std::string("FATAL ERROR in Vertex Shader compilation\n\nShaderName: "
                          "sh_blur\n\n\nsyntax error\n\nat unknown\n"));
}

TEST_F(ErrorReportTest, OnceTheRuntimeIsUpErrorsAreThrownWithTheCallTrace) {
    Variable_GetIdOrAdd("anything");
    // The scopes chain themselves in order of construction, and the trace lists them from the
    // newest to the oldest.
    CStackTraceScope outer("lfc_Script_outer", 12);
    CStackTraceScope inner("lfc_Script_inner", -1);
    try {
        {
            // Lives in its own block inside the try, so the throw unwinds this record while outer
            // and inner stay. That is what makes the later check of the chain's head meaningful.
            CStackTraceScope innermost("lfc_Object_obj_Step_0", 4);
            Error_Report("bad %s", "thing");
        }
        FAIL() << "no exception";
    } catch (VVLFCException& e) {
        EXPECT_TRUE(VVLFCException_Is(&e.value));
        EXPECT_EQ(ScriptError_Member(&e.value, "message"), "bad thing");
        // The long message uses the vertex shader heading because no event is set, and its trace
        // names just the innermost function.
        EXPECT_EQ(ScriptError_Member(&e.value, "longMessage"),
                  "FATAL ERROR in Vertex Shader compilation\n\nShaderName: \n\n\nbad thing\n\nat "
                  "lfc_Object_obj_Step_0\n");
        EXPECT_EQ(ScriptError_Member(&e.value, "script"), "lfc_Object_obj_Step_0");
        const RValue* line = e.value.pObj->FindOwnVar(Variable_FindSlot("line"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->val, 0);
        const RValue* stack = e.value.pObj->FindOwnVar(Variable_FindSlot("stacktrace"));
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(stack->Kind(), VALUE_ARRAY);
        ASSERT_EQ(stack->pRefArray->length, 3);
        // A record with a line number shows it in brackets; the -1 of the inner script leaves the
        // bare name.
        EXPECT_STREQ(RValue_GetText(stack->pRefArray->Item(0)), "lfc_Object_obj_Step_0 (line 4)");
        EXPECT_STREQ(RValue_GetText(stack->pRefArray->Item(1)), "lfc_Script_inner");
        EXPECT_STREQ(RValue_GetText(stack->pRefArray->Item(2)), "lfc_Script_outer (line 12)");
        EXPECT_STREQ(e.value.pObj->prototype->className, "[[VVLFCException]]");
    }
    // The record of the unwound function has left the chain; nothing was shown.
    EXPECT_EQ(g_StackTraceHead, &inner);
    EXPECT_FALSE(Error_GetOccurred());
    EXPECT_EQ(console.text, "");
}

TEST_F(ErrorReportTest, DoNotThrowShowsTheErrorEvenWhenTheRuntimeIsUp) {
    Variable_GetIdOrAdd("anything");
    // The false keeps the game running, so no quit is pending. The true has the error shown
    // although a variable name exists and it would otherwise be thrown.
    Error_ReportScriptError("shown", false, true);
    EXPECT_EQ(Error_GetLast(), ErrorText_Shown("shown"));
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
}

TEST_F(ErrorReportTest, PrintDebugWritesOneCutLine) {
    PrintDebug("value %d", 5);
    PrintDebug("%s", std::string(2000, 'y').c_str());
    // The two texts stand directly behind each other: PrintDebug adds no line break, and 2,000
    // characters are cut to 1,023.
    EXPECT_EQ(console.text, "value 5" + std::string(1023, 'y'));
}

TEST(ErrStreamConsole, CollectsTextAndGrows) {
    TErrStreamConsole stream;
    EXPECT_EQ(stream.capacity, 102400u);
    EXPECT_STREQ(stream.GetText(), "");
    EXPECT_TRUE(stream.IsReady());
    // Printf returns the start of the text it has just added, not the start of the block, as the
    // later check on "end" shows too.
    char* first = stream.Printf("%s %d\n", "line", 1);
    EXPECT_STREQ(first, "line 1\n");
    stream.Output("%s", "more");
    EXPECT_STREQ(stream.GetText(), "line 1\nmore");
    // A text that does not fit grows the block by its length and 1,024 bytes.
    std::string big(16000, 'z');
    for (int i = 0; i < 7; ++i)
        stream.Printf("%s", big.c_str());
    // Six texts bring the length to 11 + 96,000 = 96,011, which still fits. The seventh would need
    // 112,011, so the block grows once, to 119,424 bytes.
    EXPECT_EQ(stream.capacity, 102400u + 16000u + 1024u);
    char* last = stream.Printf("%s", "end");
    EXPECT_STREQ(last, "end");
    EXPECT_EQ(std::string(stream.GetText()).size(), 11u + 7 * 16000 + 3);
}

} // namespace
