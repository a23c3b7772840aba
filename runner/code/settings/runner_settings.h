// The runner's settings from the command line and options.ini, each with its default; the
// sleep margin, the collector switch and array copy-on-write live with the modules that read
// them (g_SleepMargin, GC_SetEnabled, g_ArrayCopyOnWrite).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Monitor modes of -monitor.
constexpr int32_t MONITOR_MODE_MAIN = 0;
constexpr int32_t MONITOR_MODE_INDEX = 1;
constexpr int32_t MONITOR_MODE_SPAN = 2;

// The value -debug and options.ini Debug give the audio debug and debug overlay flags.
constexpr uint32_t DEBUG_FLAGS_DEBUG = 0x40000002;
// What -audiodebug adds to the audio debug flags.
constexpr uint32_t DEBUG_FLAGS_AUDIO = 0x40000010;

// Most tokens of the command line kept in the parameter list.
constexpr size_t COMMAND_LINE_MAX_PARAMETERS = 100;

struct RunnerSettings {
    // Files and folders; none until an option names one.
    std::optional<std::string> gameFile; // data.win beside the executable, or -game
    std::optional<std::string> exitFile; // the game to run after this one (-exit)
    std::optional<std::string> minidumpFolder;
    std::string recordFile; // shared by -record and -playback
    bool record = false;
    bool playback = false;
    std::optional<std::string> outputFile;      // StartupConsole appends to it
    std::optional<std::string> debugOutputFile; // RunnerConsole and DebugConsole append to it
    std::optional<std::string> profileDumpFile;
    int32_t profileDumpSeconds = 0;
    std::optional<std::string> dirFolder;   // -dir, kept only
    std::optional<std::string> vvdebugPath; // -vvdebugpath, kept only

    bool debugMode = false; // kept only
    int32_t debugLinkPort = 0;       // -debuglink: the debugger link listens on it; 0 none
    bool debugLinkAnyAddress = false; // -debuglinkany: tools on other hosts may connect
    uint32_t audioDebugFlags = 0;
    uint32_t debugOverlayFlags = 0;
    bool codeTrace = false;
    bool vmTrace = false;
    bool extensionCallsOff = false; // -ext: native extension calls return 0 at once
    bool codeExecution = true;      // -oldexec clears it: code units return at once
    bool errorDialogs = true;       // -noerrors clears it for the pass
    bool noAudio = false;
    bool inAWindow = false; // clears the header's full-screen bit
    bool minidumps = false;
    bool fullMinidumps = false;
    bool outputDebugString = false; // console lines are copied to standard error
    bool breakOnError = false;      // debug_event "BreakOnError": the error dialog breaks first
    bool headless = false;
    bool steam = false; // external_define, external_call and external_free not registered
    bool networkDebug = false;
    bool noDirectInput = false;
    bool wallpaper = false;
    int32_t monitorMode = MONITOR_MODE_MAIN;
    int32_t monitorIndex = -1;
    bool sleepMarginFromCommandLine = false;

    // Kept without further effect.
    bool vertexBufferMethodGiven = false;
    bool vertexBufferSingle = true;
    bool vertexBufferNone = false;
    bool manualVSync = false;
    bool manualVSyncFromCommandLine = false;
    bool software = false;
    bool intel = false;
    bool vanillaGFX = false;
    bool compressTextures = false;
    bool runTest = false;
    // options.ini [DEFAULT] OrientLandscape, OrientLandscapeFlipped, OrientPortrait,
    // OrientPortraitFlipped.
    bool orientLandscape = false;
    bool orientLandscapeFlipped = false;
    bool orientPortrait = false;
    bool orientPortraitFlipped = false;

    // Every token of the command line, up to COMMAND_LINE_MAX_PARAMETERS.
    std::vector<std::string> parameters;
};

extern RunnerSettings g_RunnerSettings;
