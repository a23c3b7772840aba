// Scenario "night": the overworld loader's night countdown and its creatures, one case per step
// with the day clock's sun and the delay set before it, then the caves loader at night.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(instance_destroy)
GAME_VAR(time)
GAME_VAR(sun_position)
GAME_VAR(entity_spawn_delay)
GAME_VAR(seed_offset)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_number)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjCapybearaNight = 6;
constexpr int32_t kObjChunkLoaderCaves = 12;
constexpr int32_t kObjChunkLoaderOverworld = 13;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjPlayer = 103;
// Steps the caves loader is watched at night with its delay at 1.
constexpr int32_t kCavesSteps = 5;

// A step case: the sun and the delay set before one loader step (a negative delay keeps it).
struct NightCase {
    const char* name;
    double sun;
    double delay;
};

const NightCase kCases[] = {
    {"day", 0.69, 5},         {"dusk", 0.7, 3},       {"near_dusk", 0.699995, 10},
    {"fraction", 0.8, 1.5},   {"fraction_end", 0.8, -1}, {"spawn", 1.0, 1},
    {"dawn", 0.2, -1},
};
constexpr int32_t kCaseCount = int32_t(sizeof(kCases) / sizeof(kCases[0]));

int32_t g_case = -1;
int32_t g_creatures = 0;
int32_t g_cavesSteps = -1;
CValue g_seedOffset;
CValue g_seedOffsetAtCreate;
CValue g_spawnX;
CValue g_spawnY;

int32_t Creatures(VVObjectBase* self) {
    return Game_Call(self, f_instance_number, kObjCapybearaNight).Int();
}

void SetSun(double sun) {
    Game_SetGlobal(v_time, sun);
    Game_SetOf(kObjDayNightCycle, v_sun_position, sun);
}

void NightRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        Game_Call(self, f_room_goto, kRoomOverworld);
    } else if (room == kRoomOverworld) {
        Game_Call(self, f_instance_create_layer, 4000, 3000, "Instances", kObjPlayer);
        Probe_Print("create_delay", Game_GetOf(kObjChunkLoaderOverworld, v_entity_spawn_delay));
        g_case = 0;
    } else if (room == kRoomCaves) {
        Game_Call(self, f_instance_create_layer, 4000, 3000, "Instances", kObjPlayer);
        g_cavesSteps = 0;
    }
}

// Prints what the last step did, then sets up the next case.
void OverworldStep(VVObjectBase* self) {
    const CValue loader = kObjChunkLoaderOverworld;
    if (g_case > 0) {
        const std::string name = kCases[g_case - 1].name;
        Probe_Print(name + "_delay", Game_GetOf(loader, v_entity_spawn_delay));
        const int32_t now = Creatures(self);
        Probe_Print(name + "_spawned", now - g_creatures);
        if (name == "spawn") {
            Probe_Print("spawn_x", g_spawnX);
            Probe_Print("spawn_y", g_spawnY);
            Probe_Print("seed_offset_before", g_seedOffset);
            Probe_Print("seed_offset_after", g_seedOffsetAtCreate);
        }
    }
    if (g_case == kCaseCount) {
        g_case = -1;
        Game_Call(self, f_room_goto, kRoomCaves);
        return;
    }
    // A creature of an earlier case may leave on its own when the player moves away.
    Game_Call(self, f_instance_destroy, CValue(kObjCapybearaNight));
    const NightCase& next = kCases[g_case];
    SetSun(next.sun);
    if (next.delay >= 0) Game_SetOf(loader, v_entity_spawn_delay, next.delay);
    if (std::string(next.name) == "spawn") {
        // A spot far outside the world: the creature still comes.
        Game_SetOf(kObjPlayer, v_x, -2500.5);
        Game_SetOf(kObjPlayer, v_y, 120.25);
        Probe_Print("player_x", Game_GetOf(kObjPlayer, v_x));
        Probe_Print("player_y", Game_GetOf(kObjPlayer, v_y));
        Probe_Print("loader_x", Game_GetOf(loader, v_x));
        Probe_Print("loader_y", Game_GetOf(loader, v_y));
        g_seedOffset = Game_GetGlobal(v_seed_offset);
    }
    Probe_Print("world_busy",
                Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool());
    g_creatures = 0;
    ++g_case;
}

// Where a night creature stands and what the seeded draws reached when its Create has run,
// before its first step moves it and draws again.
void AfterCreate(VVObjectBase* self) {
    g_spawnX = Game_Get(self, v_x);
    g_spawnY = Game_Get(self, v_y);
    g_seedOffsetAtCreate = Game_GetGlobal(v_seed_offset);
}

void CavesStep(VVObjectBase* self) {
    if (g_cavesSteps == 0) {
        SetSun(0.8);
        Game_SetOf(kObjChunkLoaderCaves, v_entity_spawn_delay, 1);
        g_creatures = Creatures(self);
    }
    if (++g_cavesSteps <= kCavesSteps) return;
    Probe_Print("caves_delay", Game_GetOf(kObjChunkLoaderCaves, v_entity_spawn_delay));
    Probe_Print("caves_spawned", Creatures(self) - g_creatures);
    Probe_End(self);
}

void NightStep(VVObjectBase* self) {
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    if (room == kRoomOverworld && g_case >= 0)
        OverworldStep(self);
    else if (room == kRoomCaves && g_cavesSteps >= 0)
        CavesStep(self);
}

const bool g_registered =
    Probe_Register({"night", NightRoom, NightStep}) &&
    Probe_AfterEvent("lfc_Object_obj_capybeara_night_Create_0", AfterCreate);

} // namespace
