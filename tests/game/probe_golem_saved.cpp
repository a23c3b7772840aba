// Scenario "golem_saved": the boss through the ways a player leaves and comes back. A new game
// goes down a cave hole, where the arrival builds the arena and the boss; the boss, hit once,
// waits asleep outside the arena while the player climbs the ladder, goes down the same hole
// again, saves, quits and loads the slot from the main menu; then the boss is killed, the game
// saved, quit and loaded once more. At every arrival it prints the bosses there, their life and
// place, and a tile of the arena's wall ring.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(spawn_ladder)
GAME_VAR(spawn_boss)
GAME_VAR(life)
GAME_VAR(state)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(center)
GAME_VAR(get_tile_at)
GAME_VAR(activate)
GAME_VAR(damage)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_VAR(chunk_object_spawn)
GAME_VAR(chunk_entity_spawn)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr double kTile = 64;
constexpr int32_t kBiomes = 14;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjStoneGolem = 113;
constexpr int32_t kPatience = 6000;
// Beyond the 1000 pixels at which the boss wakes.
constexpr double kAsleep = 1100;
// The arena's wall ring is ten tiles from its centre.
constexpr int32_t kRing = 10;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

CValue TileAt(VVObjectBase* self, double x, double y) {
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, x, y);
}

// The world of the room is loaded around the player, whose arrival work is done; the camera
// follows the player.
bool Ready(VVObjectBase* self, int32_t room) {
    if (Game_GetBuiltin(self, v_room) != CValue(room) || !Exists(self, kObjPlayer)) return false;
    if (Exists(self, kObjCamera)) {
        Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
        Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
        Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
    }
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        Game_GetGlobal(v_spawn_ladder).Bool() || Game_GetGlobal(v_spawn_boss).Bool() ||
        !Exists(self, kObjChunkLoader))
        return false;
    return TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(), Game_GetOf(kObjPlayer, v_y).Real()) !=
           CValue(kNoone);
}

// The world holds tiles, walls and water only, so that nothing of its own meets the boss.
void EmptySpawnTables(VVObjectBase* self) {
    CValue objects[kBiomes], creatures[kBiomes];
    for (int32_t b = 0; b < kBiomes; ++b) {
        objects[b] = Game_Call(self, f_new_array);
        creatures[b] = Game_Call(self, f_new_array, 0);
    }
    Game_SetGlobal(v_chunk_object_spawn, Game_CallArgs(self, f_new_array, kBiomes, objects));
    Game_SetGlobal(v_chunk_entity_spawn, Game_CallArgs(self, f_new_array, kBiomes, creatures));
}

// A passage made at the point and taken at once.
void Take(VVObjectBase* self, int32_t object, double x, double y) {
    const CValue passage = Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
    Game_CallMethodOf(self, passage, v_activate);
}

// As the pause menu's Quit does it.
void Quit(VVObjectBase* self) {
    Game_Call(self, f_instance_destroy, kObjCamera);
    Game_Call(self, f_instance_destroy, kObjPlayer);
    Game_Call(self, f_room_goto, kRoomMainMenu);
}

double g_holeX = 0, g_holeY = 0;
double g_centreX = 0, g_centreY = 0;

void PrintCaves(VVObjectBase* self, const std::string& prefix) {
    const int32_t bosses = Game_Call(self, f_instance_number, kObjStoneGolem).Int();
    Print(prefix + "_bosses", bosses);
    if (bosses > 0) {
        const CValue boss = Game_Call(self, f_instance_find, kObjStoneGolem, 0);
        Print(prefix + "_life", Game_GetOf(boss, v_life));
        Print(prefix + "_x", Game_GetOf(boss, v_x));
        Print(prefix + "_y", Game_GetOf(boss, v_y));
        Print(prefix + "_state", Game_GetOf(boss, v_state));
    }
    const CValue ring = TileAt(self, g_centreX + kRing * kTile, g_centreY);
    Print(prefix + "_ring_wall", ring == CValue(kNoone) ? ring : Game_GetOf(ring, v_wall_tile));
}

// The boss outside the arena, beyond waking distance, on cleared ground so that nothing pushes
// it; one hit short of its stage change.
void PutBossToSleep(VVObjectBase* self) {
    const CValue boss = Game_Call(self, f_instance_find, kObjStoneGolem, 0);
    const double x = g_centreX + kAsleep, y = g_centreY;
    for (int32_t i = -2; i <= 2; ++i)
        for (int32_t j = -2; j <= 2; ++j) {
            const CValue t = TileAt(self, x + i * kTile, y + j * kTile);
            if (t == CValue(kNoone)) continue;
            const CValue object = Game_GetOf(t, v_object);
            if (Exists(self, object)) Game_Call(self, f_instance_destroy, object);
            Game_SetOf(t, v_object, kNoone);
            Game_SetOf(t, v_wall_tile, kNoone);
            Game_SetOf(t, v_water, false);
        }
    Game_SetOf(boss, v_x, x);
    Game_SetOf(boss, v_y, y);
    Game_CallMethodOf(self, boss, v_damage, 1);
}

int32_t g_frame = 0;
int32_t g_phase = 0;

void Step(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    switch (g_phase) {
    case 0:
        EmptySpawnTables(self);
        Game_Script(lfc_Script_scr_new_game, self);
        ++g_phase;
        break;
    case 1:
        if (!Ready(self, kRoomOverworld)) return;
        g_holeX = Game_GetOf(kObjPlayer, v_x).Real();
        g_holeY = Game_GetOf(kObjPlayer, v_y).Real() - kTile;
        Take(self, kObjCaveHole, g_holeX, g_holeY);
        ++g_phase;
        break;
    case 2: {
        if (!Ready(self, kRoomCaves)) return;
        const CValue arrival = TileAt(self, Game_GetOf(kObjPlayer, v_ladder_spawn_x).Real(),
                                      Game_GetOf(kObjPlayer, v_ladder_spawn_y).Real());
        g_centreX = Game_GetOf(arrival, v_pixel_x).Real() + kTile / 2;
        g_centreY = Game_GetOf(arrival, v_pixel_y).Real() + kTile / 2;
        if (TileAt(self, g_centreX + kAsleep, g_centreY) == CValue(kNoone)) return;
        PutBossToSleep(self);
        PrintCaves(self, "fight");
        // Up the ladder: the caves are saved, boss and all.
        Take(self, kObjLadder, Game_GetOf(kObjPlayer, v_x).Real(),
             Game_GetOf(kObjPlayer, v_y).Real() + kTile);
        ++g_phase;
        break;
    }
    case 3:
        if (!Ready(self, kRoomOverworld)) return;
        Print("overworld_bosses", Game_Call(self, f_instance_number, kObjStoneGolem));
        Take(self, kObjCaveHole, g_holeX, g_holeY);
        ++g_phase;
        break;
    case 4:
        if (!Ready(self, kRoomCaves)) return;
        PrintCaves(self, "back");
        Game_Script(lfc_Script_scr_save_game, self);
        Quit(self);
        ++g_phase;
        break;
    case 5:
    case 8:
        if (Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu)) return;
        Game_Script(lfc_Script_scr_load_game, self);
        ++g_phase;
        break;
    case 6:
        if (!Ready(self, kRoomCaves)) return;
        PrintCaves(self, "loaded");
        Game_CallMethodOf(self, Game_Call(self, f_instance_find, kObjStoneGolem, 0), v_damage, 100);
        Game_Script(lfc_Script_scr_save_game, self);
        Quit(self);
        g_phase = 8;
        break;
    case 9:
        if (!Ready(self, kRoomCaves)) return;
        PrintCaves(self, "beaten");
        Probe_End(self);
        break;
    default:
        break;
    }
}

const bool g_registered = Probe_Register({"golem_saved", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
