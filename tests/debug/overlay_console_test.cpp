// The overlay's console on the test game: command lines split and run, their printed results and
// errors, the log text's trimming, name completion and the history of entered lines.
#include "runner/core/system/console.h"
#include "runner/debug/overlay_console.h"
#include "tests/code/test_game.h"
#include "tests/lib/lib_test_util.h"

#include <string>
#include <vector>

namespace {

// Each call of a recording function adds one string here. The list outlives a test, so SetUp
// empties it.
std::vector<std::string> g_calls;

void Recorder(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // The arguments are joined by single spaces with none in front, so three of them read "a b c".
    std::string text;
    for (int32_t i = 0; i < argc; ++i)
        text += (i ? " " : "") + Show(&args[i]);
    g_calls.push_back(text);
}

// Reads three arguments whatever the count it is told.
void ReadsThree(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // The count the console passed comes first, so a test can tell it from the values read: "1: 7
    // undefined undefined" is one typed argument and two reads past it.
    std::string text = std::to_string(argc) + ":";
    for (int32_t i = 0; i < 3; ++i)
        text += " " + Show(&args[i]);
    g_calls.push_back(text);
}

// Puts the test console in the place of the startup console, so what a command prints lands in
// console.text, and gives each test an empty log and call list. TearDown undoes this in reverse,
// ending the game before the base fixture.
class OverlayConsoleTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        TestGame_Start();
        // Kept so that TearDown can put the former console back; the pointer is global and would
        // otherwise outlive this fixture's console.
        savedStartup = StartupConsole;
        StartupConsole = &console;
        AddFunction("test_recorder", Recorder);
        g_calls.clear();
        console.text.clear();
        OverlayLog_Clear();
    }
    void TearDown() override {
        StartupConsole = savedStartup;
        OverlayLog_Clear();
        TestGame_End();
        LibTest::TearDown();
    }
    std::string Run(const std::string& line, bool quiet = false) {
        // Emptied first, so the returned text is the output of this one line.
        console.text.clear();
        OverlayConsole_Execute(OverlayConsole_Tokenize(line), quiet);
        return console.text;
    }
    tagIConsole* savedStartup = nullptr;
};

TEST_F(OverlayConsoleTest, TokensSplitAtWhiteSpaceOutsideQuotes) {
    // Quotes stay in the token. A quoted part inside a word does not end it, so a"b c"d is one
    // token, an unclosed quote runs to the end of the line, and a blank line gives no tokens.
    const struct {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"show_debug_message \"two words\"  3", {"show_debug_message", "\"two words\"", "3"}},
        {"  \t ", {}},
        {"a\"b c\"d e", {"a\"b c\"d", "e"}},
        {"\"open quote to the end", {"\"open quote to the end"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverlayConsole_Tokenize(c.line), c.tokens) << c.line;
}

TEST_F(OverlayConsoleTest, CommandsPrintResultsVariablesAndErrors) {
    EXPECT_EQ(Run("scr_add 2 3"), "5\n");
    // The built-in's own output comes first, then its result, which is undefined.
    EXPECT_EQ(Run("show_debug_message \"hi there\""), "hi there\nundefined\n");
    // Quiet drops the printed result but not what the command itself prints.
    EXPECT_EQ(Run("show_debug_message \"quiet\"", true), "quiet\n");
    // A lone variable name prints the variable's value.
    EXPECT_EQ(Run("room_speed"), "60\n");
    EXPECT_EQ(Run("no_such_thing 1"), "ERROR : unknown command \"no_such_thing\"\n");
    // Quiet does not silence errors.
    EXPECT_EQ(Run("no_such_thing", true), "ERROR : unknown command \"no_such_thing\"\n");
    // The error's message, then its stack trace, a line each.
    EXPECT_EQ(Run("scr_read_real \"abc\""),
              "ERROR : test_real argument 1 incorrect type (string) expecting a Number (VVGR)\n"
              "lfc_Script_scr_read_real (line 3)\n\n");
    EXPECT_EQ(Run("scr_add 1 1"), "2\n") << "the game goes on after an error";
}

TEST_F(OverlayConsoleTest, ArgumentTokensBecomeValues) {
    // Quotes are taken off here, a script's name becomes a value instead of being run, and 12abc,
    // not being a whole number text, stays a string.
    Run("test_recorder global true false 12 -0.5 \"a b\" scr_add 12abc");
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], "kind 6 true false 12 -0.5 'a b' kind 15 '12abc'");
}

TEST_F(OverlayConsoleTest, ABuiltinTypedWithTooFewArgumentsReadsTheRestAsUndefined) {
    // The console's values are exactly the typed ones: a read past them would leave the block.
    Function_Add("test_reads_three", ReadsThree, 3, false);
    // One typed value is reported as a count of 1, though the function is registered with three
    // arguments and reads all three.
    Run("test_reads_three 7");
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], "1: 7 undefined undefined");
    EXPECT_EQ(Run("matrix_get"), "ERROR : matrix_get argument 1 incorrect type (undefined) "
                                 "expecting a Number (VVGI32)\n\n");
    // The two typed numbers are accepted, so the error names argument 3, the first one missing.
    EXPECT_EQ(Run("matrix_build_lookat 1 2"),
              "ERROR : matrix_build_lookat argument 3 incorrect type (undefined) expecting a "
              "Number (VVGF)\n\n");
}

TEST_F(OverlayConsoleTest, LogKeepsWholeLinesUnderTheLimit) {
    // With its newline each line is 100 bytes, so any whole number of kept lines has a size
    // divisible by 100.
    const std::string line(99, 'x');
    for (int i = 0; i < 120; ++i)
        DebugOverlay_LogSink((line + "\n").c_str());
    const std::string kept = OverlayLog_Text();
    EXPECT_LE(kept.size(), OVERLAY_LOG_LIMIT);
    // Trimming drops no more than it must: less than one line's room is left unused.
    EXPECT_GT(kept.size(), OVERLAY_LOG_LIMIT - 100);
    EXPECT_EQ(kept.size() % 100, 0u) << "whole lines only";
    // These are 8 characters with mixed line ends, and they must come back unchanged.
    DebugOverlay_LogSink("a\r\nb\n\rc\n");
    EXPECT_EQ(OverlayLog_Text().substr(OverlayLog_Text().size() - 8), "a\r\nb\n\rc\n");
    const std::string huge(OVERLAY_LOG_LIMIT + 500, 'y');
    DebugOverlay_LogSink(huge.c_str());
    EXPECT_TRUE(OverlayLog_Text() == huge) << "a single overlong line is kept whole, alone";
}

TEST_F(OverlayConsoleTest, CandidatesBeginningWithTheWordComeFirstShorterFirst) {
    const std::vector<const char*> found = OverlayConsole_FindCandidates("instance_create");
    ASSERT_GE(found.size(), 2u);
    // Both names have the same length, so the alphabet decides: depth before layer.
    EXPECT_STREQ(found[0], "instance_create_depth");
    EXPECT_STREQ(found[1], "instance_create_layer");
    const std::vector<const char*> scripts = OverlayConsole_FindCandidates("scr_");
    ASSERT_FALSE(scripts.empty());
    EXPECT_STREQ(scripts[0], "scr_add");
    const std::vector<const char*> inner = OverlayConsole_FindCandidates("_real");
    // Set at the first name that only contains the word; from then on no name may begin with it.
    bool sawLater = false;
    for (const char* name : inner) {
        const bool begins = std::string(name).rfind("_real", 0) == 0;
        EXPECT_FALSE(begins && sawLater) << name;
        sawLater = sawLater || !begins;
    }
    // True when the second argument sorts before the third. The three calls check the rules in
    // turn: beginning with the word, then length (abz before the longer abcd), then the alphabet.
    EXPECT_TRUE(OverlayConsole_CompareCandidates("ab", "abc", "xab"));
    EXPECT_TRUE(OverlayConsole_CompareCandidates("ab", "abz", "abcd"));
    EXPECT_TRUE(OverlayConsole_CompareCandidates("ab", "abc", "abd"));
}

TEST_F(OverlayConsoleTest, HistoryWalksBothWaysAndWraps) {
    OverlayHistory history;
    // With no lines there is nothing to point at, so the result is null in place of a line.
    EXPECT_EQ(history.Move(true), nullptr);
    for (const char* line : {"one", "two", "three"})
        history.Append(line);
    EXPECT_EQ(*history.Move(true), "three");
    EXPECT_EQ(*history.Move(true), "two");
    EXPECT_EQ(*history.Move(true), "one");
    EXPECT_EQ(*history.Move(true), "three") << "past the oldest wraps to the newest";
    history.ResetCursor();
    // After a reset the first step lands on the newest line in this direction too; only the next
    // one wraps.
    EXPECT_EQ(*history.Move(false), "three");
    EXPECT_EQ(*history.Move(false), "one") << "past the newest wraps to the oldest";
}

} // namespace
