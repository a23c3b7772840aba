// Command-line tokens and the option table, compared exactly and in table order.
#include "runner/run/startup/command_line.h"

#include "runner/code/settings/debug_flags.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/threads/timing.h"
#include "runner/debug/link/debug_link.h"
#include "runner/motion/physics/physics_error_hook.h"
#include "runner/run/startup/tconsole.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads the next token as the argument of an option (empty at the end of the line).
struct ArgumentReader {
    const char* line;
    // Shared with the parsing loop: whatever an option's action reads here is not looked at again
    // as an option.
    size_t position;

    // Takes the next token whatever it looks like: in "-game -debug" the game file becomes
    // "-debug" and debug mode is not switched on.
    std::string Next() {
        std::string token;
        position = Runner_NextCommandLineToken(position, line, token);
        return token;
    }
};

using OptionAction = void (*)(RunnerSettings& s, ArgumentReader& args);

// The action is a plain function pointer, so the lambdas in the table cannot capture anything; all
// they need comes through the two parameters.
struct CommandLineOption {
    const char* token;
    OptionAction action;
};

// Sets both fields each time, so the last dump option on the line decides the kind.
void SetMinidumps(RunnerSettings& s, bool full) {
    s.minidumps = true;
    s.fullMinidumps = full;
}

// Names match exactly, including case, as in "-vanillaGFX" and "-runTest". Numbers go through
// atoi, so an argument that is absent or not numeric gives 0.
const CommandLineOption kOptions[] = {
    {"-debug",
     [](RunnerSettings& s, ArgumentReader&) {
         s.debugMode = true;
         // These are assignments, while -audiodebug adds its bits with OR. Order therefore
         // matters: a -debug that comes later replaces the flags an earlier -audiodebug had set.
         s.audioDebugFlags = DEBUG_FLAGS_DEBUG;
         s.debugOverlayFlags = DEBUG_FLAGS_DEBUG;
         DebugOverlay_State().flags = DEBUG_FLAGS_DEBUG;
         DebugOverlay_State().windows = DEBUG_FLAGS_DEBUG;
         Physics_SetErrorHook();
     }},
    {"-trace", [](RunnerSettings& s, ArgumentReader&) { s.codeTrace = true; }},
    {"-vmtrace", [](RunnerSettings& s, ArgumentReader&) { s.vmTrace = true; }},
    {"-ext", [](RunnerSettings& s, ArgumentReader&) { s.extensionCallsOff = true; }},
    {"-noerrors", [](RunnerSettings& s, ArgumentReader&) { s.errorDialogs = false; }},
    {"-oldexec", [](RunnerSettings& s, ArgumentReader&) { s.codeExecution = false; }},
    {"-noaudio", [](RunnerSettings& s, ArgumentReader&) { s.noAudio = true; }},
    {"-inawindow", [](RunnerSettings& s, ArgumentReader&) { s.inAWindow = true; }},
    {"-minidump", [](RunnerSettings& s, ArgumentReader&) { SetMinidumps(s, false); }},
    {"-fullminidump", [](RunnerSettings& s, ArgumentReader&) { SetMinidumps(s, true); }},
    {"-outputdebugstring", [](RunnerSettings& s, ArgumentReader&) { s.outputDebugString = true; }},
    {"-minidumpdir", [](RunnerSettings& s, ArgumentReader& a) { s.minidumpFolder = a.Next(); }},
    {"-game", [](RunnerSettings& s, ArgumentReader& a) { s.gameFile = a.Next(); }},
    {"-exit", [](RunnerSettings& s, ArgumentReader& a) { s.exitFile = a.Next(); }},
    {"-dir", [](RunnerSettings& s, ArgumentReader& a) { s.dirFolder = a.Next(); }},
    {"-vvdebugpath", [](RunnerSettings& s, ArgumentReader& a) { s.vvdebugPath = a.Next(); }},
    {"-debuglink",
     [](RunnerSettings& s, ArgumentReader& a) { s.debugLinkPort = std::atoi(a.Next().c_str()); }},
    {"-debuglinkany", [](RunnerSettings& s, ArgumentReader&) { s.debugLinkAnyAddress = true; }},
    {"-debuglinkping",
     [](RunnerSettings&, ArgumentReader& a) {
         // Read in a statement of its own because C++ does not fix the order in which call
         // arguments are evaluated; two Next() calls inside one call could swap address and port.
         const std::string address = a.Next();
         Debug_SetPingTarget(address, std::atoi(a.Next().c_str()));
     }},
    {"-record",
     [](RunnerSettings& s, ArgumentReader& a) {
         // -record and -playback share recordFile; if both are given, the later name wins while
         // both switches stay on.
         s.recordFile = a.Next();
         s.record = true;
     }},
    {"-steam", [](RunnerSettings& s, ArgumentReader&) { s.steam = true; }},
    {"-software", [](RunnerSettings& s, ArgumentReader&) { s.software = true; }},
    {"-intel", [](RunnerSettings& s, ArgumentReader&) { s.intel = true; }},
    {"-audiodebug",
     [](RunnerSettings& s, ArgumentReader&) {
         s.audioDebugFlags |= DEBUG_FLAGS_AUDIO;
         DebugOverlay_State().flags |= DEBUG_FLAGS_AUDIO;
     }},
    {"-networkdebug", [](RunnerSettings& s, ArgumentReader&) { s.networkDebug = true; }},
    {"-vanillaGFX", [](RunnerSettings& s, ArgumentReader&) { s.vanillaGFX = true; }},
    {"-playback",
     [](RunnerSettings& s, ArgumentReader& a) {
         s.recordFile = a.Next();
         s.playback = true;
     }},
    {"-output", [](RunnerSettings& s, ArgumentReader& a) { s.outputFile = a.Next(); }},
    {"-debugoutput",
     [](RunnerSettings& s, ArgumentReader& a) {
         s.debugOutputFile = a.Next();
         TConsole_EnableDebugConsole();
     }},
    {"-headless",
     [](RunnerSettings& s, ArgumentReader&) {
         s.headless = true;
         // Headless runs ask for small dumps, so "-fullminidump -headless" ends up small and the
         // opposite order ends up full.
         SetMinidumps(s, false);
         GC_SetEnabled(false);
     }},
    {"-profiledump",
     [](RunnerSettings& s, ArgumentReader& a) {
         s.profileDumpFile = a.Next();
         s.profileDumpSeconds = std::atoi(a.Next().c_str());
     }},
    {"-sleepmargin",
     [](RunnerSettings& s, ArgumentReader& a) {
         g_SleepMargin = std::atoi(a.Next().c_str());
         // Records that the value came from the command line, since the number alone cannot show
         // it.
         s.sleepMarginFromCommandLine = true;
     }},
    {"-multivb",
     [](RunnerSettings& s, ArgumentReader&) {
         s.vertexBufferMethodGiven = true;
         s.vertexBufferSingle = false;
     }},
    {"-novb",
     [](RunnerSettings& s, ArgumentReader&) {
         s.vertexBufferMethodGiven = true;
         s.vertexBufferNone = true;
     }},
    {"-compresstextures", [](RunnerSettings& s, ArgumentReader&) { s.compressTextures = true; }},
    {"-manualvsync",
     [](RunnerSettings& s, ArgumentReader&) {
         s.manualVSync = true;
         s.manualVSyncFromCommandLine = true;
     }},
    {"-nodirectinput", [](RunnerSettings& s, ArgumentReader&) { s.noDirectInput = true; }},
    {"-runTest", [](RunnerSettings& s, ArgumentReader&) { s.runTest = true; }},
    {"-wallpaper", [](RunnerSettings& s, ArgumentReader&) { s.wallpaper = true; }},
    {"-monitor",
     [](RunnerSettings& s, ArgumentReader& a) {
         const std::string which = a.Next();
         // Any other word is taken as a monitor number: "2" selects index 2, and a word without
         // leading digits selects index 0.
         if (which == "span") {
             s.monitorMode = MONITOR_MODE_SPAN;
         } else if (which == "main") {
             s.monitorMode = MONITOR_MODE_MAIN;
         } else {
             s.monitorMode = MONITOR_MODE_INDEX;
             s.monitorIndex = std::atoi(which.c_str());
         }
     }},
};

// The cast keeps UTF-8 bytes from 0x80 up out of the range; as signed chars they would be negative
// and count as spaces. The terminating zero is excluded so that the skipping loops stop at the end
// of the line.
bool IsSpace(char c) {
    return static_cast<unsigned char>(c) <= 32 && c != 0;
}

} // namespace

// Quotes may open and close inside a token: a"b c"d gives "ab cd", and a pair of quotes alone
// gives an empty token. An unclosed quote takes everything up to the end of the line. The line
// must not be null, and the position must not lie beyond its terminating zero.
size_t Runner_NextCommandLineToken(size_t position, const char* line, std::string& token) {
    token.clear();
    while (IsSpace(line[position]))
        ++position;
    bool quoted = false;
    for (char c = line[position]; c != 0 && (quoted || !IsSpace(c)); c = line[++position]) {
        if (c == '"')
            quoted = !quoted;
        else
            token += c;
    }
    std::vector<std::string>& parameters = g_RunnerSettings.parameters;
    // Option arguments are recorded here too, because they come through the same function. Past
    // the limit a token is still returned and acted on, but no longer listed.
    if (parameters.size() < COMMAND_LINE_MAX_PARAMETERS) parameters.push_back(token);
    return position;
}

// Walks the line once, taking a token, looking it up in the table and letting the matching action
// read its own arguments from the same position. Later options can override earlier ones. A token
// that matches nothing has no effect beyond its place in the parameter list.
void Runner_ParseCommandLine(const char* line) {
    TConsole_Install();
    RunnerSettings& s = g_RunnerSettings;
    // Only the settings listed here go back to their defaults; others, such as the game file or
    // headless mode, keep what an earlier pass gave them.
    s.codeExecution = true;
    s.audioDebugFlags = 0;
    DebugOverlay_State().flags = 0;
    s.debugMode = false;
    s.extensionCallsOff = false;
    s.record = false;
    s.playback = false;
    s.noAudio = false;
    s.inAWindow = false;
    s.errorDialogs = true;
    // A null line still gets the reset above but leaves the parameter list as it was.
    if (!line) return;
    s.parameters.clear();

    ArgumentReader args{line, 0};
    std::string token;
    for (;;) {
        // Skipping spaces before the end check keeps trailing blanks from adding an empty token to
        // the parameter list.
        while (IsSpace(line[args.position]))
            ++args.position;
        if (line[args.position] == 0) break;
        // The position has to be stored before the action runs, since the action reads its
        // arguments from there.
        args.position = Runner_NextCommandLineToken(args.position, line, token);
        for (const CommandLineOption& option : kOptions) {
            if (token == option.token) {
                option.action(s, args);
                break;
            }
        }
    }
}
