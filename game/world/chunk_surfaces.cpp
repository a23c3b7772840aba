// obj_chunk's two cached surfaces, tiles and walls: taken from the pool of surfaces that chunks
// leaving the window gave back, or made when the pool is empty; repainted in place by the chunk's
// Draw event when they were taken or a repaint was asked for. Otherwise the Draw draws nothing but
// the debug outline.
#include "game/world/chunk_surfaces.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "game/link/game_script.h"
#include "game/world/chunk_tile_at.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(DEBUG)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk_pixel_offset)
GAME_VAR(tile_surface)
GAME_VAR(wall_surface)
GAME_VAR(redraw)
GAME_VAR(repaint)
GAME_VAR(tile_data)
GAME_VAR(water_sprite_index)
GAME_VAR(tilled)
GAME_VAR(water)
GAME_VAR(water_tile_mask)
GAME_VAR(floor_tile)
GAME_VAR(sprite)
GAME_VAR(wall_tile)
GAME_VAR(wall_tile_mask)
GAME_VAR(wall_life)
GAME_VAR(verify_surfaces)
GAME_VAR(get_10_tile_index)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_free)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)
GAME_FUNCTION(draw_clear_alpha)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_rectangle)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kChunkLoader = 14;
constexpr int32_t kObjChunk = 16;
constexpr int32_t kSpriteTilled = 90;
constexpr int32_t kSpriteUnderWater = 39;
constexpr int32_t kSpriteWater[2] = {93, 95};
constexpr int32_t kSpriteCracks = 86;
// Walls below this life show cracks: frame 0 at life 2, frame 1 at life 1.
constexpr int32_t kCrackLife = 3;
constexpr int32_t kWhite = 0xFFFFFF;

const NameRef* const kSurfaces[2] = {&v_tile_surface, &v_wall_surface};
// What a step across a chunk's edge gives back at most: the window's column and row that leave
// on a diagonal step (5 + 7 - 1 chunks, two surfaces each) and the next chunks entering take
// them. A surface given back beyond it is freed: each holds a megabyte of pixels.
constexpr size_t kPoolLimit = 24;

// Given-back surfaces, all of one chunk's size; the last given back is taken first.
std::vector<double>& Pool() {
    static std::vector<double> pool;
    return pool;
}

// Surfaces whose last paint left them wholly transparent (a wall surface of a chunk without walls).
std::unordered_set<double>& Blank() {
    static std::unordered_set<double> blank;
    return blank;
}

// A pooled surface that still exists at the size, else a new one.
CValue TakeSurface(VVObjectBase* self, double size) {
    std::vector<double>& pool = Pool();
    while (!pool.empty()) {
        const CValue surface = pool.back();
        pool.pop_back();
        if (!Game_Call(self, f_surface_exists, surface).Bool()) continue;
        if (Game_Call(self, f_surface_get_width, surface) == CValue(size)) return surface;
        Blank().erase(surface.Real());
        Game_Call(self, f_surface_free, surface);
    }
    const CValue made = Game_Call(self, f_surface_create, size, size);
    Blank().erase(made.Real());
    return made;
}

bool IsNoone(const CValue& value) {
    return value == CValue(kNoone);
}

// Where tile (column, row) is drawn in a surface: its sprite's origin.
struct TilePosition {
    double x, y;
};

TilePosition PositionOf(int32_t column, int32_t row) {
    const double width = Game_GetGlobal(v_chunk_tile_width).Real();
    const double offset = Game_GetGlobal(v_chunk_pixel_offset).Real();
    return {column * width + offset, row * width + offset};
}

// The debug label of a tile's frame, right of its draw position.
void DrawDebugFrame(VVObjectBase* self, const TilePosition& at, const CValue& frame) {
    if (Game_GetGlobal(v_DEBUG).Bool()) Game_Call(self, f_draw_text, at.x + 8, at.y, frame);
}

// A placed floor joins the neighbours up, down, right and left that hold the same floor.
CValue FloorFrame(VVObjectBase* self, const CValue& tile) {
    const CValue floor = Game_GetOf(tile, v_floor_tile);
    const int32_t offsets[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    CValue same[4];
    for (int32_t i = 0; i < 4; ++i) {
        const CValue neighbour =
            Chunk_NeighbourTile(self, tile, offsets[i][0], offsets[i][1], false);
        same[i] = !IsNoone(neighbour) && Game_GetOf(neighbour, v_floor_tile) == floor;
    }
    return Game_CallMethod(self, Game_Get(self, v_get_10_tile_index), same[0], same[1], same[2],
                           same[3]);
}

// Each painter returns whether it drew anything.
bool PaintTile(VVObjectBase* self, const CValue& tile, const TilePosition& at) {
    if (Game_GetOf(tile, v_tilled).Bool()) {
        Game_Call(self, f_draw_sprite, kSpriteTilled, 0, at.x, at.y);
    } else if (Game_GetOf(tile, v_water).Bool()) {
        Game_Call(self, f_draw_sprite, kSpriteUnderWater, 0, at.x, at.y);
        const double phase =
            std::floor(Game_GetOf(CValue(kChunkLoader), v_water_sprite_index).Real());
        const CValue mask = Game_GetOf(tile, v_water_tile_mask);
        Game_Call(self, f_draw_sprite, kSpriteWater[CValue(phase) == CValue(0) ? 0 : 1], mask, at.x,
                  at.y);
        DrawDebugFrame(self, at, mask);
    } else if (!IsNoone(Game_GetOf(tile, v_floor_tile))) {
        Game_Call(self, f_draw_sprite, Game_GetOf(tile, v_sprite), 0, at.x, at.y);
        Game_Call(self, f_draw_sprite, Game_GetOf(tile, v_floor_tile), FloorFrame(self, tile), at.x,
                  at.y);
    } else {
        Game_Call(self, f_draw_sprite, Game_GetOf(tile, v_sprite), 0, at.x, at.y);
    }
    return true;
}

bool PaintWall(VVObjectBase* self, const CValue& tile, const TilePosition& at) {
    const CValue wall = Game_GetOf(tile, v_wall_tile);
    if (IsNoone(wall)) return false;
    const CValue mask = Game_GetOf(tile, v_wall_tile_mask);
    Game_Call(self, f_draw_sprite, wall, mask, at.x, at.y);
    const CValue life = Game_GetOf(tile, v_wall_life);
    if (life > CValue(0) && life < CValue(kCrackLife))
        Game_Call(self, f_draw_sprite, kSpriteCracks, 2 - life.Real(), at.x, at.y);
    DrawDebugFrame(self, at, mask);
    return true;
}

// Clears the surface and paints every tile into it, row by row; notes whether it stayed blank.
void Paint(VVObjectBase* self, const NameRef& surface, const CValue& tiles,
           bool (*paint)(VVObjectBase*, const CValue&, const TilePosition&)) {
    const CValue target = Game_Get(self, surface);
    Game_Call(self, f_surface_set_target, target);
    Game_Call(self, f_draw_clear_alpha, 0, 0);
    const int32_t count = Game_GetGlobal(v_chunk_tile_count).Int();
    bool drawn = false;
    for (int32_t row = 0; row < count; ++row)
        for (int32_t column = 0; column < count; ++column)
            drawn |= paint(self, tiles[column][row], PositionOf(column, row));
    Game_Call(self, f_surface_reset_target);
    if (drawn)
        Blank().erase(target.Real());
    else
        Blank().insert(target.Real());
}

} // namespace

GAME_METHOD(obj_chunk, verify_surfaces) {
    VVObjectBase* self = call.self;
    const double size = Game_GetGlobal(v_chunk_pixel_width).Real() +
                        2 * Game_GetGlobal(v_chunk_pixel_offset).Real();
    bool made = false;
    for (const NameRef* surface : kSurfaces) {
        if (Game_Call(self, f_surface_exists, Game_Get(self, *surface)).Bool()) continue;
        Game_Set(self, *surface, TakeSurface(self, size));
        made = true;
    }
    // A surface taken holds another chunk's picture, or nothing.
    if (made) Game_Set(self, v_repaint, true);
    return made;
}

// The surfaces stay; the next Draw paints them again.
GAME_METHOD(obj_chunk, redraw_surface) {
    Game_Set(call.self, v_repaint, true);
    return CValue();
}

void ChunkSurfaces_GiveBack(VVObjectBase* self, const CValue& chunk) {
    for (const NameRef* surface : kSurfaces) {
        const CValue held = Game_GetOf(chunk, *surface);
        if (Game_Call(self, f_surface_exists, held).Bool()) {
            if (Pool().size() < kPoolLimit) {
                Pool().push_back(held.Real());
            } else {
                Blank().erase(held.Real());
                Game_Call(self, f_surface_free, held);
            }
        }
        Game_SetOf(chunk, *surface, kNoone);
    }
}

void ChunkSurfaces_FreeAll(VVObjectBase* self) {
    for (int32_t k = 0; k < Game_Call(self, f_instance_number, kObjChunk).Int(); ++k) {
        const CValue chunk = Game_Call(self, f_instance_find, kObjChunk, k);
        for (const NameRef* surface : kSurfaces) {
            Game_Call(self, f_surface_free, Game_GetOf(chunk, *surface));
            Game_SetOf(chunk, *surface, kNoone);
        }
    }
    for (double surface : Pool())
        Game_Call(self, f_surface_free, surface);
    Pool().clear();
    Blank().clear();
}

bool ChunkSurfaces_Blank(const CValue& surface) {
    return Blank().count(surface.Real()) != 0;
}

// A chunk without tiles yet keeps asking for its repaint until it has them.
GAME_EVENT(obj_chunk, Draw_0) {
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    Game_CallMethodOf(self, CValue::Object(self), v_verify_surfaces);
    const bool repaint = Game_Get(self, v_repaint).Bool();
    Game_Set(self, v_redraw, repaint);
    const CValue tiles = Game_Get(self, v_tile_data);
    if (repaint && !IsNoone(tiles)) {
        Paint(self, v_tile_surface, tiles, PaintTile);
        Paint(self, v_wall_surface, tiles, PaintWall);
        Game_Set(self, v_repaint, false);
    }
    if (Game_GetGlobal(v_DEBUG).Bool()) {
        Game_Call(self, f_draw_set_colour, kWhite);
        const double x = Game_Get(self, v_x).Real(), y = Game_Get(self, v_y).Real();
        const double side = Game_GetGlobal(v_chunk_pixel_width).Real();
        Game_Call(self, f_draw_rectangle, x, y, x + side, y + side, true);
    }
}
