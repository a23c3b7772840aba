// Scenario "saves_once": each world file is read once on the way into its room. A new game is
// saved with the day clock at 0.25 and a caves file is written beside it at 0.5; the game is
// quit and the slot loaded from the main menu, then a cave hole is taken. Each time the file of
// the world entered is rewritten (clock 0.75 and 0.875) after its check, right before the room's
// chunk loader starts; the clock the loader restores is printed ("load_time", "passage_time"),
// and the run ends once the caves are back.
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(time)
GAME_VAR(visited_worlds)
GAME_VAR(activate)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(file_text_open_read)
GAME_FUNCTION(file_text_read_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(variable_struct_set)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kPatience = 4000;

enum Phase { NEW_GAME, SAVE, LOAD, LOADED, PASSAGE, DONE };
Phase g_phase = NEW_GAME;
int32_t g_frame = 0;
bool g_menu = false;

// The world file as it is, with its day clock set.
void Rewrite(VVObjectBase* self, const std::string& from, const std::string& to, double time) {
    const CValue file = Game_Call(self, f_file_text_open_read, from);
    const CValue text = Game_Call(self, f_file_text_read_string, file);
    Game_Call(self, f_file_text_close, file);
    const CValue world = Game_Call(self, f_json_parse, text);
    Game_Call(self, f_variable_struct_set, world, "time", time);
    SaveFile_Write(self, to, Game_Call(self, f_json_stringify, world));
}

// Right before the chunk loader of the room entered starts: its file changes on disk.
void BeforeLoader(VVObjectBase* self) {
    if (g_phase == LOAD) {
        const std::string name = SaveFile_WorldName(self, 0);
        Rewrite(self, name, name, 0.75);
    } else if (g_phase == PASSAGE) {
        const std::string name = SaveFile_WorldName(self, 1);
        Rewrite(self, name, name, 0.875);
    }
}

void AfterLoader(VVObjectBase*) {
    if (g_phase == LOAD) {
        Probe_Print("load_time", Game_GetGlobal(v_time));
        g_phase = LOADED;
    } else if (g_phase == PASSAGE) {
        Probe_Print("passage_time", Game_GetGlobal(v_time));
        g_phase = DONE;
    }
}

const bool g_wrapped = Probe_BeforeEvent("lfc_Object_obj_chunk_loader_Create_0", BeforeLoader) &&
                       Probe_AfterEvent("lfc_Object_obj_chunk_loader_Create_0", AfterLoader);

void Room(VVObjectBase*, int32_t room) {
    g_menu = room == kRoomMainMenu;
}

void Step(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Probe_Print("no_world", 1);
        Probe_End(self);
        return;
    }
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    if (g_phase == NEW_GAME && g_menu) {
        g_menu = false;
        Game_Script(lfc_Script_scr_new_game, self);
        g_phase = SAVE;
    } else if (g_phase == SAVE && room == kRoomOverworld && ProbeWorld_Ready(self)) {
        Game_SetGlobal(v_time, 0.25);
        Game_Script(lfc_Script_scr_save_game, self);
        SaveFile_FinishSave(self);
        Rewrite(self, SaveFile_WorldName(self, 0), SaveFile_WorldName(self, 1), 0.5);
        // Quit, as the pause menu does.
        Game_Call(self, f_instance_destroy, kObjCamera);
        Game_Call(self, f_instance_destroy, kObjPlayer);
        Game_Call(self, f_room_goto, kRoomMainMenu);
        g_phase = LOAD;
    } else if (g_phase == LOAD && g_menu) {
        g_menu = false;
        Game_Script(lfc_Script_scr_load_game, self);
    } else if (g_phase == LOADED && room == kRoomOverworld && ProbeWorld_Ready(self)) {
        const CValue both[] = {0, 1};
        Game_SetOf(kObjPlayer, v_visited_worlds,
                   Game_CallArgs(self, f_new_array, 2, const_cast<CValue*>(both)));
        const CValue hole = Game_Call(self, f_instance_create_layer, Game_GetOf(kObjPlayer, v_x),
                                      Game_GetOf(kObjPlayer, v_y), "Instances", kObjCaveHole);
        g_phase = PASSAGE;
        Game_CallMethodOf(self, hole, v_activate);
        Game_Call(self, f_instance_destroy, hole);
    } else if (g_phase == DONE && room == kRoomCaves && ProbeWorld_Ready(self)) {
        Probe_End(self);
    }
}

const bool g_registered = Probe_Register({"saves_once", Room, Step});

} // namespace
