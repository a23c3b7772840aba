// Scenario "saves_in_flight": a save goes on while the game does. A new game's player walks far
// enough for the chunks it started among to leave the view, leaves a chicken there and comes
// back, and a stack is dropped beside it; the save's world file is then held on its worker
// thread for a number of frames, counted while the pair stays as it was ("frames_in_flight", "pair_kept_in_flight"). Once it is in place the
// files are copied aside ("first_world.json", "first_player.json"), the slot is loaded from the
// main menu ("frames_loading" counts the frames it waits for its world files) and saved again at
// once ("second_world.json", "second_player.json"), so the two saves can be compared. Last a cave
// hole is taken ("frames_passage" counts the frames it waits for its save).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(time)
GAME_VAR(activate)
GAME_VAR(MAX_X)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(file_exists)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjChicken = 10;
constexpr int32_t kObjItemWood = 88;
constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kPatience = 6000;
// Frames the world file is held on its worker thread.
constexpr int32_t kHeldFrames = 5;
// How far the player walks away, in pixels: well beyond the window of chunks in view.
constexpr double kAway = 3000;
constexpr int32_t kAwayFrames = 20;
// Where the stack and the chicken are put: out of the player's reach, in the player's chunks.
constexpr double kBeside = 240;

enum Phase { NEW_GAME, AWAY, BACK, SAVING, LOAD, LOADED, PASSAGE };
Phase g_phase = NEW_GAME;
int32_t g_frame = 0;
int32_t g_phaseFrames = 0;
int32_t g_inFlight = 0;
// Frames the load and the passage waited for their world files and their save.
int32_t g_loadFrames = 0;
int32_t g_passageFrames = 0;
bool g_keptInFlight = true;
bool g_menu = false;
double g_homeX = 0;
std::filesystem::path SaveFolder(VVObjectBase* self) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::getenv("XDG_DATA_HOME")))
        if (entry.path().filename() == SaveFile_PlayerName(self)) return entry.path().parent_path();
    return {};
}

bool Exists(VVObjectBase* self, const std::string& name) {
    return Game_Call(self, f_file_exists, name).Bool();
}

void Room(VVObjectBase*, int32_t room) {
    g_menu = room == kRoomMainMenu;
}

void Next(Phase phase) {
    g_phase = phase;
    g_phaseFrames = 0;
}

void Step(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        SaveWriter_Hold(false);
        Probe_Print("no_world", 1);
        Probe_End(self);
        return;
    }
    ++g_phaseFrames;
    const bool inWorld = Game_GetBuiltin(self, v_room).Int() == kRoomOverworld;
    const CValue player = kObjPlayer;
    if (g_phase == NEW_GAME && g_menu) {
        g_menu = false;
        Game_Script(lfc_Script_scr_new_game, self);
        Next(AWAY);
    } else if (g_phase == AWAY && inWorld && ProbeWorld_Ready(self)) {
        if (g_homeX == 0) {
            // Towards the middle of the world, so that the far place lies inside it.
            g_homeX = Game_GetOf(player, v_x).Real();
            const double middle = Game_GetGlobal(v_MAX_X).Real() / 2;
            Game_SetOf(player, v_x, g_homeX + (g_homeX < middle ? kAway : -kAway));
            g_phaseFrames = 0;
        } else if (g_phaseFrames >= kAwayFrames) {
            // Left behind out of view: it is kept in its chunk's text.
            Game_Call(self, f_instance_create_layer, Game_GetOf(player, v_x).Real() - kBeside,
                      Game_GetOf(player, v_y), "Instances", kObjChicken);
            Game_SetOf(player, v_x, g_homeX);
            Next(BACK);
        }
    } else if (g_phase == BACK && inWorld && g_phaseFrames >= kAwayFrames &&
               ProbeWorld_Ready(self)) {
        Game_Script(lfc_Script_scr_spawn_item, self,
                    Game_Script(lfc_Script_scr_create_itemstack, self, kObjItemWood, 7),
                    Game_GetOf(player, v_x).Real() + kBeside, Game_GetOf(player, v_y));
        Probe_Print("items_saved", Game_Call(self, f_instance_number, kObjItem));
        Game_SetGlobal(v_time, 0.3);
        SaveWriter_Hold(true);
        Game_Script(lfc_Script_scr_save_game, self);
        Next(SAVING);
    } else if (g_phase == SAVING) {
        if (SaveWriter_Pending()) {
            ++g_inFlight;
            const std::string world = SaveFile_WorldName(self, 0);
            g_keptInFlight = g_keptInFlight && !Exists(self, SaveFile_PlayerName(self) + SaveFile_Beside) &&
                             !Exists(self, world);
            if (g_inFlight == kHeldFrames) SaveWriter_Hold(false);
            return;
        }
        Probe_Print("frames_in_flight", g_inFlight);
        Probe_Print("pair_kept_in_flight", g_keptInFlight);
        const std::filesystem::path folder = SaveFolder(self);
        std::filesystem::copy_file(folder / SaveFile_WorldName(self, 0), folder / "first_world.json");
        std::filesystem::copy_file(folder / SaveFile_PlayerName(self), folder / "first_player.json");
        // Quit, as the pause menu does.
        Game_Call(self, f_instance_destroy, kObjCamera);
        Game_Call(self, f_instance_destroy, kObjPlayer);
        Game_Call(self, f_room_goto, kRoomMainMenu);
        Next(LOAD);
    } else if (g_phase == LOAD && g_menu) {
        g_menu = false;
        Game_Script(lfc_Script_scr_load_game, self);
        Next(LOADED);
    } else if (g_phase == LOADED) {
        if (SaveFile_EntryUnderWay() && Game_GetBuiltin(self, v_room).Int() == kRoomMainMenu)
            ++g_loadFrames;
        if (!inWorld || !ProbeWorld_Ready(self)) return;
        Probe_Print("frames_loading", g_loadFrames);
        Probe_Print("items_loaded", Game_Call(self, f_instance_number, kObjItem));
        Game_Script(lfc_Script_scr_save_game, self);
        Probe_Print("saved_again", SaveFile_FinishSave(self));
        const std::filesystem::path folder = SaveFolder(self);
        std::filesystem::copy_file(folder / SaveFile_WorldName(self, 0), folder / "second_world.json");
        std::filesystem::copy_file(folder / SaveFile_PlayerName(self), folder / "second_player.json");
        // Down into the caves: the passage waits for its save's write while the world goes on.
        const CValue hole = Game_Call(self, f_instance_create_layer, Game_GetOf(player, v_x),
                                      Game_GetOf(player, v_y), "Instances", kObjCaveHole);
        Game_CallMethodOf(self, hole, v_activate);
        Next(PASSAGE);
    } else if (g_phase == PASSAGE) {
        if (SaveFile_EntryUnderWay() && inWorld) ++g_passageFrames;
        if (Game_GetBuiltin(self, v_room).Int() != kRoomCaves || !ProbeWorld_Ready(self)) return;
        Probe_Print("frames_passage", g_passageFrames);
        Probe_Print("caves_saved", Exists(self, SaveFile_WorldName(self, 0)) &&
                                       !Exists(self, SaveFile_WorldName(self, 0) + SaveFile_Beside));
        Probe_End(self);
    }
}

const bool g_registered = Probe_Register({"saves_in_flight", Room, Step});

} // namespace
