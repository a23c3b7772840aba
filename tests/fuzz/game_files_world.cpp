// The game-files fuzz target's game.
#include "tests/fuzz/game_files_world.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gpu/gpu_testing.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/code_link.h"
#include "runner/core/threads/game_clock.h"
#include "runner/data/files/game_paths.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/rooms/run_commands.h"
#include "runner/run/startup/command_line.h"
#include "runner/run/startup/runner_entry.h"

namespace {

constexpr int32_t kObjRoomScripts = 106;
// Frames the game may take from its start or restart to the main menu.
constexpr int32_t kFramesToMenu = 600;

// Frames run back to back on the frame clock, as under -playback.
void FollowFrames() {
    GameClock_FollowFrames(true);
    g_TimingMethod = TIMING_METHOD_NONE;
}

} // namespace

bool GameFiles_Start(const std::string& folder) {
    static std::string s_folder;
    s_folder = folder;
    std::atexit([] { std::filesystem::remove_all(s_folder); });
    mkdir(folder.c_str(), 0755);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Nothing reads the pictures: the targets are drawn at an eighth of their size.
    GpuTest_SetTargetScale(8);
    CodeLink_SetFill(CodeLink_Fill);
    Runner_ParseCommandLine("");
    Runner_SetGameFile(GAME_DATA_FILE);
    if (!Runner_InitSubsystems()) return false;
    Runner_StartUp();
    if (Runner_StartUpFailed()) return false;
    FollowFrames();
    if (!GameFiles_Frames(kFramesToMenu, [] { return GameFiles_InRoom(GAME_ROOM_MAIN_MENU); }))
        return false;
    // The game makes its save area with its first file; the targets write there before.
    mkdir(GameFiles_SaveFolder().c_str(), 0755);
    return GameFiles_InRoom(GAME_ROOM_MAIN_MENU);
}

bool GameFiles_Frames(int32_t count, const std::function<bool()>& until) {
    for (int32_t i = 0; i < count && !until(); ++i) {
        if (!Run_GameRunning) return false;
        Run_FrameTick();
    }
    return Run_GameRunning;
}

bool GameFiles_Restart() {
    Command_RestartGame();
    FollowFrames();
    // The restart happens at the next frame; the main menu is reached after it.
    if (!GameFiles_Frames(1, [] { return false; })) return false;
    return GameFiles_Frames(kFramesToMenu, [] { return GameFiles_InRoom(GAME_ROOM_MAIN_MENU); }) &&
           GameFiles_InRoom(GAME_ROOM_MAIN_MENU);
}

VVObjectBase* GameFiles_Self() {
    for (CInstance* i = Run_CurrentRoom ? Run_CurrentRoom->active.first : nullptr; i;
         i = i->nextInRoom)
        if (i->object_index == kObjRoomScripts && !i->IsDead()) return i;
    return nullptr;
}

std::string GameFiles_SaveFolder() {
    return SaveArea_GetPath();
}

bool GameFiles_InRoom(int32_t room) {
    return Run_GameRunning && g_CurrentRoomIndex == room && GameFiles_Self();
}
