// Scenarios of a save cut short or failed. "saves_kill" loads slot 0, marks the player (life 7)
// and the world (day clock 0.125), and saves; the run is killed right after the save's write
// numbered GAME_PROBE_KILL_AT (none when it is not 1 to 4). "saves_pair" starts on what is left:
// it prints which files of the slot are there in the main menu, after the start-up has settled
// the slot, then loads it and prints the player's life once the world is back.
// "saves_unwritable" loads slot 0, whose files the test keeps from being written, then saves
// from the pause menu and enters a cave hole, and prints what the dialog box says after each.
// "saves_player_blocked" loads slot 0, marks the player and the world as "saves_kill" does and
// saves; once the world file is in place, the player file is moved to player0.json.keep and a
// folder that is not empty stands in its place, so the player file cannot be replaced. It prints
// whether the save went and what the dialog box says.
// "saves_load_save" loads slot 0, changes the player (more rocks, another place, less life) and
// takes the pause menu's Load Save, then asks for a save while the load waits; it prints the
// player once the saved game is back.
// "saves_mark" loads slot 0, marks the player and the world as "saves_kill" does and saves; it
// prints whether the save went and what the dialog box says.
// "saves_unpack_failed" loads slot 0, walks far enough for the chunks around the player to be
// kept packed out of view, and saves there while every unpacking fails
// (GAME_PROBE_FAIL_UNPACK, read by the failing calls the test preloads); it prints the same.
// "saves_kept_parse" loads slot 0 and checks its overworld file again, which keeps the checked
// world for a room's start; then it saves the world and prints whether the kept world is still
// there ("kept_after_save", none when the file written anew dropped it).
#include <csignal>
#include <cstdlib>
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_menus_windows.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(life)
GAME_VAR(time)
GAME_VAR(spawn_boss)
GAME_VAR(text)
GAME_VAR(activate)
GAME_VAR(inventory)
GAME_VAR(amount)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(file_rename)
GAME_FUNCTION(directory_create)
GAME_FUNCTION(file_text_open_write)
GAME_FUNCTION(file_text_close)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kObjDialog = 31;
constexpr int32_t kObjGuiPauseMenu = 48;
constexpr int32_t kInputConfirm = 4;
constexpr int32_t kRowSave = 1;
constexpr int32_t kRowLoadSave = 2;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kPatience = 1500;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

int32_t g_killAt = 0;

void KillAt(int32_t step) {
    if (step == g_killAt) std::raise(SIGKILL);
}

int32_t g_frame = 0;
bool g_loaded = false;

// Loads the slot from the main menu once; true once its world is back.
bool Loaded(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return false;
    }
    if (!g_loaded) {
        if (Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu)) return false;
        g_loaded = true;
        Game_Script(lfc_Script_scr_load_game, self);
        return false;
    }
    return ProbeWorld_Ready(self);
}

void KillStep(VVObjectBase* self) {
    if (!Loaded(self)) return;
    const char* at = std::getenv("GAME_PROBE_KILL_AT");
    g_killAt = at ? std::atoi(at) : 0;
    SaveFile_SetStepHook(KillAt);
    Game_SetOf(kObjPlayer, v_life, 7);
    Game_SetGlobal(v_time, 0.125);
    Game_Script(lfc_Script_scr_save_game, self);
    Print("saved", 1);
    Probe_End(self);
}

void PairRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    for (const char* name : {"player0.json", "world0_0.json", "world1_0.json"}) {
        Print(std::string("file_") + name, Game_Call(self, f_file_exists, name));
        Print(std::string("beside_") + name,
              Game_Call(self, f_file_exists, std::string(name) + SaveFile_Beside));
    }
}

void PairStep(VVObjectBase* self) {
    if (!Loaded(self)) return;
    Print("loaded_life", Game_GetOf(kObjPlayer, v_life));
    Probe_End(self);
}

// What the dialog box says, then the box goes.
void PrintShown(VVObjectBase* self, const std::string& name) {
    const int32_t dialogs = Game_Call(self, f_instance_number, kObjDialog).Int();
    Print(name + "_dialogs", dialogs);
    if (dialogs > 0)
        Print(name + "_shown",
              Game_GetOf(Game_Call(self, f_instance_find, kObjDialog, dialogs - 1), v_text));
    Game_Call(self, f_instance_destroy, kObjDialog);
}

VVObjectBase* g_self = nullptr;

void BlockPlayer(int32_t step) {
    if (step != 3) return;
    Game_Call(g_self, f_file_rename, "player0.json", "player0.json.keep");
    Game_Call(g_self, f_directory_create, "player0.json");
    Game_Call(g_self, f_file_text_close,
              Game_Call(g_self, f_file_text_open_write, "player0.json/in_the_way"));
}

// Marks the player and the world, saves, and tells what became of the save.
void MarkAndSave(VVObjectBase* self) {
    Game_SetOf(kObjPlayer, v_life, 7);
    Game_SetGlobal(v_time, 0.125);
    Print("saved", SaveFile_SaveGame(self) && SaveFile_FinishSave(self));
    PrintShown(self, "save");
}

void PlayerBlockedStep(VVObjectBase* self) {
    if (!Loaded(self)) return;
    g_self = self;
    SaveFile_SetStepHook(BlockPlayer);
    MarkAndSave(self);
    SaveFile_SetStepHook(nullptr);
    Probe_End(self);
}

void MarkStep(VVObjectBase* self) {
    if (!Loaded(self)) return;
    MarkAndSave(self);
    Probe_End(self);
}

// Far beyond the window of chunks in view, and the frames it takes them to leave it.
constexpr double kAway = 3000;
constexpr int32_t kAwayFrames = 20;
int32_t g_awayFrames = -1;

void UnpackFailedStep(VVObjectBase* self) {
    if (!Loaded(self)) return;
    const CValue player = kObjPlayer;
    if (g_awayFrames < 0) {
        Game_SetOf(player, v_x, Game_GetOf(player, v_x).Real() + kAway);
        g_awayFrames = 0;
        return;
    }
    if (++g_awayFrames < kAwayFrames || !ProbeWorld_Ready(self)) return;
    setenv("GAME_PROBE_FAIL_UNPACK", "1", 1);
    MarkAndSave(self);
    unsetenv("GAME_PROBE_FAIL_UNPACK");
    Probe_End(self);
}

void KeptParseStep(VVObjectBase* self) {
    if (!Loaded(self)) return;
    const std::string name = SaveFile_WorldName(self, 0);
    Print("checked", SaveFile_WorldEnterable(self, 0));
    Game_SetGlobal(v_time, 0.125);
    Game_Script(lfc_Script_scr_save_game, self);
    Print("saved", SaveFile_FinishSave(self));
    Print("kept_after_save", SaveFile_TakeWorld(name) != nullptr);
    Probe_End(self);
}

int32_t g_unwritablePhase = 0;

void UnwritableStep(VVObjectBase* self) {
    if (!Loaded(self) || !MenusProbe_ManagerReady(self)) return;
    if (g_unwritablePhase == 0) {
        MenusProbe_Press(self, MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu), 0,
                         kRowSave, kInputConfirm);
        // The world file is written on a worker thread; what became of it is told once it ends.
        SaveFile_FinishSave(self);
        PrintShown(self, "save");
        g_unwritablePhase = 1;
        return;
    }
    // The world left behind cannot be saved, so it is not left.
    const double y = Game_GetOf(kObjPlayer, v_y).Real();
    const CValue hole = Game_Call(self, f_instance_create_layer, Game_GetOf(kObjPlayer, v_x), y,
                                  "Instances", kObjCaveHole);
    Game_CallMethodOf(self, hole, v_activate);
    SaveFile_FinishEntry(self);
    PrintShown(self, "hole");
    Print("hole_moved", Game_GetOf(kObjPlayer, v_y).Real() - y);
    Print("hole_spawn_boss", Game_GetGlobal(v_spawn_boss));
    Probe_End(self);
}

int32_t g_loadSavePhase = 0;

void PrintPlayer(const std::string& prefix) {
    const CValue player = kObjPlayer;
    Print(prefix + "_rocks", Game_GetOf(Game_GetOf(player, v_inventory)[2][4], v_amount));
    Print(prefix + "_x", Game_GetOf(player, v_x));
    Print(prefix + "_y", Game_GetOf(player, v_y));
    Print(prefix + "_life", Game_GetOf(player, v_life));
}

void LoadSaveStep(VVObjectBase* self) {
    if (!Loaded(self) || !MenusProbe_ManagerReady(self)) return;
    if (g_loadSavePhase == 0) {
        const CValue player = kObjPlayer;
        Game_SetOf(Game_GetOf(player, v_inventory)[2][4], v_amount, 50);
        Game_SetOf(player, v_x, Game_GetOf(player, v_x).Real() + 300);
        Game_SetOf(player, v_life, 5);
        PrintPlayer("changed");
        MenusProbe_Press(self, MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu), 0,
                         kRowLoadSave, kInputConfirm);
        // A save asked for while the load waits changes nothing.
        Game_Script(lfc_Script_scr_save_game, self);
        Print("saving_while_loading", SaveFile_SaveUnderWay());
        SaveFile_FinishEntry(self);
        Print("load_save_loading", Game_GetGlobal(v_loading));
        g_loadSavePhase = 1;
        return;
    }
    PrintPlayer("loaded");
    Probe_End(self);
}

const bool g_registered =
    Probe_Register({"saves_kill", [](VVObjectBase*, int32_t) {}, KillStep}) &&
    Probe_Register({"saves_pair", PairRoom, PairStep}) &&
    Probe_Register({"saves_player_blocked", [](VVObjectBase*, int32_t) {}, PlayerBlockedStep}) &&
    Probe_Register({"saves_unwritable", [](VVObjectBase*, int32_t) {}, UnwritableStep}) &&
    Probe_Register({"saves_load_save", [](VVObjectBase*, int32_t) {}, LoadSaveStep}) &&
    Probe_Register({"saves_mark", [](VVObjectBase*, int32_t) {}, MarkStep}) &&
    Probe_Register({"saves_unpack_failed", [](VVObjectBase*, int32_t) {}, UnpackFailedStep}) &&
    Probe_Register({"saves_kept_parse", [](VVObjectBase*, int32_t) {}, KeptParseStep});

} // namespace
