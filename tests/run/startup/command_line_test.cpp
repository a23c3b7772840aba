// The command line: tokens and quoting, every option's effect, arguments at the end of the
// line, the per-pass reset, -debug and the parameter list.
#include "runner/code/settings/debug_flags.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/motion/physics/physics_error_hook.h"
#include "runner/run/startup/command_line.h"
#include "runner/run/startup/tconsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parsing writes into process-wide state, so the fixture puts that state back both before and
// after a test. Values left by an earlier suite in the same process cannot leak in, and nothing
// set here leaks out.
class CommandLine : public testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Static and callable mid-test, because the table tests also need a fresh start between two
    // rows. The console pointers are not covered by it.
    static void Reset() {
        g_RunnerSettings = RunnerSettings();
        // The starting margin differs from the values the -sleepmargin rows expect, 3 and 0, so a
        // parse that left it alone would be noticed.
        g_SleepMargin = 10;
        // -headless switches the collector off; without this line the rows and tests after it
        // would run with collection disabled.
        GC_SetEnabled(true);
        DebugOverlay_State() = DebugOverlayState();
    }
};

// Drives the tokenizer by feeding each returned position into the next call, until the position
// rests on the terminator. For "x " the first call returns "x" and stops on the space; since a
// character is left, a second call is made and finds nothing, which gives the empty last token.
std::vector<std::string> Tokens(const char* line) {
    std::vector<std::string> tokens;
    std::string token;
    size_t position = 0;
    while (line[position]) {
        position = Runner_NextCommandLineToken(position, line, token);
        tokens.push_back(token);
    }
    return tokens;
}

// Quotes group characters and are then dropped: quoted and bare pieces that touch join into one
// token, and an empty pair of quotes still counts as a token.
TEST_F(CommandLine, TokensSplitAtSpacesAndControlsOutsideQuotes) {
    const struct {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"-game data.win", {"-game", "data.win"}},
        {"  -a\t-b\r\n-c", {"-a", "-b", "-c"}},
        {"-game \"/my games/x y.win\"", {"-game", "/my games/x y.win"}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"\"", {""}},
        {"\"unclosed quote runs to the end", {"unclosed quote runs to the end"}},
        {"caf\xC3\xA9 \xE2\x82\xAC", {"caf\xC3\xA9", "\xE2\x82\xAC"}}, // UTF-8 bytes are not spaces
        {"x ", {"x", ""}}, // a token read at the end of the line is empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The tokenizer appends to this list by itself, without a parse around it, so the tokens
        // of earlier rows would otherwise pile up in front of this row's.
        g_RunnerSettings.parameters.clear();
        EXPECT_EQ(Tokens(c.line), c.tokens);
        // The recorded parameters are the finished tokens, without their quotes and with the empty
        // ones included.
        EXPECT_EQ(g_RunnerSettings.parameters, c.tokens);
    }
}

// Each row parses one line from freshly reset state and hands the settings to its check. The
// checks capture nothing, which is what lets them convert to the plain function pointer; those
// that need more than the settings read the globals directly.
TEST_F(CommandLine, EachOptionSetsItsSetting) {
    using Check = void (*)(const RunnerSettings&);
    const struct {
        const char* line;
        Check check;
    } cases[] = {
        {"-trace", [](const RunnerSettings& s) { EXPECT_TRUE(s.codeTrace); }},
        {"-vmtrace", [](const RunnerSettings& s) { EXPECT_TRUE(s.vmTrace); }},
        {"-ext", [](const RunnerSettings& s) { EXPECT_TRUE(s.extensionCallsOff); }},
        {"-noerrors", [](const RunnerSettings& s) { EXPECT_FALSE(s.errorDialogs); }},
        {"-oldexec", [](const RunnerSettings& s) { EXPECT_FALSE(s.codeExecution); }},
        {"-noaudio", [](const RunnerSettings& s) { EXPECT_TRUE(s.noAudio); }},
        {"-inawindow", [](const RunnerSettings& s) { EXPECT_TRUE(s.inAWindow); }},
        {"-minidump",
         [](const RunnerSettings& s) {
             EXPECT_TRUE(s.minidumps);
             EXPECT_FALSE(s.fullMinidumps);
         }},
        {"-fullminidump -minidump",
         [](const RunnerSettings& s) {
             // The last dump option decides the kind: -minidump after -fullminidump turns the full
             // kind off again, and the next row shows the opposite order.
             EXPECT_TRUE(s.minidumps);
             EXPECT_FALSE(s.fullMinidumps);
         }},
        {"-minidump -fullminidump", [](const RunnerSettings& s) { EXPECT_TRUE(s.fullMinidumps); }},
        {"-outputdebugstring", [](const RunnerSettings& s) { EXPECT_TRUE(s.outputDebugString); }},
        {"-minidumpdir /tmp/dumps",
         [](const RunnerSettings& s) { EXPECT_EQ(s.minidumpFolder, "/tmp/dumps"); }},
        {"-game a.win -game b.win",
         [](const RunnerSettings& s) { EXPECT_EQ(s.gameFile, "b.win"); }},
        {"-exit next.win", [](const RunnerSettings& s) { EXPECT_EQ(s.exitFile, "next.win"); }},
        {"-dir d -vvdebugpath v",
         [](const RunnerSettings& s) {
             EXPECT_EQ(s.dirFolder, "d");
             EXPECT_EQ(s.vvdebugPath, "v");
         }},
        {"-record in.rec",
         [](const RunnerSettings& s) {
             EXPECT_TRUE(s.record);
             EXPECT_FALSE(s.playback);
             EXPECT_EQ(s.recordFile, "in.rec");
         }},
        {"-record a.rec -playback b.rec",
         [](const RunnerSettings& s) {
             // Neither option clears the other's flag, so both modes stay on and the later file
             // name replaces the earlier one.
             EXPECT_TRUE(s.record);
             EXPECT_TRUE(s.playback);
             EXPECT_EQ(s.recordFile, "b.rec"); // one name for both
         }},
        {"-steam", [](const RunnerSettings& s) { EXPECT_TRUE(s.steam); }},
        {"-software -intel -vanillaGFX -compresstextures -runTest",
         [](const RunnerSettings& s) {
             EXPECT_TRUE(s.software && s.intel && s.vanillaGFX && s.compressTextures && s.runTest);
         }},
        {"-audiodebug", [](const RunnerSettings& s) { EXPECT_EQ(s.audioDebugFlags, 0x40000010u); }},
        {"-networkdebug", [](const RunnerSettings& s) { EXPECT_TRUE(s.networkDebug); }},
        {"-output out.txt -debugoutput dbg.txt",
         [](const RunnerSettings& s) {
             EXPECT_EQ(s.outputFile, "out.txt");
             EXPECT_EQ(s.debugOutputFile, "dbg.txt");
         }},
        {"-profiledump prof.json 30",
         [](const RunnerSettings& s) {
             EXPECT_EQ(s.profileDumpFile, "prof.json");
             // The seconds are the second token after the option. Text that is no number, such as
             // "soon" in the next row, gives 0 and does not stop the parse.
             EXPECT_EQ(s.profileDumpSeconds, 30);
         }},
        {"-profiledump prof.json soon",
         [](const RunnerSettings& s) { EXPECT_EQ(s.profileDumpSeconds, 0); }},
        {"-sleepmargin 3",
         [](const RunnerSettings& s) {
             // The margin itself lives in a global outside the settings; the settings only note
             // that the command line supplied it.
             EXPECT_EQ(g_SleepMargin, 3);
             EXPECT_TRUE(s.sleepMarginFromCommandLine);
         }},
        {"-sleepmargin x", [](const RunnerSettings&) { EXPECT_EQ(g_SleepMargin, 0); }},
        {"-multivb",
         [](const RunnerSettings& s) {
             // The first flag tells an explicit choice from the default, since -multivb leaves the
             // other two flags false.
             EXPECT_TRUE(s.vertexBufferMethodGiven);
             EXPECT_FALSE(s.vertexBufferSingle);
             EXPECT_FALSE(s.vertexBufferNone);
         }},
        {"-novb",
         [](const RunnerSettings& s) {
             // -novb raises the single flag together with the none flag, so the two are not
             // alternatives.
             EXPECT_TRUE(s.vertexBufferMethodGiven);
             EXPECT_TRUE(s.vertexBufferSingle);
             EXPECT_TRUE(s.vertexBufferNone);
         }},
        {"-manualvsync", [](const RunnerSettings& s) { EXPECT_TRUE(s.manualVSync); }},
        {"-nodirectinput", [](const RunnerSettings& s) { EXPECT_TRUE(s.noDirectInput); }},
        {"-wallpaper", [](const RunnerSettings& s) { EXPECT_TRUE(s.wallpaper); }},
        {"-headless",
         [](const RunnerSettings& s) {
             // One option with several effects: it also asks for small dumps and stops the garbage
             // collector.
             EXPECT_TRUE(s.headless);
             EXPECT_TRUE(s.minidumps);
             EXPECT_FALSE(s.fullMinidumps);
             EXPECT_FALSE(GC_IsEnabled());
         }},
        {"-monitor span",
         [](const RunnerSettings& s) { EXPECT_EQ(s.monitorMode, MONITOR_MODE_SPAN); }},
        {"-monitor 2 -monitor main",
         [](const RunnerSettings& s) { EXPECT_EQ(s.monitorMode, MONITOR_MODE_MAIN); }},
        {"-monitor 2",
         [](const RunnerSettings& s) {
             // An argument that is not one of the mode words is read as a monitor number. Words
             // must match whole, so "spanx" in the next row becomes index 0 and not span mode.
             EXPECT_EQ(s.monitorMode, MONITOR_MODE_INDEX);
             EXPECT_EQ(s.monitorIndex, 2);
         }},
        {"-monitor spanx",
         [](const RunnerSettings& s) {
             EXPECT_EQ(s.monitorMode, MONITOR_MODE_INDEX);
             EXPECT_EQ(s.monitorIndex, 0);
         }},
        // Options match exactly, case and all; what matches nothing is left alone.
        {"-Trace -NOAUDIO --trace trace",
         [](const RunnerSettings& s) {
             EXPECT_FALSE(s.codeTrace);
             EXPECT_FALSE(s.noAudio);
         }},
        {"-vanillagfx", [](const RunnerSettings& s) { EXPECT_FALSE(s.vanillaGFX); }},
        // An option's argument is taken as it stands, even when it looks like an option.
        {"-game -noaudio",
         [](const RunnerSettings& s) {
             EXPECT_EQ(s.gameFile, "-noaudio");
             EXPECT_FALSE(s.noAudio);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Needed although a parse resets settings of its own: codeTrace is not among them, so the
        // true left by the "-trace" row would make the later "-Trace" row fail.
        Reset();
        Runner_ParseCommandLine(c.line);
        c.check(g_RunnerSettings);
    }
}

// An option at the end of the line still asks for its argument and receives an empty token. That
// token is recorded too, so two words on the line give three parameters.
TEST_F(CommandLine, ArgumentsMissingAtTheEndAreEmpty) {
    Runner_ParseCommandLine("-noaudio -game");
    EXPECT_EQ(g_RunnerSettings.gameFile, "");
    EXPECT_TRUE(g_RunnerSettings.noAudio);
    EXPECT_EQ(g_RunnerSettings.parameters, (std::vector<std::string>{"-noaudio", "-game", ""}));

    Reset();
    // Only the second argument is missing here: the file name is kept and the empty seconds
    // convert to 0.
    Runner_ParseCommandLine("-profiledump p.json");
    EXPECT_EQ(g_RunnerSettings.profileDumpFile, "p.json");
    EXPECT_EQ(g_RunnerSettings.profileDumpSeconds, 0);

    Reset();
    Runner_ParseCommandLine("-sleepmargin");
    // The missing number counts as 0; the margin does not stay at the 10 set by the reset.
    EXPECT_EQ(g_SleepMargin, 0);
}

TEST_F(CommandLine, DebugOpensTheOverlayWhereverTheGameFileComesFrom) {
    // data.win beside the executable, -game before or after: -debug acts the same.
    const struct {
        const char* beside;
        const char* line;
    } cases[] = {
        {nullptr, "-debug"},
        {"/opt/game/data.win", "-debug"},
        {nullptr, "-debug -game x.win"},
        {nullptr, "-game x.win -debug"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Reset();
        // Stands in for a game file that was already known before the line is parsed.
        if (c.beside) g_RunnerSettings.gameFile = c.beside;
        Runner_ParseCommandLine(c.line);
        EXPECT_TRUE(g_RunnerSettings.debugMode);
        EXPECT_EQ(g_RunnerSettings.audioDebugFlags, 0x40000002u);
        EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, 0x40000002u);
        // The same mask must reach both settings fields and both overlay fields.
        EXPECT_EQ(DebugOverlay_State().flags, 0x40000002u);
        EXPECT_EQ(DebugOverlay_State().windows, 0x40000002u);
        EXPECT_TRUE(Physics_ErrorHookInstalled());
    }

    Reset();
    Runner_ParseCommandLine("-debug -audiodebug");
    // The two options are combined, not replaced: 0x40000002 from -debug and 0x40000010 from
    // -audiodebug give 0x40000012. The overlay gets the combined mask even though -audiodebug
    // comes second.
    EXPECT_EQ(g_RunnerSettings.audioDebugFlags, 0x40000012u);
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000012u);
}

TEST_F(CommandLine, EachPassResetsItsSettingsFirst) {
    // Gives the second parse something to undo. "-x" matches no option and shows up only in the
    // parameter list.
    Runner_ParseCommandLine("-oldexec -audiodebug -ext -record r -noaudio -inawindow -trace -x");
    // The relaunch line of an -exit run.
    Runner_ParseCommandLine("-game \"/games/next.win\"");
    // A reference to the global, so the checks further down see the result of the later parses as
    // well.
    const RunnerSettings& s = g_RunnerSettings;
    EXPECT_TRUE(s.codeExecution);
    EXPECT_EQ(s.audioDebugFlags, 0u);
    EXPECT_FALSE(s.extensionCallsOff);
    EXPECT_FALSE(s.record);
    EXPECT_FALSE(s.noAudio);
    EXPECT_FALSE(s.inAWindow);
    EXPECT_TRUE(s.codeTrace) << "not a per-pass setting";
    EXPECT_EQ(s.gameFile, "/games/next.win");
    // A new line starts the list afresh: none of the first line's tokens remain.
    EXPECT_EQ(s.parameters, (std::vector<std::string>{"-game", "/games/next.win"}));

    // A null line resets the same settings and keeps the parameter list.
    Runner_ParseCommandLine("-noaudio");
    Runner_ParseCommandLine(nullptr);
    EXPECT_FALSE(s.noAudio);
    EXPECT_EQ(s.parameters, std::vector<std::string>{"-noaudio"});
}

TEST_F(CommandLine, ParameterListKeepsTheFirstHundredTokens) {
    std::string line;
    // Builds p0 to p149, so -noaudio is token 151, well past the list's limit, and the last name
    // that fits is p99.
    for (int i = 0; i < 150; ++i)
        line += "p" + std::to_string(i) + " ";
    line += "-noaudio";
    Runner_ParseCommandLine(line.c_str());
    // Fatal on a mismatch, because back() on an empty list would be undefined.
    ASSERT_EQ(g_RunnerSettings.parameters.size(), COMMAND_LINE_MAX_PARAMETERS);
    EXPECT_EQ(g_RunnerSettings.parameters.back(), "p99");
    EXPECT_TRUE(g_RunnerSettings.noAudio) << "tokens past the list still act";

    Reset();
    // Checks that a single very long token arrives whole, with nothing cut off.
    const std::string longName(10000, 'n');
    Runner_ParseCommandLine(("-game " + longName).c_str());
    EXPECT_EQ(g_RunnerSettings.gameFile, longName);
}

TEST_F(CommandLine, ParsingInstallsTheConsoles) {
    // The debug console may already have been installed by an earlier test with -debugoutput, so
    // the first parse is compared with the value found here and not with null.
    tagIConsole* debugBefore = DebugConsole;
    Runner_ParseCommandLine("");
    // The cast gives null both for a missing console and for one of another type, so one check
    // covers both. An empty line is enough to install these two.
    EXPECT_NE(dynamic_cast<TConsole*>(RunnerConsole), nullptr);
    EXPECT_NE(dynamic_cast<TConsole*>(StartupConsole), nullptr);
    EXPECT_EQ(DebugConsole, debugBefore) << "silent until -debugoutput";
    Runner_ParseCommandLine("-debugoutput dbg.txt");
    EXPECT_NE(dynamic_cast<TConsole*>(DebugConsole), nullptr);
}

} // namespace
