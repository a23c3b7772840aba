// Tile look-ups in the loader's grid, reading each chunk's fields once for many points.
#include <cmath>

#include "game/link/game_script.h"
#include "game/world/chunk_tile_at.h"
#include "game/world/chunk_texts.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(chunks)
GAME_VAR(chunk)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(tile_data)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk_count_x)
GAME_VAR(chunk_count_y)

namespace {

constexpr int32_t kNoone = -4;

double Global(const NameRef& variable) {
    return Game_GetGlobal(variable).Real();
}

// The tile at (x, y) of a chunk whose top-left corner is (left, top), or noone outside it.
CValue TileIn(const CValue& tiles, double left, double top, double width, double count, double x,
              double y) {
    const double column = std::floor((x - left) / width);
    const double row = std::floor((y - top) / width);
    if (column < 0 || column >= count || row < 0 || row >= count) return kNoone;
    return tiles.At(int32_t(column), int32_t(row));
}

} // namespace

CValue Chunk_TileAt(const CValue& chunk, double x, double y) {
    Chunk_HandOver(chunk);
    return TileIn(Game_GetOf(chunk, v_tile_data), Game_GetOf(chunk, v_x).Real(),
                  Game_GetOf(chunk, v_y).Real(), Global(v_chunk_tile_width),
                  Global(v_chunk_tile_count), x, y);
}

void Chunk_HandOver(const CValue& chunk) {
    if (Game_GetOf(chunk, v_tile_data) == CValue(kNoone))
        ChunkTexts_Forget(Game_GetOf(chunk, v_chunk_x).Int(), Game_GetOf(chunk, v_chunk_y).Int());
}

CValue ChunkLoader_TileAt(const CValue& loader, double x, double y) {
    return CTileProbe(loader).TileAt(x, y);
}

CTileProbe::CTileProbe(const CValue& loader)
    : m_loader(loader), m_chunkPixelWidth(Global(v_chunk_pixel_width)),
      m_countX(Global(v_chunk_count_x)), m_countY(Global(v_chunk_count_y)),
      m_tileWidth(Global(v_chunk_tile_width)), m_tileCount(Global(v_chunk_tile_count)) {}

bool CTileProbe::Select(double x, double y) {
    // The grid cell whose chunk covers the pixel: a chunk's top and left edges are its own, so a
    // point on the border between two chunks finds the tile that starts there.
    const double cx = std::floor(x / m_chunkPixelWidth + 0.5);
    const double cy = std::floor(y / m_chunkPixelWidth + 0.5);
    if (!(cx >= 0 && cx < m_countX && cy >= 0 && cy < m_countY)) return false;
    if (cx == m_cellX && cy == m_cellY) return true;
    m_cellX = cx;
    m_cellY = cy;
    m_tilesRead = false;
    const CValue slot = m_loader.Get(v_chunks).At(int32_t(cx), int32_t(cy));
    m_chunk = slot.IsUndefined() ? CValue(kNoone) : Game_GetOf(slot, v_chunk);
    m_hasChunk = m_chunk != CValue(kNoone);
    return true;
}

CValue CTileProbe::ChunkAt(double x, double y) {
    return Select(x, y) ? m_chunk : CValue(kNoone);
}

CValue CTileProbe::TileAt(double x, double y) {
    if (!Select(x, y) || !m_hasChunk) return kNoone;
    if (!m_tilesRead) {
        const CGameTarget chunk(m_chunk);
        m_tiles = chunk.Get(v_tile_data);
        if (m_tiles == CValue(kNoone))
            m_tiles = ChunkTexts_PeekTiles(m_chunk, int32_t(m_cellX), int32_t(m_cellY));
        m_chunkX = chunk.Get(v_x).Real();
        m_chunkY = chunk.Get(v_y).Real();
        m_tilesRead = true;
    }
    return TileIn(m_tiles, m_chunkX, m_chunkY, m_tileWidth, m_tileCount, x, y);
}
