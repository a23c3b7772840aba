// Scenario "capybeara_night": a capybeara and a night capybeara beside a new game's player, on
// ground cleared for it, while the player walks by recorded input, through night, a pause, day,
// a pause and night again (the overworld follows the global time of day). The
// creature base's behaviours (wandering, targeting, chasing, walking, vanishing) are stand-ins
// that write down each call, so that what the capybearas' own Steps choose is what shows; the
// targeting stand-in starts the chase within the creature's target distance, as the base does.
#include <cmath>
#include <string>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(room)
GAME_VAR(paused)
GAME_VAR(time)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(entity_spawn_delay)
GAME_VAR(get_tile_at)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(water)
GAME_VAR(wall_tile)
GAME_VAR(center)
GAME_VAR(sun_position)
GAME_VAR(COLLIDEABLE)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(MAX_LIFE)
GAME_VAR(CULLABLE)
GAME_VAR(SAVES)
GAME_VAR(HAS_COLLISION)
GAME_VAR(state)
GAME_VAR(life)
GAME_VAR(attack_damage)
GAME_VAR(attack_knockback)
GAME_VAR(target_distance)
GAME_VAR(follow_distance)
GAME_VAR(move_speed)
GAME_VAR(sheets)
GAME_VAR(sprites)
GAME_VAR(change_state)
GAME_VAR(step_idle_walk)
GAME_VAR(step_targeting)
GAME_VAR(step_attacking)
GAME_VAR(walk_towards)
GAME_VAR(destroy_if_far_away)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(ds_map_find_value)

namespace {

constexpr int32_t kRoomOverworld = 2;
// GameMaker's noone, which here marks a missing tile as well as an empty object or wall slot on a
// tile.
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjCapybearaNight = 6;
constexpr int32_t kObjCapybeara = 7;
constexpr int32_t kObjChunkLoaderOverworld = 13;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjPlayer = 103;
// The first step of the scenario; the world is ready well before.
constexpr int32_t kStart = 560;
// No night creatures of the world's own join in.
constexpr double kNoSpawn = 1e9;

// The time of day and the pause from a step of the scenario on.
struct Phase {
    int32_t from;
    double sun;
    bool paused;
};

// Each entry is written once, on the step equal to its from, and nothing here rewrites it in
// between. A step handles its trace first, so the pause set at step 31 can show no earlier than
// the trace for 32. An entry at 91 or later would not be applied, because Step returns at kEnd
// before it reaches the table.
const Phase kPhases[] = {
    {0, 0.8, false}, {31, 0.8, true}, {41, 0.5, false}, {71, 0.5, true}, {81, 0.9, false},
};
constexpr int32_t kEnd = 91;

struct Creature {
    const char* name;
    int32_t object;
    double dx;
    CValue instance;
    std::string calls;
};

// Order matters, since Of tells the two apart by entry 0. The offsets of 290 and -300 pixels are
// about 4.5 and 4.7 tiles, inside the six tiles that ClearGround opens on either side.
Creature g_creatures[] = {
    {"resident", kObjCapybeara, 290, CValue(), ""},
    {"hunter", kObjCapybearaNight, -300, CValue(), ""},
};

int32_t g_frame = 0;
// Starts at -1 so that the increment on the first scene step gives 0, the value that selects
// Setup.
int32_t g_t = -1;
bool g_ready = false;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

Creature& Of(VVObjectBase* self) {
    return g_creatures[Game_GetBuiltin(self, v_id) == g_creatures[0].instance ? 0 : 1];
}

// Names are joined by spaces in call order, as in "idle_walk targeting"; a creature that called
// nothing leaves an empty string.
void Note(VVObjectBase* self, const char* call) {
    std::string& calls = Of(self).calls;
    calls += calls.empty() ? call : std::string(" ") + call;
}

GAME_ENTRY_SCRIPT(probe_capy_idle_walk, "probe_capybeara.step_idle_walk") {
    Note(call.self, "idle_walk");
    return CValue();
}
GAME_ENTRY_SCRIPT(probe_capy_targeting, "probe_capybeara.step_targeting") {
    VVObjectBase* self = call.self;
    Note(self, "targeting");
    const CValue d = Game_Call(self, f_point_distance, Game_Get(self, v_x), Game_Get(self, v_y),
                               Game_GetOf(kObjPlayer, v_x), Game_GetOf(kObjPlayer, v_y));
    // A player at exactly target_distance counts as within reach. The state change goes through
    // the creature's own change_state, which is not replaced.
    if (!(d > Game_Get(self, v_target_distance)))
        Game_CallMethod(self, Game_Get(self, v_change_state), "ATTACKING");
    return CValue();
}
GAME_ENTRY_SCRIPT(probe_capy_attacking, "probe_capybeara.step_attacking") {
    Note(call.self, "attacking");
    return CValue();
}
// Records the target, speed and sprite passed in, next to both positions, so the chosen direction
// can be checked from the output. It does not move the creature. A call made while g_t is 5 prints
// flee_t 5 but is listed by the trace for 6.
GAME_ENTRY_SCRIPT(probe_capy_walk, "probe_capybeara.walk_towards") {
    VVObjectBase* self = call.self;
    Note(self, "walk");
    Print("flee_t", g_t);
    Print("flee_tx", call.Arg(0));
    Print("flee_ty", call.Arg(1));
    Print("flee_speed", call.Arg(2));
    Print("flee_sprite", call.Arg(3));
    Print("flee_cx", Game_Get(self, v_x));
    Print("flee_cy", Game_Get(self, v_y));
    Print("flee_px", Game_GetOf(kObjPlayer, v_x));
    Print("flee_py", Game_GetOf(kObjPlayer, v_y));
    return CValue();
}
GAME_ENTRY_SCRIPT(probe_capy_far, "probe_capybeara.destroy_if_far_away") {
    Note(call.self, "far");
    return CValue();
}

struct StandIn {
    const NameRef* method;
    ScriptFunction entry;
};

// Holds the addresses of the names, which are read only when Setup installs the methods and not
// while this table is being initialised.
const StandIn kStandIns[] = {
    {&v_step_idle_walk, probe_capy_idle_walk}, {&v_step_targeting, probe_capy_targeting},
    {&v_step_attacking, probe_capy_attacking}, {&v_walk_towards, probe_capy_walk},
    {&v_destroy_if_far_away, probe_capy_far},
};

void PrintCreated(VVObjectBase* self, const Creature& c) {
    const std::string n = c.name;
    const CValue i = c.instance;
    for (const NameRef* field :
         {&v_COLLIDEABLE, &v_USE_SPRITE_SHEETS, &v_MAX_LIFE, &v_CULLABLE, &v_SAVES,
          &v_HAS_COLLISION, &v_life, &v_attack_damage, &v_attack_knockback, &v_target_distance,
          &v_follow_distance, &v_move_speed})
        Print(n + "_" + field->name, Game_GetOf(i, *field));
    Print(n + "_state", Game_GetOf(i, v_state));
    Print(n + "_sheet", Game_GetOf(i, v_sheets)[0]);
    for (const char* animation : {"IDLE", "RUN", "WALK", "ATTACK_WINDUP", "ATTACK_RECOVER"}) {
        const CValue frames =
            Game_Call(self, f_ds_map_find_value, Game_GetOf(i, v_sprites), animation);
        // Needs at least three frames in each animation; with five animations that makes 15 lines
        // per creature.
        for (int32_t k = 0; k < 3; ++k)
            Print(n + "_" + animation, frames[k]);
    }
}

// Takes the place of the camera's center method and does nothing, leaving the camera where Ready
// puts it.
RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

// More than a test: on every frame that passes the first checks it also pins the camera to the
// player and holds off spawning, so Step keeps calling it after the scene has begun. The final
// condition, a tile under the player, is what lets Setup read that tile without checking it.
bool Ready(VVObjectBase* self) {
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld) ||
        Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        !Game_Call(self, f_instance_exists, kObjCamera).Bool())
        return false;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
    Game_SetOf(kObjChunkLoaderOverworld, v_entity_spawn_delay, kNoSpawn);
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, Game_GetOf(kObjPlayer, v_x),
                             Game_GetOf(kObjPlayer, v_y)) != CValue(kNoone);
}

// Dry, open ground from six tiles left of the player to six right, two above and below.
void ClearGround(VVObjectBase* self, double px, double py) {
    // Covers 13 by 5 tiles, 65 in all. Positions without a tile are skipped.
    for (int32_t i = -6; i <= 6; ++i)
        for (int32_t j = -2; j <= 2; ++j) {
            const CValue t = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, px + i * kTile,
                                               py + j * kTile);
            if (t == CValue(kNoone)) continue;
            const CValue object = Game_GetOf(t, v_object);
            // The slot may still name an instance that is already gone, hence the existence test.
            // The slot is reset either way.
            if (object != CValue(kNoone) && Game_Call(self, f_instance_exists, object).Bool())
                Game_Call(self, f_instance_destroy, object);
            Game_SetOf(t, v_object, kNoone);
            Game_SetOf(t, v_water, false);
            Game_SetOf(t, v_wall_tile, kNoone);
        }
}

// The sweep of kObjEntity has to come before the two creatures are created, or it could take them
// as well.
void Setup(VVObjectBase* self) {
    const CValue tile = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at,
                                          Game_GetOf(kObjPlayer, v_x), Game_GetOf(kObjPlayer, v_y));
    // Half a tile, 32 pixels, is added to the tile's position: with pixel_x at 640 the player
    // stands at 672, the resident at 962 and the hunter at 372.
    const double px = Game_GetOf(tile, v_pixel_x).Real() + kTile / 2;
    const double py = Game_GetOf(tile, v_pixel_y).Real() + kTile / 2;
    ClearGround(self, px, py);
    // The world's own creatures keep out of the scene.
    Game_Call(self, f_instance_destroy, kObjEntity);
    Game_SetOf(kObjPlayer, v_x, px);
    Game_SetOf(kObjPlayer, v_y, py);
    for (Creature& c : g_creatures) {
        c.instance = Game_Call(self, f_instance_create_layer, px + c.dx, py, "Instances", c.object);
        PrintCreated(self, c);
        VVObjectBase* creature = Instance_FindById(c.instance.Int());
        for (const StandIn& s : kStandIns)
            Game_SetOf(c.instance, *s.method, Game_MakeMethod(s.entry, creature));
    }
}

// What each creature's last step called, and where it stands now.
void Trace() {
    Print("t", g_t);
    for (Creature& c : g_creatures) {
        const std::string n = c.name;
        Print(n + "_calls", c.calls);
        Print(n + "_now", Game_GetOf(c.instance, v_state));
        Print(n + "_cullable", Game_GetOf(c.instance, v_CULLABLE));
        // Emptied after printing, so that each trace holds only the calls made since the one
        // before.
        c.calls.clear();
    }
    Print("player_x", Game_GetOf(kObjPlayer, v_x));
}

void Step(VVObjectBase* self) {
    ++g_frame;
    if (g_frame == 1) Game_Script(lfc_Script_scr_new_game, self);
    const bool ready = Ready(self);
    // Printed on each change from not ready to ready, so it can appear more than once if the world
    // goes away and returns.
    if (ready && !g_ready) Print("ready_frame", g_frame);
    g_ready = ready;
    if (g_frame < kStart) return;
    // The world is checked on this one frame; without it the run ends with no_world before Setup
    // would look for a tile.
    if (g_frame == kStart && !ready) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (++g_t == 0) {
        Setup(self);
    } else {
        Trace();
    }
    if (g_t == kEnd) {
        // The last phase already lifts the pause; clearing it here keeps that true if the table
        // changes.
        Game_SetGlobal(v_paused, false);
        Probe_End(self);
        return;
    }
    for (const Phase& p : kPhases)
        if (p.from == g_t) {
            Game_SetGlobal(v_time, p.sun);
            // The cycle object's own sun position is set along with the global time so that the
            // two agree.
            Game_SetOf(kObjDayNightCycle, v_sun_position, p.sun);
            Game_SetGlobal(v_paused, p.paused);
        }
}

// The initialiser does the registering during static initialisation; the flag itself is not read
// here. The middle callback is empty because Step does all the work.
const bool g_registered = Probe_Register({"capybeara_night", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
