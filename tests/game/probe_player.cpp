// Scenarios of the player. "player_overworld" starts a new game, prints the player's fields,
// walks it right with the keyboard into a wall, then hits it; "player_caves" enters the caves
// with a ladder and an arena due and watches the player's own arrival build them.
#include <string>

#include "game/link/game_script.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(spawn_boss)
GAME_VAR(spawn_ladder)
GAME_VAR(get_tile_at)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(state)
GAME_VAR(previous_state)
GAME_VAR(sprite_id)
GAME_VAR(sheets)
GAME_VAR(life)
GAME_VAR(food)
GAME_VAR(food_tick_rate)
GAME_VAR(roll_speed)
GAME_VAR(roll_max_cd)
GAME_VAR(footstep_time)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(selected_tile)
GAME_VAR(light)
GAME_VAR(visited_worlds)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_VAR(last_move_x)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(damage)
GAME_VAR(center)
GAME_VAR(add_item)
GAME_VAR(step_movement)
GAME_VAR(get_activate_action_text)
GAME_VAR(change_state)
GAME_VAR(COLLIDEABLE)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(is_method)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(keyboard_key_press)
GAME_FUNCTION(keyboard_key_release)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kWallStone = 7;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjStoneGolem = 113;
constexpr int32_t kKeyRight = 68;
constexpr int32_t kPatience = 1200;
// Steps walked right; the wall stops the player well before.
constexpr int32_t kWalkSteps = 90;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool WorldBusy() {
    return Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool();
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

CValue TileAt(VVObjectBase* self, double x, double y) {
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, x, y);
}

RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

// The camera stays on the player, as the game's camera does; the world is made around it.
void FollowPlayer(VVObjectBase* self) {
    if (!Exists(self, kObjPlayer) || !Exists(self, kObjCamera)) return;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
}

bool IsMethod(VVObjectBase* self, const NameRef& method) {
    return Game_Call(self, f_is_method, Game_GetOf(kObjPlayer, method)).Bool();
}

// "player_overworld"

int32_t g_phase = 0;
int32_t g_steps = 0;
int32_t g_walked = 0;
double g_startX = 0;
double g_startY = 0;

void PrintFields(VVObjectBase* self) {
    const CValue p = kObjPlayer;
    Print("players", Game_Call(self, f_instance_number, kObjPlayer));
    Print("MAX_X", Game_GetGlobal(v_MAX_X));
    Print("MAX_Y", Game_GetGlobal(v_MAX_Y));
    Print("state", Game_GetOf(p, v_state));
    Print("life", Game_GetOf(p, v_life));
    Print("food", Game_GetOf(p, v_food));
    Print("food_tick_rate", Game_GetOf(p, v_food_tick_rate));
    Print("roll_speed", Game_GetOf(p, v_roll_speed));
    Print("roll_max_cd", Game_GetOf(p, v_roll_max_cd));
    Print("footstep_time", Game_GetOf(p, v_footstep_time));
    Print("inv_columns", Game_GetOf(p, v_inv_columns));
    Print("inv_rows", Game_GetOf(p, v_inv_rows));
    // A player that never moved aims at its own tile.
    const CValue own = TileAt(self, Game_GetOf(p, v_x).Real(), Game_GetOf(p, v_y).Real());
    const CValue selected = Game_GetOf(p, v_selected_tile);
    Print("selected_dx",
          Game_GetOf(selected, v_pixel_x).Real() - Game_GetOf(own, v_pixel_x).Real());
    Print("selected_dy",
          Game_GetOf(selected, v_pixel_y).Real() - Game_GetOf(own, v_pixel_y).Real());
    Print("sheet_0", Game_GetOf(p, v_sheets)[0]);
    Print("collideable", Game_GetOf(p, v_COLLIDEABLE));
    Print("sprite_sheets", Game_GetOf(p, v_USE_SPRITE_SHEETS));
    Print("light_exists", Exists(self, Game_GetOf(p, v_light)));
    const CValue worlds = Game_GetOf(p, v_visited_worlds);
    Print("visited_count", worlds.Length());
    Print("visited_0", worlds[0]);
    for (const NameRef* method :
         {&v_damage, &v_add_item, &v_step_movement, &v_get_activate_action_text, &v_change_state})
        Print(std::string("method_") + method->name, IsMethod(self, *method));
}

// Clears a strip of ground around the player and puts a wall three tiles to its right.
void PrepareWalk(VVObjectBase* self) {
    const CValue tile =
        TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(), Game_GetOf(kObjPlayer, v_y).Real());
    const double cx = Game_GetOf(tile, v_pixel_x).Real() + kTile / 2;
    const double cy = Game_GetOf(tile, v_pixel_y).Real() + kTile / 2;
    for (int32_t i = -3; i <= 4; ++i)
        for (int32_t j = -3; j <= 3; ++j) {
            const CValue t = TileAt(self, cx + i * kTile, cy + j * kTile);
            const CValue object = Game_GetOf(t, v_object);
            if (object != CValue(kNoone) && Exists(self, object))
                Game_Call(self, f_instance_destroy, object);
            Game_SetOf(t, v_object, kNoone);
            Game_SetOf(t, v_water, false);
            Game_SetOf(t, v_wall_tile, i == 3 ? kWallStone : kNoone);
        }
    Game_SetOf(kObjPlayer, v_x, cx);
    Game_SetOf(kObjPlayer, v_y, cy);
    g_startX = cx;
    g_startY = cy;
    Print("wall_left", cx + 2.5 * kTile);
}

void Hit(VVObjectBase* self, const std::string& name, double amount) {
    Game_CallMethodOf(self, kObjPlayer, v_damage, amount);
    Print(name + "_life", Game_GetOf(kObjPlayer, v_life));
    Print(name + "_state", Game_GetOf(kObjPlayer, v_state));
    Print(name + "_previous_state", Game_GetOf(kObjPlayer, v_previous_state));
}

// The new game starts from a step of the menu, as its button does.
void OverworldStep(VVObjectBase* self) {
    if (g_phase == 0) {
        Game_Script(lfc_Script_scr_new_game, self);
        Print("x", Game_GetOf(kObjPlayer, v_x));
        Print("y", Game_GetOf(kObjPlayer, v_y));
        g_phase = 1;
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return;
    FollowPlayer(self);
    if (++g_steps > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (g_phase == 1) {
        if (WorldBusy() || !Exists(self, kObjChunkLoader)) return;
        const CValue here =
            TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(), Game_GetOf(kObjPlayer, v_y).Real());
        if (here == CValue(kNoone)) return;
        PrintFields(self);
        PrepareWalk(self);
        Game_Call(self, f_keyboard_key_press, kKeyRight);
        g_phase = 2;
    } else if (g_phase == 2) {
        Print("walk_dx", Game_GetOf(kObjPlayer, v_x).Real() - g_startX);
        Print("walk_dy", Game_GetOf(kObjPlayer, v_y).Real() - g_startY);
        if (++g_walked < kWalkSteps) return;
        Game_Call(self, f_keyboard_key_release, kKeyRight);
        Print("walk_sprite", Game_GetOf(kObjPlayer, v_sprite_id));
        Print("walk_last_move_x", Game_GetOf(kObjPlayer, v_last_move_x));
        Print("walk_xscale", Game_GetOf(kObjPlayer, v_image_xscale));
        g_phase = 3;
    } else if (g_phase == 3) {
        Print("rest_sprite", Game_GetOf(kObjPlayer, v_sprite_id));
        Hit(self, "hit", 3);
        Hit(self, "kill", 20);
        Hit(self, "again", 1);
        Hit(self, "heal", -2);
        Probe_End(self);
    }
}

// "player_recorded": the new game's player walks right by the played-back recording alone (the
// test holds D over frames kHeldFrom to kHeldTo); the probe only clears the ground, watches and
// saves the game at the end.

constexpr int32_t kHeldFrom = 600;
constexpr int32_t kRecordedEnd = 760;

int32_t g_frame = 0;

// The start both recorded runs share: a new game, the camera on the player, and the walk
// prepared once the player's tile exists; false until the overworld is the room.
bool RecordedStart(VVObjectBase* self) {
    ++g_frame;
    if (g_phase == 0) {
        Game_Script(lfc_Script_scr_new_game, self);
        g_phase = 1;
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return false;
    FollowPlayer(self);
    if (g_phase == 1 && !WorldBusy() && Exists(self, kObjChunkLoader) &&
        TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(), Game_GetOf(kObjPlayer, v_y).Real()) !=
            CValue(kNoone)) {
        PrepareWalk(self);
        Print("ready_frame", g_frame);
        g_phase = 2;
    }
    return true;
}

// The game saved where the walk ended, with the start it is measured from.
void SaveAndEnd(VVObjectBase* self) {
    Print("start_x", g_startX);
    Print("start_y", g_startY);
    Game_Script(lfc_Script_scr_save_game, self);
    Probe_End(self);
}

void RecordedStep(VVObjectBase* self) {
    if (!RecordedStart(self)) return;
    if (g_frame == kHeldFrom - 1) Print("before_dx", Game_GetOf(kObjPlayer, v_x).Real() - g_startX);
    if (g_frame < kRecordedEnd) return;
    Print("walk_dx", Game_GetOf(kObjPlayer, v_x).Real() - g_startX);
    Print("walk_dy", Game_GetOf(kObjPlayer, v_y).Real() - g_startY);
    SaveAndEnd(self);
}

// "player_sprint": the same start; the test walks right over frames 600-615, then sprints left
// (Shift held with A) over frames 640-655; the probe prints where the player stood around both
// and saves the game at the end.

void SprintStep(VVObjectBase* self) {
    if (!RecordedStart(self)) return;
    for (int32_t mark : {598, 630, 638, 670})
        if (g_frame == mark) Print("x_" + std::to_string(mark), Game_GetOf(kObjPlayer, v_x));
    if (g_frame == 670) SaveAndEnd(self);
}

// "player_caves"

int32_t g_cavePhase = 0;
int32_t g_caveSteps = 0;

void CavesRoom(VVObjectBase*, int32_t room) {
    if (room == kRoomCaves && g_cavePhase == 1) {
        Print("arrival_x", Game_GetOf(kObjPlayer, v_ladder_spawn_x));
        Print("arrival_y", Game_GetOf(kObjPlayer, v_ladder_spawn_y));
        const CValue worlds = Game_GetOf(kObjPlayer, v_visited_worlds);
        Print("visited_count", worlds.Length());
        Print("visited_0", worlds[0]);
        g_cavePhase = 2;
    }
}

// The player is made in a step of the menu, so that its first Room Start is the caves'.
void CavesStep(VVObjectBase* self) {
    if (g_cavePhase == 0) {
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjPlayer);
        Game_SetGlobal(v_spawn_boss, true);
        Game_SetGlobal(v_spawn_ladder, true);
        Game_Call(self, f_room_goto, kRoomCaves);
        g_cavePhase = 1;
    }
    if (g_cavePhase != 2) return;
    FollowPlayer(self);
    if (++g_caveSteps > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (Game_GetGlobal(v_spawn_ladder).Bool()) return;
    Print("spawn_boss", Game_GetGlobal(v_spawn_boss));
    const CValue tile = TileAt(self, Game_GetOf(kObjPlayer, v_ladder_spawn_x).Real(),
                               Game_GetOf(kObjPlayer, v_ladder_spawn_y).Real());
    const CValue ladder = Game_GetOf(tile, v_object);
    Print("ladder_object", Game_GetOf(ladder, v_object_index));
    Print("ladders", Game_Call(self, f_instance_number, kObjLadder));
    Print("golems", Game_Call(self, f_instance_number, kObjStoneGolem));
    Print("arena_ring_wall",
          Game_GetOf(TileAt(self, Game_GetOf(tile, v_pixel_x).Real() + 10 * kTile,
                            Game_GetOf(tile, v_pixel_y).Real()),
                     v_wall_tile));
    Probe_End(self);
}

const bool g_registered =
    Probe_Register({"player_overworld", [](VVObjectBase*, int32_t) {}, OverworldStep}) &&
    Probe_Register({"player_caves", CavesRoom, CavesStep}) &&
    Probe_Register({"player_recorded", [](VVObjectBase*, int32_t) {}, RecordedStep}) &&
    Probe_Register({"player_sprint", [](VVObjectBase*, int32_t) {}, SprintStep});

} // namespace
