// Scenarios of creatures in view through a save, a quit and a load in a new start, as a player
// makes them. "creatures_saved": a new game's player gets a creature of every kind around it in
// view, some wounded; a while later the pause menu's Save Game, then its Quit. "creatures_loaded"
// (the next start): Load Game from the main menu, and the pause menu's Save Game as soon as the
// world is up. Both print every creature of the room once the save is in place ("creature" lines:
// kind, place, life) and the player's place; the test compares the two world files.
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_main_menu.h"
#include "tests/game/probe_menus_windows.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(MAX_LIFE)
GAME_VAR(life)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(object_get_name)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjGuiPauseMenu = 48;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kInputConfirm = 4;
enum PauseRow { CLOSE, SAVE, LOAD, SETTINGS, QUIT };
constexpr int32_t kPatience = 3000;
// Frames the creatures live beside the player before the save.
constexpr int32_t kLiveFrames = 60;

// A creature put in view: its object, its place from the player, wounded or not.
struct Placed {
    int32_t object;
    double dx, dy;
    bool wounded;
};

const Placed kPlaced[] = {
    {1, -300, -200, false},  // obj_bat
    {6, 500, 250, true},     // obj_capybeara_night, by day
    {7, -650, 300, true},    // obj_capybeara, beyond its reach
    {10, 200, -150, true},   // obj_chicken
    {32, -200, 180, false},  // obj_disco_chicken
    {97, 150, 120, true},    // obj_logette, beside the player
    {113, 700, -350, false}, // obj_stone_golem
};

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

void PrintCreatures(VVObjectBase* self) {
    const int32_t n = Game_Call(self, f_instance_number, kObjEntity).Int();
    for (int32_t k = 0; k < n; ++k) {
        const CValue e = Game_Call(self, f_instance_find, kObjEntity, k);
        Print("creature",
              Game_Call(self, f_object_get_name, Game_GetOf(e, v_object_index)).Text() + " " +
                  Game_GetOf(e, v_x).Text() + " " + Game_GetOf(e, v_y).Text() + " " +
                  Game_GetOf(e, v_life).Text());
    }
    Print("player_x", Game_GetOf(kObjPlayer, v_x));
    Print("player_y", Game_GetOf(kObjPlayer, v_y));
}

void Place(VVObjectBase* self) {
    const double px = Game_GetOf(kObjPlayer, v_x).Real();
    const double py = Game_GetOf(kObjPlayer, v_y).Real();
    for (const Placed& p : kPlaced) {
        const CValue e = Game_Call(self, f_instance_create_layer, px + p.dx, py + p.dy,
                                   "Instances", p.object);
        if (p.wounded) Game_SetOf(e, v_life, Game_GetOf(e, v_MAX_LIFE).Real() - 1);
    }
}

void Pause(VVObjectBase* self, PauseRow row) {
    MenusProbe_Press(self, MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu), 0, row,
                     kInputConfirm);
}

enum Phase { MENU, WORLD, LIVING, SAVING, QUITTING, DONE };
Phase g_phase = MENU;
int32_t g_frame = 0;
int32_t g_phaseFrames = 0;
bool g_load = false;

void Next(Phase phase) {
    g_phase = phase;
    g_phaseFrames = 0;
}

void Step(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    ++g_phaseFrames;
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    if (g_phase == MENU && room == kRoomMainMenu) {
        if (g_load)
            ProbeMenu_Press(self, "Load Game", "0");
        else
            Game_Script(lfc_Script_scr_new_game, self);
        Next(WORLD);
    } else if (g_phase == WORLD && room == kRoomOverworld && ProbeWorld_Ready(self) &&
               MenusProbe_ManagerReady(self)) {
        Print("ready_frame", g_frame);
        if (g_load) {
            Pause(self, SAVE);
            Next(SAVING);
        } else {
            Place(self);
            Next(LIVING);
        }
    } else if (g_phase == LIVING && g_phaseFrames >= kLiveFrames && MenusProbe_ManagerReady(self)) {
        Pause(self, SAVE);
        Next(SAVING);
    } else if (g_phase == SAVING && !SaveFile_SaveUnderWay()) {
        Print("saved", SaveFile_LastSaved());
        PrintCreatures(self);
        if (g_load) {
            Probe_End(self);
            return;
        }
        Next(QUITTING);
    } else if (g_phase == QUITTING && MenusProbe_ManagerReady(self)) {
        Pause(self, QUIT);
        Next(DONE);
    } else if (g_phase == DONE && room == kRoomMainMenu) {
        Probe_End(self);
    }
}

void LoadStep(VVObjectBase* self) {
    g_load = true;
    Step(self);
}

const bool g_registered =
    Probe_Register({"creatures_saved", [](VVObjectBase*, int32_t) {}, Step}) &&
    Probe_Register({"creatures_loaded", [](VVObjectBase*, int32_t) {}, LoadStep});

} // namespace
