// Scenarios of the passages between worlds. "travel_arrival" builds, in the caves, the boss
// arena and the return ladder around arrival tiles whose chunks it makes itself, with objects,
// walls and water put there first; "travel_hole" enters a cave hole twice (a first and a later
// visit) and then climbs a ladder; "travel_caves_load" loads the slot that it saved in the
// caves from the main menu; "travel_teleport" hands a player to a spawn point of another room.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

// Drives the game through changes of world and prints what the passage scripts and objects leave
// behind. Each scenario pairs a room handler, which reacts to entering a room, with a step
// handler, which does the work that needs running steps. Phase variables link the two, so that a
// stage runs once although steps keep coming. Three of the scenarios wait for a finished world
// with WorldBusy and a shared step counter; the teleport scenario uses rooms without waiting for
// one. "travel_caves_load" saves nothing itself, so a slot saved in the caves must exist before it
// runs.
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(spawn_boss)
GAME_VAR(spawn_ladder)
GAME_VAR(get_tile_at)
GAME_VAR(create_chunk)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(chunk)
GAME_VAR(repaint)
GAME_VAR(tile_data)
GAME_VAR(water)
GAME_VAR(activate)
GAME_VAR(porter)
GAME_VAR(SPAWN_ID)
GAME_VAR(PLAYER)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(life)
GAME_VAR(food)
GAME_VAR(inventory)
GAME_VAR(visited_worlds)
GAME_VAR(state)
GAME_VAR(sprinting)
GAME_VAR(in_boat)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(inv_rows)
GAME_VAR(ACTIVATE_TEXT)
GAME_VAR(ACTIVATABLE)
GAME_VAR(COLLIDEABLE)
GAME_VAR(WORLD_NUM)
GAME_VAR(world_seed)
GAME_VAR(load_total_count)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(file_copy)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(is_undefined)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kRoomAreYouSure = 4;
// The value of the engine's noone. In this code it marks a missing tile, a tile without a wall, an
// empty inventory slot and a player without a selected tile.
constexpr int32_t kNoone = -4;
// The side of a tile in pixels; tile offsets are multiplied by it to get positions.
constexpr int32_t kTile = 64;
constexpr int32_t kWallStone = 7;
// The arrival scenario also uses this object as an ordinary thing to put on tiles.
constexpr int32_t kObjCaveHole = 8;
// This index and the player's also serve as targets of reads, writes and method calls, which saves
// keeping an instance across rooms.
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjScrTeleport = 107;
constexpr int32_t kObjSpawnpoint = 111;
constexpr int32_t kObjStoneGolem = 113;
constexpr int32_t kObjTorch = 118;
// Steps to wait for the world before giving up.
constexpr int32_t kPatience = 1200;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// A CValue names an instance by its id, while a script runs with an object pointer as its self.
// The id is looked up at each use, so no pointer outlives the call it was fetched for.
VVObjectBase* Self(const CValue& instance) {
    return reinterpret_cast<VVObjectBase*>(Instance_FindById(instance.Int()));
}

CValue Create(VVObjectBase* self, int32_t object, double x, double y) {
    return Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
}

// Accepts an instance or an object index; with an index it is true when at least one instance of
// that object exists.
bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// A world counts as ready only when both flags are down, whether it is being loaded from a save or
// generated.
bool WorldBusy() {
    return Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool();
}

// Called before an action, so that a flag printed as set afterwards was set by that action and not
// left from an earlier one.
void ClearFlags() {
    Game_SetGlobal(v_loading, false);
    Game_SetGlobal(v_spawn_boss, false);
    Game_SetGlobal(v_spawn_ladder, false);
}

void PrintFlags(const std::string& prefix) {
    Print(prefix + "loading", Game_GetGlobal(v_loading));
    Print(prefix + "spawn_boss", Game_GetGlobal(v_spawn_boss));
    Print(prefix + "spawn_ladder", Game_GetGlobal(v_spawn_ladder));
}

// The list's elements are const but the call takes a plain pointer, hence the cast. An empty list
// passes a count of 0 and gives an empty array.
CValue Array(VVObjectBase* self, std::initializer_list<CValue> values) {
    return Game_CallArgs(self, f_new_array, int32_t(values.size()),
                         const_cast<CValue*>(values.begin()));
}

// "travel_arrival"

// The tile at offset (i, j) tiles from the tile centred on (cx, cy).
CValue TileNear(VVObjectBase* self, double cx, double cy, int32_t i, int32_t j) {
    // The lookup takes pixels, so from a centre at x = 1824 an i of 1 asks for 1824 + 64 = 1888.
    // Negative offsets go left and up. Where no tile is found the result compares equal to kNoone.
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, cx + i * kTile, cy + j * kTile);
}

// An object standing on the tile, as the world's own objects do.
CValue PutObject(VVObjectBase* self, const CValue& tile) {
    // The instance is created at (0, 0), not at the tile's place; the tile's object field, set
    // next, is what ties the two together.
    const CValue instance = Create(self, kObjCaveHole, 0, 0);
    Game_SetOf(tile, v_object, instance);
    return instance;
}

// Prepares the surroundings, runs the arena script as the player, then counts what is left. The
// ring is the square of tiles at distance 10 from the arrival tile, and the inner area is the 19 x
// 19 tiles within it. The objects' handles are kept from the start, because the tiles' fields
// alone cannot tell whether an instance still exists.
void BuildArena(VVObjectBase* self, const CValue& player, double cx, double cy) {
    const CValue arrival = TileNear(self, cx, cy, 0, 0);
    const CValue onArrival = PutObject(self, arrival);
    const CValue inside = PutObject(self, TileNear(self, cx, cy, 5, -3));
    const CValue onRing = PutObject(self, TileNear(self, cx, cy, 10, 4));
    // Distance 11 is the first tile beyond the ring, so these two objects show an arena that
    // reaches one tile too far.
    const CValue outsideRight = PutObject(self, TileNear(self, cx, cy, 11, 0));
    const CValue outsideTop = PutObject(self, TileNear(self, cx, cy, 0, -11));
    Game_SetOf(TileNear(self, cx, cy, 3, 3), v_wall_tile, kWallStone);
    // This tile lies on the ring; its wall is read again at the end to see how the ring is built
    // over water.
    Game_SetOf(TileNear(self, cx, cy, -10, 2), v_water, true);
    // Emptied so that any wall found here afterwards came from the script: both tiles are just
    // outside the ring, to the left and below.
    Game_SetOf(TileNear(self, cx, cy, -11, 2), v_wall_tile, kNoone);
    Game_SetOf(TileNear(self, cx, cy, 0, 11), v_wall_tile, kNoone);

    // Every inner tile walled, so that a chunk inside the ring loses nothing but walls; its picture
    // must be painted again all the same.
    std::vector<CValue> innerChunks;
    for (int32_t i = -9; i <= 9; ++i)
        for (int32_t j = -9; j <= 9; ++j) {
            const CValue t = TileNear(self, cx, cy, i, j);
            if (t == CValue(kNoone)) continue;
            Game_SetOf(t, v_wall_tile, kWallStone);
            const CValue chunk = Game_GetOf(t, v_chunk);
            // Lowered before the script runs, so that a raised flag afterwards is the script's
            // doing.
            Game_SetOf(chunk, v_repaint, false);
            // Many tiles share a chunk, so it is stored only once and the later count is of
            // chunks, not of tiles.
            if (std::find(innerChunks.begin(), innerChunks.end(), chunk) == innerChunks.end())
                innerChunks.push_back(chunk);
        }

    Game_Script(lfc_Script_scr_spawn_boss_arena, Self(player), arrival);

    // Prints 0 when each of the collected chunks has been marked for painting.
    int32_t unpainted = 0;
    for (const CValue& chunk : innerChunks)
        if (!Game_GetOf(chunk, v_repaint).Bool()) ++unpainted;
    Print("arena_chunks_not_repainted", unpainted);

    // The 21 x 21 area has 441 tiles, 361 of them inner, which leaves 80 for the ring. Missing
    // tiles are counted apart, so a low ring count can be told from a world that does not reach
    // that far.
    int32_t ringWalls = 0, innerWalls = 0, standing = 0, missing = 0;
    for (int32_t i = -10; i <= 10; ++i)
        for (int32_t j = -10; j <= 10; ++j) {
            const CValue t = TileNear(self, cx, cy, i, j);
            if (t == CValue(kNoone)) {
                ++missing;
                continue;
            }
            const bool ring = i == -10 || i == 10 || j == -10 || j == 10;
            const CValue wall = Game_GetOf(t, v_wall_tile);
            // On the ring only stone counts, whereas inside it a wall of any kind does.
            if (ring && wall == CValue(kWallStone)) ++ringWalls;
            if (!ring && wall != CValue(kNoone)) ++innerWalls;
            // The field may still name a destroyed instance, so existence is tested instead of
            // comparing the field with kNoone.
            if (Exists(self, Game_GetOf(t, v_object))) ++standing;
        }
    Print("arena_missing", missing);
    Print("arena_ring_walls", ringWalls);
    Print("arena_inner_walls", innerWalls);
    Print("arena_objects_left", standing);
    Print("arena_arrival_object", Exists(self, onArrival));
    Print("arena_inside_object", Exists(self, inside));
    Print("arena_ring_object", Exists(self, onRing));
    Print("arena_outside_right", Exists(self, outsideRight));
    Print("arena_outside_top", Exists(self, outsideTop));
    // True means that the field still holds the old instance's id, whether or not that instance
    // exists. The ladder call below starts from this state.
    Print("arena_arrival_field_kept", Game_GetOf(arrival, v_object) == onArrival);
    Print("arena_outside_wall_left", Game_GetOf(TileNear(self, cx, cy, -11, 2), v_wall_tile));
    Print("arena_outside_wall_below", Game_GetOf(TileNear(self, cx, cy, 0, 11), v_wall_tile));
    Print("arena_ring_on_water", Game_GetOf(TileNear(self, cx, cy, -10, 2), v_wall_tile));
    Print("golems", Game_Call(self, f_instance_number, kObjStoneGolem));
    const CValue golem = Game_Call(self, f_instance_find, kObjStoneGolem, 0);
    // Printed relative to the player, so the figures do not depend on where the arrival tile lies.
    Print("golem_dx", Game_GetOf(golem, v_x).Real() - Game_GetOf(player, v_x).Real());
    Print("golem_dy", Game_GetOf(golem, v_y).Real() - Game_GetOf(player, v_y).Real());

    // The ladder right after the arena: the arrival tile still names the destroyed object.
    Game_Script(lfc_Script_scr_spawn_ladder, Self(player), arrival);
    // The new ladder is found through the tile's object field, and the torch through that of the
    // tile to the right.
    const CValue ladder = Game_GetOf(arrival, v_object);
    Print("first_ladder_exists", Exists(self, ladder));
    Print("first_ladder_object", Game_GetOf(ladder, v_object_index));
    const CValue torch = Game_GetOf(TileNear(self, cx, cy, 1, 0), v_object);
    Print("first_torch_object", Game_GetOf(torch, v_object_index));
}

// A ladder built away from the arena, among walls and objects, then built again.
void BuildLadder(VVObjectBase* self, const CValue& player, double cx, double cy) {
    // Walls 7 x 7 tiles, 49 in all. The clearing checked below is the inner 5 x 5, so up to 25
    // tiles can count as cleared and 24 as walls kept.
    for (int32_t i = -3; i <= 3; ++i)
        for (int32_t j = -3; j <= 3; ++j)
            Game_SetOf(TileNear(self, cx, cy, i, j), v_wall_tile, kWallStone);
    const CValue tile = TileNear(self, cx, cy, 0, 0);
    const CValue onTile = PutObject(self, tile);
    // This is the tile where the torch is looked for later. Since the field may then name the
    // torch, the first object is followed by its own handle.
    const CValue onRight = PutObject(self, TileNear(self, cx, cy, 1, 0));
    const CValue below = PutObject(self, TileNear(self, cx, cy, 0, 1));
    // The arena's part of the run may have left a ladder and a torch already, so the counts are
    // taken before the call and only differences are printed.
    const int32_t ladders = Game_Call(self, f_instance_number, kObjLadder).Int();
    const int32_t torches = Game_Call(self, f_instance_number, kObjTorch).Int();

    Game_Script(lfc_Script_scr_spawn_ladder, Self(player), tile);

    int32_t cleared = 0, walled = 0;
    for (int32_t i = -3; i <= 3; ++i)
        for (int32_t j = -3; j <= 3; ++j) {
            const bool clearing = i >= -2 && i <= 2 && j >= -2 && j <= 2;
            const CValue wall = Game_GetOf(TileNear(self, cx, cy, i, j), v_wall_tile);
            if (clearing && wall == CValue(kNoone)) ++cleared;
            if (!clearing && wall == CValue(kWallStone)) ++walled;
        }
    Print("ladder_cleared", cleared);
    Print("ladder_walls_kept", walled);
    Print("ladder_tile_object_gone", !Exists(self, onTile));
    Print("ladder_right_object_kept", Exists(self, onRight));
    Print("ladder_below_object_kept", Exists(self, below));
    const CValue ladder = Game_GetOf(tile, v_object);
    Print("ladder_object", Game_GetOf(ladder, v_object_index));
    Print("ladder_x", Game_GetOf(ladder, v_x));
    Print("ladder_y", Game_GetOf(ladder, v_y));
    Print("ladder_text", Game_GetOf(ladder, v_ACTIVATE_TEXT));
    Print("ladder_activatable", Game_GetOf(ladder, v_ACTIVATABLE));
    Print("ladder_collideable", Game_GetOf(ladder, v_COLLIDEABLE));
    Print("torch_object",
          Game_GetOf(Game_GetOf(TileNear(self, cx, cy, 1, 0), v_object), v_object_index));
    Print("ladders_added", Game_Call(self, f_instance_number, kObjLadder).Int() - ladders);
    Print("torches_added", Game_Call(self, f_instance_number, kObjTorch).Int() - torches);

    // Again on the same tile: a ladder stands there, so nothing changes.
    Game_SetOf(TileNear(self, cx, cy, 1, 1), v_wall_tile, kWallStone);
    Game_Script(lfc_Script_scr_spawn_ladder, Self(player), tile);
    Print("again_ladder_same", Game_GetOf(tile, v_object) == ladder);
    Print("again_wall_kept", Game_GetOf(TileNear(self, cx, cy, 1, 1), v_wall_tile));
    // Measured from the same starting counts as before, so a call that adds nothing repeats the
    // earlier figures instead of printing 0.
    Print("again_ladders_added", Game_Call(self, f_instance_number, kObjLadder).Int() - ladders);
    Print("again_torches_added", Game_Call(self, f_instance_number, kObjTorch).Int() - torches);
}

// A ladder whose clearing's lower right corner is the first tile of a chunk and the only wall
// in it: that chunk loses its one wall and no frame of it changes, yet it is painted again.
void BuildLadderAtAChunkCorner(VVObjectBase* self, const CValue& player, double cx, double cy) {
    const auto chunkOf = [&](double x, double y, int32_t i, int32_t j) {
        return Game_GetOf(TileNear(self, x, y, i, j), v_chunk);
    };
    // Moves the ladder's tile until (2, 2) belongs to another chunk than its left and upper
    // neighbours, which makes it the first tile of its chunk. Eight tries each way are enough for
    // chunks of up to eight tiles a side.
    for (int32_t dx = 0; dx < 8; ++dx)
        for (int32_t dy = 0; dy < 8; ++dy) {
            const double x = cx + dx * kTile, y = cy + dy * kTile;
            const CValue corner = chunkOf(x, y, 2, 2);
            if (corner == chunkOf(x, y, 1, 2) || corner == chunkOf(x, y, 2, 1)) continue;
            const CValue tiles = Game_GetOf(corner, v_tile_data);
            // The whole chunk is emptied first, so that the wall set next is its only one and the
            // clearing touches the chunk at that tile alone.
            for (int32_t i = 0; i < tiles.Length(); ++i)
                for (int32_t j = 0; j < tiles[i].Length(); ++j)
                    Game_SetOf(tiles[i][j], v_wall_tile, kNoone);
            Game_SetOf(TileNear(self, x, y, 2, 2), v_wall_tile, kWallStone);
            // Lowered after the walls are written and before the script runs, so a raised flag can
            // be credited to the script.
            Game_SetOf(corner, v_repaint, false);
            Game_Script(lfc_Script_scr_spawn_ladder, Self(player), TileNear(self, x, y, 0, 0));
            Print("corner_chunk_repainted", Game_GetOf(corner, v_repaint).Bool());
            // One corner is enough; going on would build more ladders in the same area.
            return;
        }
}

// True from entering the caves until the first step with a ready world, so the building runs once.
bool g_waiting = false;
// Raised by OutOfPatience and never reset, so in "travel_hole" the limit covers all the steps
// spent in the caves, over both stays.
int32_t g_steps = 0;

// Counts a step of waiting; past the patience the run ends without a world.
bool OutOfPatience(VVObjectBase* self) {
    // The first 1200 calls give false; the 1201st prints no_world and ends the run. A caller must
    // return at once on true.
    if (++g_steps <= kPatience) return false;
    Print("no_world", 1);
    Probe_End(self);
    return true;
}

void ArrivalRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) Game_Call(self, f_room_goto, kRoomCaves);
    g_waiting = room == kRoomCaves;
}

void ArrivalStep(VVObjectBase* self) {
    if (!g_waiting) return;
    // Counted before the world is tested, so a world that never gets ready still ends the run.
    if (OutOfPatience(self)) return;
    if (WorldBusy() || !Exists(self, kObjChunkLoader)) return;
    g_waiting = false;
    // Chunks 1-7 by 1-6 hold both arrival tiles with everything around them.
    for (int32_t i = 1; i <= 7; ++i)
        for (int32_t j = 1; j <= 6; ++j)
            Game_CallMethodOf(self, kObjChunkLoader, v_create_chunk, i, j);
    // 1824 is 28 * 64 + 32, the middle of a tile on a grid starting at 0. The centre is then taken
    // from the tile's own corner plus half a tile, so all later offsets start from a real tile.
    const CValue arrival = TileNear(self, 1824, 1824, 0, 0);
    const double cx = Game_GetOf(arrival, v_pixel_x).Real() + kTile / 2;
    const double cy = Game_GetOf(arrival, v_pixel_y).Real() + kTile / 2;
    const CValue player = Create(self, kObjPlayer, cx, cy);
    BuildArena(self, player, cx, cy);
    // Eighteen tiles to the right, the ladder's walls begin at tile 15, clear of the arena's
    // outermost checked tile at 11. The corner case moves a further twelve tiles down.
    BuildLadder(self, player, cx + 18 * kTile, cy);
    BuildLadderAtAChunkCorner(self, player, cx + 18 * kTile, cy + 12 * kTile);
    Probe_End(self);
}

// "travel_hole"

const double kHoleX = 1000, kHoleY = 1200;
// Hole, ladder and the player's places before each use all differ, so a printed position shows
// whether the player was moved and to what.
const double kLadderX = 1500, kLadderY = 1700;
// 0 is the start, 1 the way into the caves, 2 the hole created, 3 the hole used, 4 the caves
// entered again, 5 the climb done. HoleRoom acts on 0, 3 and 5, HoleStep on 1, 2 and 4.
int32_t g_holePhase = 0;
CValue g_hole;

// A player with the fields that scr_save_game writes.
void MakePlayer(VVObjectBase* self) {
    const CValue player = Create(self, kObjPlayer, 0, 0);
    Game_SetOf(player, v_x, Game_GetGlobal(v_MAX_X).Real() / 2);
    Game_SetOf(player, v_y, Game_GetGlobal(v_MAX_Y).Real() / 2);
    Game_SetOf(player, v_life, 20);
    Game_SetOf(player, v_food, 20);
    // Seven columns of five slots, addressed as inventory[column][row]. Each slot gets a data
    // struct of its own, so that a change to one cannot show in another. The five rows agree with
    // inv_rows below.
    CValue columns[7];
    for (CValue& column : columns) {
        CValue rows[5];
        for (CValue& slot : rows)
            slot = Game_Call(self, f_new_struct, "item_asset", kNoone, "amount", 0, "data",
                             Game_Call(self, f_new_struct));
        column = Game_CallArgs(self, f_new_array, 5, rows);
    }
    Game_SetOf(player, v_inventory, Game_CallArgs(self, f_new_array, 7, columns));
    Game_SetOf(player, v_visited_worlds, Array(self, {}));
    // What the world reads of the player besides.
    Game_SetOf(player, v_sprinting, false);
    Game_SetOf(player, v_in_boat, false);
    Game_SetOf(player, v_selected_tile, kNoone);
    Game_SetOf(player, v_selected_hotbar_slot, 0);
    Game_SetOf(player, v_inv_rows, 5);
}

// Goes through the object index, so it needs no handle to the player from an earlier room.
void PlacePlayer(double x, double y) {
    Game_SetOf(kObjPlayer, v_x, x);
    Game_SetOf(kObjPlayer, v_y, y);
}

void PrintPlayer(const std::string& prefix) {
    Print(prefix + "player_x", Game_GetOf(kObjPlayer, v_x));
    Print(prefix + "player_y", Game_GetOf(kObjPlayer, v_y));
}

// Room events in other phases pass unnoticed; the first arrival in the caves, for instance, comes
// in phase 1. The second arrival is not requested here but follows from using the hole.
void HoleRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu && g_holePhase == 0) {
        MakePlayer(self);
        Game_Call(self, f_room_goto, kRoomCaves);
        g_holePhase = 1;
    } else if (room == kRoomCaves && g_holePhase == 3) {
        Print("arrived", room);
        PrintPlayer("arrived_");
        PrintFlags("arrived_");
        g_holePhase = 4;
    } else if (room == kRoomMainMenu && g_holePhase == 5) {
        Probe_End(self);
    }
}

void HoleStep(VVObjectBase* self) {
    // Steps in other rooms neither count towards the patience nor do any work.
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomCaves)) return;
    if (OutOfPatience(self)) return;
    if (WorldBusy()) return;
    if (g_holePhase == 1) {
        // Only created in this step; its fields are read and it is used from the next one.
        g_hole = Create(self, kObjCaveHole, kHoleX, kHoleY);
        g_holePhase = 2;
    } else if (g_holePhase == 2) {
        Print("hole_depth", Game_GetOf(g_hole, v_depth));
        Print("hole_text", Game_GetOf(g_hole, v_ACTIVATE_TEXT));
        Print("hole_activatable", Game_GetOf(g_hole, v_ACTIVATABLE));
        Print("hole_collideable", Game_GetOf(g_hole, v_COLLIDEABLE));
        // A first visit of the caves: the player has only seen the overworld.
        ClearFlags();
        Game_SetOf(kObjPlayer, v_visited_worlds, Array(self, {0}));
        PlacePlayer(500, 600);
        Game_CallMethodOf(self, g_hole, v_activate);
        SaveFile_FinishEntry(self);
        PrintFlags("first_");
        PrintPlayer("first_");
        // A later visit; the player file keeps the position from before the move.
        ClearFlags();
        // World 1, the caves, is now among the visited ones. Apart from the player's position,
        // this list is what the scenario changes between the two uses, so the two sets of printed
        // flags can be compared.
        Game_SetOf(kObjPlayer, v_visited_worlds, Array(self, {0, 1}));
        PlacePlayer(700, 800);
        Game_CallMethodOf(self, g_hole, v_activate);
        SaveFile_FinishEntry(self);
        PrintFlags("later_");
        PrintPlayer("later_");
        // Needed before the caves are entered again: HoleRoom ignores that event in any other
        // phase.
        g_holePhase = 3;
    } else if (g_holePhase == 4) {
        // The climb back: the global spawn_ladder is the cave hole's and stays. The player has
        // been in the overworld, whose file the slot then holds: the saved caves stand in for it.
        Game_Call(self, f_file_copy, SaveFile_WorldName(self, 1), SaveFile_WorldName(self, 0));
        ClearFlags();
        // The name exists twice, as a global and as a field of the player. Both are raised, after
        // ClearFlags has lowered the global, so that the printed values show which of them the
        // climb changes.
        Game_SetGlobal(v_spawn_ladder, true);
        Game_SetOf(kObjPlayer, v_spawn_ladder, true);
        PlacePlayer(900, 900);
        const CValue ladder = Create(self, kObjLadder, kLadderX, kLadderY);
        Game_CallMethodOf(self, ladder, v_activate);
        SaveFile_FinishEntry(self);
        PrintFlags("climb_");
        PrintPlayer("climb_");
        Print("climb_player_spawn_ladder", Game_GetOf(kObjPlayer, v_spawn_ladder));
        // The overworld's own generation is not what this scenario looks at.
        Game_Call(self, f_room_goto, kRoomMainMenu);
        g_hole = CValue();
        // The room event of the main menu then ends the run; phase 0 there would create a second
        // player instead.
        g_holePhase = 5;
    }
}

// "travel_caves_load"

int32_t g_loadPhase = 0;

// Prints what is in place on entering the caves, under "loaded_"; the step handler prints the
// finished world under "ready_" and ends the run.
void CavesLoadRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomCaves) return;
    Print("loaded_room", room);
    Print("loaded_players", Game_Call(self, f_instance_number, kObjPlayer));
    PrintPlayer("loaded_");
    PrintFlags("loaded_");
}

void CavesLoadStep(VVObjectBase* self) {
    // The load is asked for once, in the first step; later steps wait for the caves to appear and
    // their world to finish.
    if (g_loadPhase == 0) {
        Game_Script(lfc_Script_scr_load_game, self);
        g_loadPhase = 1;
        return;
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomCaves)) return;
    if (OutOfPatience(self)) return;
    if (WorldBusy()) return;
    Print("ready_world", Game_GetOf(kObjChunkLoader, v_WORLD_NUM));
    Print("ready_seed", Game_GetGlobal(v_world_seed));
    Print("ready_chunks", Game_GetOf(kObjChunkLoader, v_load_total_count));
    Print("ready_golems", Game_Call(self, f_instance_number, kObjStoneGolem));
    Probe_End(self);
}

// "travel_teleport"

CValue g_traveller;
// 0 until the teleport has been asked for, then 1, so that further steps in the main menu do not
// ask again.
int32_t g_teleportPhase = 0;

void TeleportRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        // In a menu state the traveller makes no collision tests, which need a world.
        g_traveller = Create(self, kObjPlayer, 10, 20);
        Game_SetOf(g_traveller, v_state, "IN_MENU");
    } else if (room == kRoomAreYouSure) {
        Print("teleported_room", room);
        // Counted on entering, and again in the first step afterwards, to show whether the
        // teleporter came along and whether it is gone once it has done its work.
        Print("teleporters_at_start", Game_Call(self, f_instance_number, kObjScrTeleport));
        // The teleport names spawn point 5, at (300, 400). It is neither the first nor the last
        // created, so a choice that ignores SPAWN_ID would show in the traveller's position.
        for (auto [id, x, y] : {std::tuple{4, 100, 200}, {5, 300, 400}, {6, 500, 600}})
            Game_SetOf(Create(self, kObjSpawnpoint, x, y), v_SPAWN_ID, id);
    }
}

void TeleportStep(VVObjectBase* self) {
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    if (room == kRoomMainMenu && g_teleportPhase == 0) {
        // Without a spawn number the teleporter's SPAWN_ID is undefined.
        Game_Script(lfc_Script_scr_teleport, self, g_traveller, kRoomAreYouSure);
        // The script leaves its new teleporter in the caller's porter field, which the next call
        // overwrites, so it is read straight away.
        const CValue bare = Game_Get(self, v_porter);
        Print("bare_spawn_id_undefined",
              Game_Call(self, f_is_undefined, Game_GetOf(bare, v_SPAWN_ID)));
        // Removed so that only the teleporter with a spawn number takes part in the change of
        // room.
        Game_Call(self, f_instance_destroy, bare);
        Game_Script(lfc_Script_scr_teleport, self, g_traveller, kRoomAreYouSure, 5);
        const CValue porter = Game_Get(self, v_porter);
        Print("porter_object", Game_GetOf(porter, v_object_index));
        Print("porter_spawn_id", Game_GetOf(porter, v_SPAWN_ID));
        Print("porter_player_is_traveller", Game_GetOf(porter, v_PLAYER) == g_traveller);
        g_teleportPhase = 1;
    } else if (room == kRoomAreYouSure && g_teleportPhase == 1) {
        Print("traveller_x", Game_GetOf(g_traveller, v_x));
        Print("traveller_y", Game_GetOf(g_traveller, v_y));
        Print("teleporters_after", Game_Call(self, f_instance_number, kObjScrTeleport));
        g_traveller = CValue();
        Probe_End(self);
    }
}

// The && chain registers the scenarios in this order and stops at the first call that gives false.
const bool g_registered = Probe_Register({"travel_arrival", ArrivalRoom, ArrivalStep}) &&
                          Probe_Register({"travel_hole", HoleRoom, HoleStep}) &&
                          Probe_Register({"travel_caves_load", CavesLoadRoom, CavesLoadStep}) &&
                          Probe_Register({"travel_teleport", TeleportRoom, TeleportStep});

} // namespace
