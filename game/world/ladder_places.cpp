// The ladders' places as points, and the nearest of them.
#include "game/world/ladder_places.h"

#include <cmath>
#include <vector>

#include "game/link/game_script.h"

// Keeps the points in one shared list that each search scans in full; duplicates are kept, and
// only a reset removes points.
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(chunk_tile_width)

namespace {

struct CPlace {
    double x;
    double y;
};

std::vector<CPlace> g_places;

} // namespace

void LadderPlaces_Reset() {
    g_places.clear();
}

void LadderPlaces_Add(double x, double y) {
    g_places.push_back({x, y});
}

void LadderPlaces_AddBuilt(const CValue& tile) {
    // Half a tile is added on both axes: with width 16, (32, 48) is stored as (40, 56).
    const double half = Game_GetGlobal(v_chunk_tile_width).Real() / 2;
    LadderPlaces_Add(Game_GetOf(tile, v_pixel_x).Real() + half,
                     Game_GetOf(tile, v_pixel_y).Real() + half);
}

bool LadderPlaces_Nearest(double x, double y, double* ladderX, double* ladderY) {
    const CPlace* nearest = nullptr;
    double best = 0;
    for (const CPlace& p : g_places) {
        const double d = std::hypot(p.x - x, p.y - y);
        // The first place is taken at any distance, since best starts at 0; on a tie the earlier
        // one stays.
        if (nearest && !(d < best)) continue;
        nearest = &p;
        best = d;
    }
    // With an empty list the outputs are left unwritten.
    if (!nearest) return false;
    *ladderX = nearest->x;
    *ladderY = nearest->y;
    return true;
}
