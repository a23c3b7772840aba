// Runner_StartUp: loads the game, opens its window, prepares the game and starts it.
#include "runner/run/startup/runner_entry.h"

#include <cstdlib>
#include <ctime>

#include "runner/audio/front/audio_front.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_manager_mutex.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/game_clock.h"
#include "runner/core/threads/job_manager.h"
#include "runner/core/threads/main_thread.h"
#include "runner/core/util/crc32.h"
#include "runner/core/util/random.h"
#include "runner/core/variables/variable_global.h"
#include "runner/debug/link/debug_link.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/input/io_state.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/startup/crash_handler.h"
#include "runner/run/startup/runner_version.h"
#include "runner/run/startup/splash_screen.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/message_pump.h"
#include "runner/run/window/wallpaper.h"
#include "runner/run/window/wallpaper_link.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// Brings the runner from nothing to a started game. Runner_StartUp guards StartUp, which loads the
// game image, reads its header, creates the window from that header and hands over to LoadAndStart
// for graphics, input, splash and game data. This flag holds the outcome: StartUp sets it to true
// on entry and overwrites it only when LoadAndStart returns, so an exception on the way leaves it
// true. Runner_StartUp returns nothing, so callers read the result through Runner_StartUpFailed.
bool g_startUpFailed = false;

// Both generators start from the calendar time in seconds; under input playback from the game's
// clock, so that a played-back run draws the same numbers every time.
void SeedRandom() {
    // The game clock is divided down to whole seconds, so a clock of 2500000 gives the seed 2. Two
    // runs started within the same calendar second also share a seed.
    const uint32_t seed = GameClock_FollowsFrames() ? uint32_t(GameClock_Now() / 1000000)
                                                    : uint32_t(std::time(nullptr));
    std::srand(seed);
    Random_SetSeed(seed);
}

void CreateWindow() {
    WindowCreateArgs args;
    args.width = g_GameHeader.windowWidth;
    args.height = g_GameHeader.windowHeight;
    args.optionFlags = g_GameHeader.optionFlags;
    // The window arguments only borrow this text; it belongs to g_GameHeader, which outlives the
    // call.
    args.displayName = g_GameHeader.displayName.c_str();
    Window_Create(args);
}

// Returns false so that it can stand as the other branch of the conditional in LoadAndStart.
bool FailedToLoad() {
    RunnerConsole->Output("Failed to load the game\n");
    return false;
}

// The loaded game prepared and started.
bool PrepareAndStart() {
    StartupConsole->Output("Variable_Global_Init()\n");
    Variable_Global_Init();
    StartupConsole->Output("PrepareGame()\n");
    // A failed preparation leaves before Run_Start, and LoadAndStart passes the false on as a
    // failed start-up.
    if (!PrepareGame()) return false;
    StartupConsole->Output("Run_Start\n");
    Run_Start();
    Audio_PostSystemStatus();
    // Bound by reference, so the c_str() pointer below points into the settings' own string. An
    // unset option is passed on as null.
    const std::optional<std::string>& profileDump = g_RunnerSettings.profileDumpFile;
    if (!g_GameHeader.debug)
        Profiler_StartDump(profileDump ? profileDump->c_str() : nullptr,
                           g_RunnerSettings.profileDumpSeconds);
    return true;
}

// Everything after the window; false when the game cannot start.
bool LoadAndStart() {
    DebugConsole->Output("Init Graphics\n");
    // Graphics come before the splash, the first frame and the particle shapes, which draw or
    // create textures.
    if (!Runner_InitGraphics()) return false;
    DebugConsole->Output("IO Init\n");
    IO_Init();
    DebugConsole->Output("Process Messages\n");
    Runner_PumpMessages();
    DebugConsole->Output("Splash!\n");
    // A headless run skips GR_D3D_Init, so there is no initialised device to show a splash on.
    if (!g_RunnerSettings.headless) Splash_Show();
    DebugConsole->Output("Start Frame\n");
    GR_D3D_BeginFrame();
    DebugConsole->Output("Part Create Textures\n");
    Particles_InitShapes();
    DebugConsole->Output("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    DebugConsole->Output("VM Init\n");
    VM_Init();
    if (g_RunnerSettings.wallpaper) {
        DebugConsole->Output("Wallpaper Network\n");
        Wallpaper_Start(WALLPAPER_PORT);
    }

    DebugConsole->Output("Create Load Form\n");
    DebugConsole->Output("Do The Work\n");
    // Seeding comes before the game data is loaded and the game is started, so random numbers
    // drawn there already follow this seed.
    SeedRandom();
    CRC32_InitTable();
    // The game is prepared only after its data has loaded; otherwise the failure is logged and the
    // result is false.
    const bool started = LoadGameData() ? PrepareAndStart() : FailedToLoad();
    std::string lastError;
    // Skeleton load errors are reported once, after the attempt to start, with their count and the
    // last text. They do not change the returned result, so a game can start in spite of them.
    if (const int32_t errors = CSkeletonSprite_TakeLoadErrors(&lastError))
        Error_Report("Spine Errors Detected: %d errors found - last error:\n%s\n see console "
                     "output for further errors",
                     errors, lastError.c_str());
    return started;
}

void StartUp() {
    g_startUpFailed = true;
    Runner_MarkMainThread();
    DebugConsole->Output("Create Error Form\n");
    // A manager that already exists is kept and not initialised a second time.
    if (!g_JobManager) {
        g_JobManager = new JobManager();
        g_JobManager->Init();
    }
    TextureLoadManager_Create();
    MemoryManager::Enable();
    DebugConsole->Output("\n***************************************\n*     Vumo Games Runner "
                         "v%d.%d(%d)[r%d]    *\n***************************************\t \n",
                         RUNNER_VERSION_MAJOR, RUNNER_VERSION_MINOR, RUNNER_VERSION_BUILD,
                         RUNNER_VERSION_REVISION);
    MemoryManagerMutex_Create();
    RunnerLoadGame();

    DebugConsole->Output("Get Resolution\n");
    // The header is read from the loaded image, so this follows RunnerLoadGame, and it precedes
    // CreateWindow, which takes its size, options and title from the header.
    Wad_LoadHeaderChunks(g_Loader.image.start, g_Loader.image.size);
    Crash_PrepareDumpFile();
    DebugConsole->Output("Create Window\n");
    CreateWindow();
    g_startUpFailed = !LoadAndStart();
}

} // namespace

bool Runner_InitGraphics() {
    DebugConsole->Output("GR_D3D_Init()\n");
    // A window is required even in a headless run, although only the other kind initialises the
    // device on it.
    if (!g_MainWindow) return false;
    if (!g_RunnerSettings.headless) {
        const SharedRunnerBlock& block = SharedRunnerBlock_Get();
        // The restore size is taken from the shared block before the device is initialised.
        g_DisplayDevice.restoreWidth = block.clientWidth;
        g_DisplayDevice.restoreHeight = block.clientHeight;
        if (!GR_D3D_Init(g_MainWindow, g_GameHeader.windowWidth, g_GameHeader.windowHeight,
                         g_GameHeader.optionFlags))
            return false;
    }
    DebugConsole->Output("Tileset_InitTextures()\n");
    Tileset_InitTextures();
    DebugConsole->Output("Sprite_InitTextures()\n");
    return true;
}

void Runner_StartUp() {
    try {
        StartUp();
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
}

bool Runner_StartUpFailed() {
    return g_startUpFailed;
}
