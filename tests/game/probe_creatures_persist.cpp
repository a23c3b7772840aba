// Scenarios of creatures outliving their chunk.
// "creatures_persist": creatures of four kinds (one wounded) and one that is not cullable are
// placed in the player's chunk; the world is written to slot 1 with them alive; the player walks
// far away so that the chunk is put away, malformed records are slipped in beside the stored
// ones, the player comes back, and the game is saved to slot 0.
// "creatures_reload": slot 0 is loaded and the creatures of the chunk are printed.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_creatures_world.h"

// Takes creatures through their chunk being put away and brought back, printing what exists at
// each stage, and in a second scenario prints the creatures found after a load. Both scenarios are
// step functions that keep their progress in g_run and resume from its phase on the next call.
// Step places and saves, waits for the chunk to go inactive, then waits for it to be active again.
// ReloadStep loads once and then waits for a settled overworld. Each exit resets g_run before
// ending the probe, so nothing carries over. The save that ends the first scenario is what the
// second one loads, so their order matters.
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(SAVE_SLOT)
GAME_VAR(life)
GAME_VAR(state)
GAME_VAR(CULLABLE)
GAME_VAR(chunk)
GAME_VAR(chunks)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(activated)
GAME_VAR(culled_entities)
GAME_VAR(get_tile_at)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(object_get_name)
GAME_FUNCTION(array_push)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjBat = 1;
constexpr int32_t kObjChicken = 10;
constexpr int32_t kObjDiscoChicken = 32;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjLogette = 97;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjRock = 105;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kUnknownObject = 999;
constexpr double kAway = 6000;
constexpr int32_t kPatience = 1200;
constexpr int32_t kSettleSteps = 10;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// A creature to place: its object, its place from the chunk's corner, its life (0: as made).
struct Placed {
    int32_t object;
    double dx, dy;
    double life;
    bool cullable;
};

// Offsets are centres of 64-pixel tiles: 160 is 2 * 64 + 32. The entry count must match
// Run::creatures and the literal 5 in the loops of Place and Step.
const Placed kPlaced[] = {
    {kObjChicken, 160, 224, 2, true}, {kObjLogette, 288, 160, 0, true},
    {kObjBat, 416, 352, 0, true},     {kObjDiscoChicken, 224, 416, 0, true},
    {kObjChicken, 352, 96, 0, false},
};

struct Run {
    CreatureWorld world;
    int32_t phase = 0;
    int32_t steps = 0;
    int32_t settle = 0;
    double left = 0;
    double top = 0;
    int32_t column = 0;
    int32_t row = 0;
    CValue creatures[5];
};
Run g_run;

// Looks the slot up again on each call by grid indexes, column first, so it needs column and row
// set by Place.
CValue Slot() {
    return Game_GetOf(kObjChunkLoader, v_chunks)[g_run.column][g_run.row];
}

bool ChunkActive() {
    return Game_GetOf(Slot(), v_activated).Bool();
}

// Every creature of the room as "name x y life state", the place from the chunk's corner.
void PrintCreatures(VVObjectBase* self, const std::string& name) {
    // Counting by the parent object takes in its descendants, so entities anywhere in the room are
    // listed, in instance order rather than kPlaced order.
    const int32_t n = Game_Call(self, f_instance_number, kObjEntity).Int();
    for (int32_t k = 0; k < n; ++k) {
        const CValue e = Game_Call(self, f_instance_find, kObjEntity, k);
        Print(name, Game_Call(self, f_object_get_name, Game_GetOf(e, v_object_index)).Text() + " " +
                        std::to_string(Game_GetOf(e, v_x).Real() - g_run.left) + " " +
                        std::to_string(Game_GetOf(e, v_y).Real() - g_run.top) + " " +
                        Game_GetOf(e, v_life).Text() + " " + Game_GetOf(e, v_state).Text());
    }
}

void Place(VVObjectBase* self) {
    // The tile under the cleared centre leads to its chunk. The chunk's x and y are its corner in
    // pixels, while chunk_x and chunk_y are the indexes Slot uses.
    const CValue tile =
        Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, g_run.world.cx, g_run.world.cy);
    const CValue chunk = Game_GetOf(tile, v_chunk);
    g_run.left = Game_GetOf(chunk, v_x).Real();
    g_run.top = Game_GetOf(chunk, v_y).Real();
    g_run.column = Game_GetOf(chunk, v_chunk_x).Int();
    g_run.row = Game_GetOf(chunk, v_chunk_y).Int();
    Print("chunk_left", g_run.left);
    Print("chunk_top", g_run.top);
    // The player stands in the chunk's top-left tile, apart from the creatures.
    Game_SetOf(kObjPlayer, v_x, g_run.left + 32);
    Game_SetOf(kObjPlayer, v_y, g_run.top + 32);
    for (int32_t k = 0; k < 5; ++k) {
        const Placed& p = kPlaced[k];
        const CValue c = CreatureWorld_Place(self, p.object, g_run.left + p.dx, g_run.top + p.dy);
        if (p.life > 0) Game_SetOf(c, v_life, p.life);
        Game_SetOf(c, v_CULLABLE, p.cullable);
        g_run.creatures[k] = c;
    }
    PrintCreatures(self, "placed");
    // The slot is switched only around this world write; putting it back to 0 keeps the closing
    // save_game off slot 1.
    Game_SetGlobal(v_SAVE_SLOT, 1);
    Game_Script(lfc_Script_scr_save_world, self);
    Game_SetGlobal(v_SAVE_SLOT, 0);
    int32_t alive = 0;
    // Each surviving creature adds one, so 5 means that writing the world removed none of them.
    for (const CValue& c : g_run.creatures)
        alive += Exists(self, c);
    Print("alive_after_save", alive);
}

// Records that name no creature, and creature records short of fields.
void SlipInRecords(VVObjectBase* self, const CValue& records) {
    // No entry of kPlaced uses the offset 300, 300, so a creature made from a record with this
    // position stands out in the "back" list.
    const double x = g_run.left + 300;
    const double y = g_run.top + 300;
    const CValue bad[] = {
        Game_Call(self, f_new_struct, "entity_object", kUnknownObject, "save_life", 1, "save_x", x,
                  "save_y", y),
        Game_Call(self, f_new_struct, "save_life", 1, "save_x", x, "save_y", y),
        Game_Call(self, f_new_struct, "entity_object", kObjRock, "save_life", 1, "save_x", x,
                  "save_y", y),
        Game_Call(self, f_new_struct, "entity_object", "obj_chicken", "save_life", 1, "save_x", x,
                  "save_y", y),
        CValue(5),
        Game_Call(self, f_new_struct, "entity_object", kObjChicken, "save_x", x, "save_y", y),
        Game_Call(self, f_new_struct, "entity_object", kObjChicken, "save_life", 1),
    };
    // array_push extends the array in place, so the bad records follow the ones the chunk stored
    // itself.
    for (const CValue& record : bad)
        Game_Call(self, f_array_push, records, record);
}

void Step(VVObjectBase* self) {
    if (!CreatureWorld_Ready(self, &g_run.world)) return;
    // A cx of 0 marks a world not yet cleared; placing waits for a later step.
    if (g_run.world.cx == 0) {
        CreatureWorld_Clear(self, &g_run.world, 9, 9, 9);
        return;
    }
    // One budget covers all phases and starts once the world is cleared. Step 1201 gives up and
    // prints the phase it was stuck in.
    if (++g_run.steps > kPatience) {
        Print("never_settled", g_run.phase);
        g_run = Run();
        Probe_End(self);
        return;
    }
    if (g_run.phase == 0) {
        Place(self);
        // Place has already saved with the player inside the chunk, so the move must come after
        // it. Only x changes.
        Game_SetOf(kObjPlayer, v_x, g_run.left + kAway);
        g_run.phase = 1;
    } else if (g_run.phase == 1) {
        if (ChunkActive()) return;
        const CValue chunk = Game_GetOf(Slot(), v_chunk);
        for (int32_t k = 0; k < 5; ++k)
            Print("away_exists_" + std::to_string(k), Exists(self, g_run.creatures[k]));
        const CValue records = Game_GetOf(chunk, v_culled_entities);
        Print("away_records", records.Length());
        SlipInRecords(self, records);
        Game_SetOf(kObjPlayer, v_x, g_run.left + 32);
        g_run.phase = 2;
    } else if (g_run.phase == 2) {
        // The short circuit counts only steps on which the chunk is active; the list is printed on
        // the tenth.
        if (!ChunkActive() || ++g_run.settle < kSettleSteps) return;
        PrintCreatures(self, "back");
        Game_Script(lfc_Script_scr_save_game, self);
        g_run = Run();
        Probe_End(self);
    }
}

// "creatures_reload"

void ReloadStep(VVObjectBase* self) {
    // The phase guard makes the load run once, while the checks below repeat each step.
    if (g_run.phase == 0) {
        Game_Script(lfc_Script_scr_load_game, self);
        g_run.phase = 1;
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return;
    CreatureWorld_Follow(self);
    // Steps spent outside the overworld room return earlier and do not use up this budget.
    if (++g_run.steps > kPatience) {
        Print("no_world", 1);
        g_run = Run();
        Probe_End(self);
        return;
    }
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        !Exists(self, kObjPlayer))
        return;
    if (++g_run.settle < kSettleSteps) return;
    // Place never runs in this scenario, so left and top are 0 and the positions print as room
    // coordinates.
    PrintCreatures(self, "reloaded");
    g_run = Run();
    Probe_End(self);
}

const bool g_registered =
    Probe_Register({"creatures_persist", [](VVObjectBase*, int32_t) {}, Step}) &&
    Probe_Register({"creatures_reload", [](VVObjectBase*, int32_t) {}, ReloadStep});

} // namespace
