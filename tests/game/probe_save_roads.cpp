// Scenario "saves_roads": damaged slots offered through every road into a world file. Each case
// of GAME_PROBE_SLOTS ("road/slot", comma-separated) is tried in turn: Load Game with the slot
// typed into the main menu's box; then, with the slot "good" loaded the same way, the pause
// menu's Load Save, a cave hole, a ladder and teleports into the overworld and the caves, each
// with SAVE_SLOT set to the case's slot. After each it prints whether the game stayed as it was
// and what the dialog box says; at the end, the room the game is in.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_main_menu.h"
#include "tests/game/probe_menus_windows.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(spawn_boss)
GAME_VAR(spawn_ladder)
GAME_VAR(SAVE_SLOT)
GAME_VAR(text)
GAME_VAR(life)
GAME_VAR(fade_alpha)
GAME_VAR(activate)
GAME_VAR(center)
GAME_VAR(get_tile_at)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(variable_instance_set)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjDialog = 31;
constexpr int32_t kObjGuiPauseMenu = 48;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kObjScrTeleport = 107;
constexpr int32_t kInputConfirm = 4;
constexpr int32_t kRowLoadSave = 2;
constexpr int32_t kPatience = 3000;
constexpr int32_t kSettleSteps = 5;

struct Case {
    std::string road;
    std::string slot;
};

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const char* list = std::getenv("GAME_PROBE_SLOTS");
    std::istringstream in(list ? list : "");
    for (std::string item; std::getline(in, item, ',');) {
        const size_t slash = item.find('/');
        cases.push_back({item.substr(0, slash), item.substr(slash + 1)});
    }
    return cases;
}

// The game's state that a refused road must leave as it was.
struct Snapshot {
    int32_t players = 0;
    double x = 0, y = 0, life = 0, fade = 0;

    static Snapshot Take(VVObjectBase* self) {
        Snapshot s;
        s.players = Game_Call(self, f_instance_number, kObjPlayer).Int();
        if (s.players > 0) {
            s.x = Game_GetOf(kObjPlayer, v_x).Real();
            s.y = Game_GetOf(kObjPlayer, v_y).Real();
            s.life = Game_GetOf(kObjPlayer, v_life).Real();
        }
        s.fade = Game_GetOf(kObjPostProcessing, v_fade_alpha).Real();
        return s;
    }
    bool operator==(const Snapshot& o) const {
        return players == o.players && x == o.x && y == o.y && life == o.life && fade == o.fade;
    }
};

void LoadGame(VVObjectBase* self, const std::string& slot) {
    ProbeMenu_Press(self, "Load Game", slot);
}

void Passage(VVObjectBase* self, int32_t object) {
    const CValue passage = Game_Call(self, f_instance_create_layer, Game_GetOf(kObjPlayer, v_x),
                                     Game_GetOf(kObjPlayer, v_y), "Instances", object);
    Game_CallMethodOf(self, passage, v_activate);
    Game_Call(self, f_instance_destroy, passage);
}

// The road, taken to its end at once.
void Road(VVObjectBase* self, const Case& c) {
    if (c.road == "load_game") {
        LoadGame(self, c.slot);
        SaveFile_FinishEntry(self);
        return;
    }
    Game_SetGlobal(v_SAVE_SLOT, c.slot);
    if (c.road == "load_save")
        MenusProbe_Press(self, MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu), 0,
                         kRowLoadSave, kInputConfirm);
    else if (c.road == "cave_hole")
        Passage(self, kObjCaveHole);
    else if (c.road == "ladder")
        Passage(self, kObjLadder);
    else if (c.road == "teleport_overworld")
        Game_Script(lfc_Script_scr_teleport, self, kObjPlayer, kRoomOverworld, 1);
    else if (c.road == "teleport_caves")
        Game_Script(lfc_Script_scr_teleport, self, kObjPlayer, kRoomCaves, 1);
    SaveFile_FinishEntry(self);
}

// One road tried: nothing of the game changed, and the dialog box shows why.
void Try(VVObjectBase* self, const Case& c) {
    const Snapshot before = Snapshot::Take(self);
    Road(self, c);
    const std::string n = c.road + "_" + c.slot;
    const bool kept = Snapshot::Take(self) == before && !Game_GetGlobal(v_loading).Bool() &&
                      !Game_GetGlobal(v_spawn_boss).Bool() &&
                      !Game_GetGlobal(v_spawn_ladder).Bool() &&
                      Game_Call(self, f_instance_number, kObjScrTeleport).Int() == 0;
    Print("kept_" + n, kept);
    const int32_t dialogs = Game_Call(self, f_instance_number, kObjDialog).Int();
    Print("dialogs_" + n, dialogs);
    if (dialogs > 0)
        Print("shown_" + n,
              Game_GetOf(Game_Call(self, f_instance_find, kObjDialog, dialogs - 1), v_text));
    Game_Call(self, f_instance_destroy, kObjDialog);
    Game_SetGlobal(v_SAVE_SLOT, "good");
}

RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

bool WorldReady(VVObjectBase* self) {
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld) || !Exists(self, kObjPlayer))
        return false;
    if (Exists(self, kObjCamera)) {
        Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
        Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
        Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
    }
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return false;
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, Game_GetOf(kObjPlayer, v_x),
                             Game_GetOf(kObjPlayer, v_y)) != CValue(kNoone);
}

int32_t g_frame = 0;
int32_t g_phase = 0;
size_t g_next = 0;
int32_t g_rooms = 0;
int32_t g_settle = 0;
bool g_inWorld = false;
std::vector<Case> g_cases;

void RoomStart(VVObjectBase*, int32_t room) {
    ++g_rooms;
    Print("room_start", room);
}

void Step(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    if (g_phase == 0) {
        if (room != kRoomMainMenu) return;
        g_cases = Cases();
        for (const Case& c : g_cases)
            if (c.road == "load_game") Try(self, c);
        LoadGame(self, "good");
        g_phase = 1;
    } else if (g_phase == 1) {
        if (!WorldReady(self) || !MenusProbe_ManagerReady(self)) return;
        // Room starts are counted from the loaded world on.
        if (!g_inWorld) g_rooms = 0;
        g_inWorld = true;
        while (g_next < g_cases.size() && g_cases[g_next].road == "load_game")
            ++g_next;
        if (g_next == g_cases.size()) {
            g_phase = 2;
            return;
        }
        Try(self, g_cases[g_next++]);
    } else if (++g_settle == kSettleSteps) {
        // No road left for another room.
        Print("end_room", room);
        Print("end_room_starts", g_rooms);
        Print("end_loading", Game_GetGlobal(v_loading));
        Probe_End(self);
    }
}

const bool g_registered = Probe_Register({"saves_roads", RoomStart, Step});

} // namespace
