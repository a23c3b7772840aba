// obj_chunk's autotiling: the tile beside a tile, also across chunk borders, and the frames of
// the 47-frame blob set, the 16-frame four-neighbour set and the 10-frame patch set from which
// neighbours are of the same kind.
#include "game/link/game_script.h"
#include "game/world/chunk_tile_at.h"

GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(bitmask_to_16_tile)
GAME_VAR(bitmask_to_47_tile)
GAME_VAR(tile_data)
GAME_VAR(verify_cached)
GAME_VAR(tile_x)
GAME_VAR(tile_y)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(sprite)
GAME_VAR(wall_tile)
GAME_VAR(get_tile_at)
GAME_VAR(get_47_tile_index)
GAME_VAR(get_16_tile_index)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kChunkLoader = 14;

struct Offset {
    int32_t dx, dy;
};

// Up, down, right, left, then up-left, up-right, down-left, down-right: the order the index
// methods take their flags in.
constexpr Offset kNeighbours[8] = {{0, -1},  {0, 1},  {1, 0},  {-1, 0},
                                   {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// For the first `count` neighbours: whether the neighbour's `field` equals value. A missing
// neighbour counts as different and leaves the chunk's cache unverified.
void SameNeighbours(VVObjectBase* self, const CValue& tile, const NameRef& field,
                    const CValue& value, int32_t count, CValue* flags) {
    for (int32_t i = 0; i < count; ++i) {
        const CValue neighbour =
            Chunk_NeighbourTile(self, tile, kNeighbours[i].dx, kNeighbours[i].dy, false);
        if (neighbour == CValue(kNoone)) {
            Game_Set(self, v_verify_cached, false);
            flags[i] = false;
        } else {
            flags[i] = Game_GetOf(neighbour, field) == value;
        }
    }
}

// The patch frames of the 10-frame set: the first rule whose neighbours are all set wins.
struct PatchRule {
    bool up, down, right, left;
    int32_t frame;
};

constexpr PatchRule kPatchRules[] = {
    {true, true, true, true, 4},   {false, true, true, true, 1},  {true, false, true, true, 7},
    {true, true, true, false, 3},  {true, true, false, true, 5},  {false, true, true, false, 0},
    {false, true, false, true, 2}, {true, false, true, false, 6}, {true, false, false, true, 8},
};
constexpr int32_t kLoneFrame = 9;

} // namespace

CValue Chunk_NeighbourTile(VVObjectBase* self, const CValue& tile, double dx, double dy,
                           bool handed) {
    const CValue count = Game_GetGlobal(v_chunk_tile_count);
    const CValue column = Game_GetOf(tile, v_tile_x).Real() + dx;
    const CValue row = Game_GetOf(tile, v_tile_y).Real() + dy;
    const CValue zero = 0;
    if (!(column < zero) && column < count && !(row < zero) && row < count)
        return Game_Get(self, v_tile_data)[column.Int()][row.Int()];
    // Beyond the chunk: the loader finds the tile under the neighbour's centre, if any.
    const double width = Game_GetGlobal(v_chunk_tile_width).Real();
    const double x = Game_GetOf(tile, v_pixel_x).Real() + width / 2 + dx * width;
    const double y = Game_GetOf(tile, v_pixel_y).Real() + width / 2 + dy * width;
    return Game_CallMethodOf(self, CValue(kChunkLoader), v_get_tile_at, x, y, !handed);
}

GAME_METHOD(obj_chunk, get_neighbor_tile) {
    Chunk_HandOver(CValue::Object(call.self));
    return Chunk_NeighbourTile(call.self, call.Arg(0), call.Arg(1).Real(), call.Arg(2).Real(),
                               true);
}

GAME_METHOD(obj_chunk, get_47_tile_index) {
    const bool up = call.Arg(0).Bool(), down = call.Arg(1).Bool();
    const bool right = call.Arg(2).Bool(), left = call.Arg(3).Bool();
    const bool upLeft = call.Arg(4).Bool(), upRight = call.Arg(5).Bool();
    const bool downLeft = call.Arg(6).Bool(), downRight = call.Arg(7).Bool();
    // Clockwise from up; a corner counts only with both its sides.
    const int32_t mask = up * 1 + (upRight && up && right) * 2 + right * 4 +
                         (downRight && down && right) * 8 + down * 16 +
                         (downLeft && down && left) * 32 + left * 64 + (upLeft && up && left) * 128;
    return Game_GetGlobal(v_bitmask_to_47_tile)[mask];
}

GAME_METHOD(obj_chunk, get_16_tile_index) {
    const int32_t mask = call.Arg(0).Bool() * 1 + call.Arg(1).Bool() * 2 + call.Arg(2).Bool() * 4 +
                         call.Arg(3).Bool() * 8;
    return Game_GetGlobal(v_bitmask_to_16_tile)[mask];
}

GAME_METHOD(obj_chunk, get_10_tile_index) {
    const bool up = call.Arg(0).Bool(), down = call.Arg(1).Bool();
    const bool right = call.Arg(2).Bool(), left = call.Arg(3).Bool();
    for (const PatchRule& rule : kPatchRules) {
        if ((!rule.up || up) && (!rule.down || down) && (!rule.right || right) &&
            (!rule.left || left))
            return rule.frame;
    }
    return kLoneFrame;
}

GAME_METHOD(obj_chunk, get_16_tile_wall_index) {
    VVObjectBase* self = call.self;
    CValue flags[4];
    SameNeighbours(self, call.Arg(1), v_wall_tile, call.Arg(0), 4, flags);
    return Game_CallMethod(self, Game_Get(self, v_get_16_tile_index), flags[0], flags[1], flags[2],
                           flags[3]);
}

GAME_METHOD(obj_chunk, get_47_tile_water_index) {
    VVObjectBase* self = call.self;
    CValue flags[8];
    SameNeighbours(self, call.Arg(1), v_sprite, call.Arg(0), 8, flags);
    return Game_CallMethod(self, Game_Get(self, v_get_47_tile_index), flags[0], flags[1], flags[2],
                           flags[3], flags[4], flags[5], flags[6], flags[7]);
}
