// game_change on Linux: the new game is started with posix_spawn and an argument vector, never
// through a shell; the shared runner block's memory file stays open in it and its descriptor
// goes through the environment.
#include "runner/run/window/game_change.h"

#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/audio/front/audio_front.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/system/directory.h"
#include "runner/core/threads/timing.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/files/game_paths.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/gfx/window/window_placement.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/video/video_player.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

constexpr int64_t kHandOverWait = 10000000; // the new game's first frame, at most 10 s
constexpr int64_t kPollInterval = 10000;

int32_t RealSpawn(const std::string& program, const std::vector<std::string>& argv,
                  const std::string& folder, int keepOpen) {
    std::vector<char*> pointers;
    for (const std::string& a : argv)
        pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A descriptor duplicated onto itself loses its close-on-exec flag in the new process.
    if (keepOpen >= 0) posix_spawn_file_actions_adddup2(&actions, keepOpen, keepOpen);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return int32_t(pid);
}

bool RealEnded(int32_t process) {
    int status = 0;
    return waitpid(pid_t(process), &status, WNOHANG) == pid_t(process);
}

void RealShutdown() {
    // The video's pipeline feeds the audio layer: it stops first.
    Video_Shutdown();
    Audio_Quit();
    GR_Shutdown();
    Buffer_FreeAll();
    DS_FreeAll();
    Sequence_Shutdown();
    GC_Shutdown();
    GC_CollectAll();
}

[[noreturn]] void RealExit(int32_t code) {
    std::exit(code);
}

const ShellHooks kRealHooks = {RealSpawn, RealEnded, RealShutdown, RealExit};
ShellHooks g_hooks = kRealHooks;

// The window's placement: its show state and its rectangle, the outer one of a window, else the
// block's client area. The layer places minimised and maximised windows itself, so those
// positions are none (-1).
SharedWindowPlacement Placement(const SharedRunnerBlock& block) {
    SharedWindowPlacement placement;
    placement.length = sizeof placement;
    placement.showCommand = SW_SHOWNORMAL;
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    OsRect rect = {block.x, block.y, block.x + block.clientWidth, block.y + block.clientHeight};
    if (block.window) {
        rect = OsWindow_GetRect(block.window);
        if (OsWindow_IsMinimized(block.window))
            placement.showCommand = SW_SHOWMINIMIZED;
        else if (OsWindow_IsMaximized(block.window))
            placement.showCommand = SW_SHOWMAXIMIZED;
    }
    placement.left = rect.left;
    placement.top = rect.top;
    placement.right = rect.right;
    placement.bottom = rect.bottom;
    return placement;
}

// The block's hand-over fields from the window's present state: the client area's size and
// its top-left corner on the screen, and the window's placement.
void FillBlock(SharedRunnerBlock& block) {
    if (block.window) {
        int32_t x = 0, y = 0;
        OsWindow_ClientToScreen(block.window, x, y);
        OsWindow_GetClientSize(block.window, block.clientWidth, block.clientHeight);
        block.x = x;
        block.y = y;
    }
    block.outerWidth = block.clientWidth;
    block.outerHeight = block.clientHeight;
    block.createStyle = block.style & ~0x10000000u; // WS_VISIBLE
    block.placement = Placement(block);
}

// Exclusive full screen does not pass cleanly to another process: a window in it leaves it and
// becomes a borderless window over its monitor. The block still asks the new game for full
// screen.
void LeaveExclusiveFullscreen(SharedRunnerBlock& block) {
    if (!block.window || OsWindow_GetFullscreen(block.window) != OsFullscreen::Exclusive) return;
    OsWindow_SetFullscreen(block.window, OsFullscreen::Off);
    block.style = block.borderlessStyle;
    Window_Restyle(block.style);
    int32_t width = 0, height = 0;
    Display_GetMonitorRect(width, height);
    OsWindow_SetRect(block.window, {0, 0, width, height});
}

void F_game_change(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* folder = Arg_GetString(args, 0);
    const char* parameters = Arg_GetString(args, 1);
    Shell_Execute("", parameters, folder);
    Result_SetUndefined(result);
}

const BuiltinFunction kRows[] = {
    {"game_change", Builtin_Fixed<2, F_game_change>, 2},
};

} // namespace

void Shell_SetHooks(const ShellHooks* hooks) {
    g_hooks = kRealHooks;
    if (!hooks) return;
    if (hooks->spawn) g_hooks.spawn = hooks->spawn;
    if (hooks->ended) g_hooks.ended = hooks->ended;
    if (hooks->shutdown) g_hooks.shutdown = hooks->shutdown;
    if (hooks->exit) g_hooks.exit = hooks->exit;
}

std::vector<std::string> Shell_SplitArguments(const char* arguments) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char* c = arguments ? arguments : ""; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((*c == ' ' || *c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

void Shell_Execute(const char* program, const char* arguments, const char* workingFolder) {
    std::string path = program ? program : "";
    std::string folder = workingFolder ? workingFolder : "";
    if (path.empty()) {
        path = Runner_GetExePath();
        if (path.empty()) return;
        char* current = Directory_GetCurrent();
        std::string base = current ? current : "";
        MemoryManager::Free(current);
        if (!base.empty() && base.back() != '/') base += '/';
        folder = folder.empty() ? base : (folder.front() == '/' ? folder : base + folder);
        RunnerConsole->Output("Setting workingdir to %s\n", folder.c_str());
    }

    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    FillBlock(block);
    SharedRunnerBlock_Publish();
    const int32_t counter = block.presentedCount;

    std::vector<std::string> argv = {path};
    for (std::string& word : Shell_SplitArguments(arguments))
        argv.push_back(std::move(word));
    const int32_t process = g_hooks.spawn(path, argv, folder, SharedRunnerBlock_Handle());
    if (process < 0) {
        RunnerConsole->Output("CreateProcess() failed with error code: 0x%x\n", unsigned(errno));
        SharedRunnerBlock_Unpublish();
        return;
    }
    SharedRunnerBlock_Unpublish(); // the new game has its copy of the environment
    block.childThreadId = process;
    if (block.fullscreenWanted && !block.borderlessFullscreen) {
        RunnerConsole->Output(
            "WARNING: game_change() called while in full-screen mode! This will not transition "
            "cleanly due to mode switching. Use of windowed/borderless full-screen is suggested "
            "instead.\n");
        LeaveExclusiveFullscreen(block);
    }
    g_hooks.shutdown();
    // The new game counts its first frame in the block; one that ends first or never presents
    // does not keep this process.
    const int64_t start = Timing_Time();
    while (block.presentedCount == counter && !g_hooks.ended(process) &&
           Timing_Time() - start < kHandOverWait)
        Timing_Sleep(kPollInterval, false);
    g_hooks.exit(0);
}

void GameChange_AddRows() {
    Function_AddRows(kRows);
}
