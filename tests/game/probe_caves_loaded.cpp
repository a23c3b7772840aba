// Scenario "caves_loaded": a death in caves loaded from the main menu, out of sight of their
// ladder. A new game goes down a cave hole far from the world's centre into caves without
// creatures or boss, saves by the ladder and quits; Load Game brings the caves back, the player
// is put 40 tiles right of the ladder, so that the ladder's chunk leaves the view, and killed.
// It prints the ladder's place, whether its chunk was in view and a ladder stood in the room at
// the blow, and the respawn's place against the ladder's and whether a wall stands there.
#include <cmath>
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"
#include "tests/game/probe_caves.h"
#include "tests/game/probe_main_menu.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(state)
GAME_VAR(life)
GAME_VAR(activated)
GAME_VAR(damage)
GAME_VAR(chunks)
GAME_VAR(chunk_pixel_width)
GAME_VAR(wall_tile)
GAME_VAR(spawn_ladder)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(room_goto)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjPlayer = 103;
constexpr double kTile = 64;
constexpr int32_t kPatience = 6000;
// Tiles right of the ladder where the blow comes, and the frames the view takes to follow.
constexpr int32_t kAwayTiles = 40;
constexpr int32_t kAwayFrames = 20;
constexpr int32_t kDeathLimit = 300;

const CValue kPlayer(kObjPlayer);

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// Keeps the camera on the player, wherever the respawn puts it.
void Follow(VVObjectBase* self) {
    if (!Exists(self, kPlayer) || !Exists(self, kObjCamera)) return;
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kPlayer, v_y));
}

bool CavesReady(VVObjectBase* self) {
    return Game_GetBuiltin(self, v_room) == CValue(kRoomCaves) && ProbeWorld_Ready(self) &&
           !Game_GetGlobal(v_spawn_ladder).Bool();
}

// Whether the chunk that holds the point is in view.
bool ChunkActive(double x, double y) {
    const double side = Game_GetGlobal(v_chunk_pixel_width).Real();
    const CValue slot = Game_GetOf(kObjChunkLoader, v_chunks)[int32_t(std::floor(x / side + 0.5))]
                                                             [int32_t(std::floor(y / side + 0.5))];
    return !slot.IsUndefined() && Game_GetOf(slot, v_activated).Bool();
}

enum Phase { NEW_GAME, DESCEND, SAVE, LOAD, LOADED, AWAY, DYING, SETTLE };
Phase g_phase = NEW_GAME;
int32_t g_frame = 0;
int32_t g_phaseFrames = 0;
double g_ladderX = 0;
double g_ladderY = 0;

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
    Follow(self);
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    if (g_phase == NEW_GAME && room == kRoomMainMenu) {
        Game_Script(lfc_Script_scr_new_game, self);
        Next(DESCEND);
    } else if (g_phase == DESCEND && room == kRoomOverworld && ProbeWorld_Ready(self)) {
        ProbeCaves_Descend(self);
        Next(SAVE);
    } else if (g_phase == SAVE && CavesReady(self) && Exists(self, kObjLadder)) {
        const CValue ladder = Game_Call(self, f_instance_find, kObjLadder, 0);
        g_ladderX = Game_GetOf(ladder, v_x).Real();
        g_ladderY = Game_GetOf(ladder, v_y).Real();
        Print("ladder_x", g_ladderX);
        Print("ladder_y", g_ladderY);
        Game_Script(lfc_Script_scr_save_game, self);
        Print("saved", SaveFile_FinishSave(self));
        // Quit, as the pause menu does.
        Game_Call(self, f_instance_destroy, kObjCamera);
        Game_Call(self, f_instance_destroy, kObjPlayer);
        Game_Call(self, f_room_goto, kRoomMainMenu);
        Next(LOAD);
    } else if (g_phase == LOAD && room == kRoomMainMenu) {
        ProbeMenu_Press(self, "Load Game", "0");
        Next(LOADED);
    } else if (g_phase == LOADED && CavesReady(self)) {
        Print("loaded_dx", Game_GetOf(kPlayer, v_x).Real() - g_ladderX);
        Game_SetOf(kPlayer, v_x, g_ladderX + kAwayTiles * kTile);
        Game_SetOf(kPlayer, v_y, g_ladderY + kTile);
        Next(AWAY);
    } else if (g_phase == AWAY && g_phaseFrames >= kAwayFrames && CavesReady(self)) {
        Print("ladder_chunk_active", ChunkActive(g_ladderX, g_ladderY));
        Print("ladders_standing", Game_Call(self, f_instance_number, kObjLadder));
        Game_CallMethodOf(self, kPlayer, v_damage, 25);
        Next(DYING);
    } else if (g_phase == DYING) {
        const bool respawned = Game_GetOf(kPlayer, v_state) != CValue("DYING") &&
                               Game_GetOf(kPlayer, v_life) > CValue(0);
        if (!respawned && g_phaseFrames < kDeathLimit) return;
        Print("respawned", respawned);
        Print("respawn_dx", Game_GetOf(kPlayer, v_x).Real() - g_ladderX);
        Print("respawn_dy", Game_GetOf(kPlayer, v_y).Real() - g_ladderY);
        Next(SETTLE);
    } else if (g_phase == SETTLE && g_phaseFrames >= kAwayFrames && CavesReady(self)) {
        const CValue tile = ProbeBlock_TileAt(self, Game_GetOf(kPlayer, v_x).Real(),
                                              Game_GetOf(kPlayer, v_y).Real());
        Print("respawn_walled", tile == CValue(kNoone) || Game_GetOf(tile, v_wall_tile) != CValue(kNoone));
        Print("respawn_room", room);
        Probe_End(self);
    }
}

const bool g_registered = Probe_Register({"caves_loaded", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
