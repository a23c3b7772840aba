// The ladders' places as points, and the nearest of them.
#include "game/world/ladder_places.h"

#include <cmath>
#include <vector>

#include "game/link/game_script.h"

GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(object_data)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)

namespace {

constexpr int32_t kObjLadder = 90;

struct CPlace {
    double x;
    double y;
};

std::vector<CPlace> g_places;

void Add(const CValue& tile) {
    const double half = Game_GetGlobal(v_chunk_tile_width).Real() / 2;
    g_places.push_back(
        {Game_GetOf(tile, v_pixel_x).Real() + half, Game_GetOf(tile, v_pixel_y).Real() + half});
}

} // namespace

void LadderPlaces_Reset() {
    g_places.clear();
}

void LadderPlaces_AddRestored(const CValue& tiles) {
    const int32_t count = Game_GetGlobal(v_chunk_tile_count).Int();
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < count; ++j) {
            const CValue tile = tiles[i][j];
            const CValue data = Game_GetOf(tile, v_object_data);
            if (data.Kind() == VALUE_OBJECT && Game_GetOf(data, v_object) == CValue(kObjLadder))
                Add(tile);
        }
}

void LadderPlaces_AddBuilt(const CValue& tile) {
    Add(tile);
}

bool LadderPlaces_Nearest(double x, double y, double* ladderX, double* ladderY) {
    const CPlace* nearest = nullptr;
    double best = 0;
    for (const CPlace& p : g_places) {
        const double d = std::hypot(p.x - x, p.y - y);
        if (nearest && !(d < best)) continue;
        nearest = &p;
        best = d;
    }
    if (!nearest) return false;
    *ladderX = nearest->x;
    *ladderY = nearest->y;
    return true;
}
