// WinMain: the restart loop around one game file, and the main loop that drives the frames.
#include "runner/run/startup/runner_entry.h"

#include <cstdio>
#include <cstdlib>

#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/directory.h"
#include "runner/core/threads/main_thread.h"
#include "runner/data/files/game_paths.h"
#include "runner/data/files/path_full.h"
#include "runner/input/io_state.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/frame_timer.h"
#include "runner/run/frame/scheduler_resolution.h"
#include "runner/run/loader/loader_paths.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/run_commands.h"
#include "runner/run/startup/at_names.h"
#include "runner/run/startup/command_line.h"
#include "runner/run/startup/crash_handler.h"
#include "runner/run/startup/runner_hooks.h"
#include "runner/run/window/error_display.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/message_pump.h"

namespace {

// Runs the whole process as a loop of passes, each of which plays one game file. A pass parses the
// stored command line, initialises the subsystems, starts the game, drives frames until the game
// stops running, and then shuts down. Passes are linked by two file-level variables: the command
// line to parse and the flag that asks for another pass. Runner_PrepareRelaunch writes both after
// the shut-down, and the loop condition reads the flag last.
constexpr size_t kRelaunchLineCapacity = 4096;

std::string g_commandLine;
bool g_restart = false;

std::string CurrentDirectory() {
    char* current = Directory_GetCurrent();
    std::string text = current ? current : "/";
    MemoryManager::Free(current);
    return text;
}

// data.win beside the executable, when it can be read.
std::string GameFileBesideExecutable() {
    if (Loader_ExecutablePath().empty()) return "";
    const std::string file = Loader_DefaultGameFile();
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) return "";
    std::fclose(stream);
    return file;
}

// A run without a display still makes its window: off screen.
void ChooseHeadlessVideo() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // A driver already named in the environment wins. A variable that is set but empty counts as
    // unset, which is why the call must be allowed to overwrite. It has to happen before
    // Runner_InitSubsystems starts the window system.
    if (g_RunnerSettings.headless && (!driver || !*driver))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

void MainLoop() {
    // A headless run never enters the loop. The condition is tested once per turn, so a frame that
    // clears Run_GameRunning still gets its messages pumped before the loop ends.
    while (Run_GameRunning && !g_RunnerSettings.headless) {
        IO_CopyPointerSlots();
        if (Run_TimerDriven())
            Run_WaitForFrameTimer();
        else
            Run_FrameTick();
        Runner_PumpMessages();
    }
}

} // namespace

std::string Runner_CommandLineFromArgs(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string token;
        for (const char* c = argv[i]; *c; ++c)
            if (*c != '"') token += *c;
        // An empty argument starts out as needing quotes; without them it would vanish from the
        // line. The arguments -game and "my game.win" become: -game "my game.win".
        bool quote = token.empty();
        // The cast keeps bytes of 128 and above, as in UTF-8 names, from turning negative where
        // char is signed and passing for blanks.
        for (char c : token)
            quote = quote || static_cast<unsigned char>(c) <= 32;
        if (!line.empty()) line += ' ';
        line += quote ? '"' + token + '"' : token;
    }
    return line;
}

const std::string& Runner_GetCommandLine() {
    return g_commandLine;
}

void Runner_PrepareRelaunch() {
    // Cleared first, so a pass that leaves no exit file ends the loop.
    g_restart = false;
    RunnerSettings& s = g_RunnerSettings;
    if (!s.exitFile || s.exitFile->empty()) return;
    char line[kRelaunchLineCapacity];
    std::snprintf(line, sizeof line, "-game \"%s\"", s.exitFile->c_str());
    g_commandLine = line;
    g_restart = true;
    // Cleared only after its text has been copied into the new command line. If it stayed set,
    // every later pass would ask for yet another one.
    s.exitFile.reset();
    Error_ResetState();
    Runner_SetGameName("");
}

bool Runner_RestartRequested() {
    return g_restart;
}

int32_t WinMain(int argc, char** argv, CodeLinkFill fill) {
    Runner_InstallHooks();
    g_ExitCode = 0;
    OsWindow_CatchQuitSignals();
    CodeLink_SetFill(fill);
    g_commandLine = Runner_CommandLineFromArgs(argc, argv);
    Runner_UnpackAtNames();

    do {
        // The sources go from weakest to strongest: nothing, then the file beside the executable,
        // then the command line, which is parsed last so that it can replace the default. The
        // reset keeps the previous pass's file from leaking into this one.
        g_RunnerSettings.gameFile.reset();
        const std::string beside = GameFileBesideExecutable();
        if (!beside.empty()) g_RunnerSettings.gameFile = beside;
        Runner_ParseCommandLine(g_commandLine.c_str());
        if (g_RunnerSettings.minidumps) Crash_InstallHandlers();
        ChooseHeadlessVideo();
        GC_SetHeadless(g_RunnerSettings.headless);
        std::string gameFile = g_RunnerSettings.gameFile.value_or("");
        // A relative path is resolved now, because loading the game sets the working directory
        // later. An empty name stays empty, which RunnerLoadGame takes as no game requested.
        if (!gameFile.empty()) gameFile = Path_MakeFull(CurrentDirectory(), gameFile.c_str());
        Runner_SetGameFile(gameFile.c_str());

        if (!Runner_InitSubsystems()) return 1;
        SchedulerResolution_Set(int32_t(SchedulerResolution_ReadCaps().minimumPeriod));
        Runner_StartUp();
        if (g_MainWindow) OsWindow_SetFocus(g_MainWindow);
        Run_ArmFrameTimer();

        MainLoop();
        // Skipped after a failed start-up, and also when the loop ended for being headless while
        // the game still counts as running.
        if (!Run_GameRunning && !Runner_StartUpFailed()) Run_EndGame();

        if (g_MainWindow) OsMessage_Post(g_MainWindow, WM_QUIT, 0, 0);
        Runner_Shutdown();
        Runner_PrepareRelaunch();
        Run_FreeState();
        // A failed start must not look like success to the calling process, but an exit code that
        // is already set is kept.
        if (Runner_StartUpFailed() && g_ExitCode == 0) g_ExitCode = 1;
    } while (Runner_RestartRequested());

    SchedulerResolution_Set(0);
    return g_ExitCode;
}
