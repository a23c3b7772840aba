// Curve values at the sun's position, one memo per curve.
#include "game/camera_lighting/sun_curve.h"

#include <unordered_map>

#include "game/link/game_script.h"

// The first request for a curve at a sun position runs scr_animcurve_get_at; repeats at that
// position return the stored value.
GAME_VAR(sun_position)

namespace {

constexpr int32_t kObjDayNightCycle = 27;

struct Kept {
    double at;
    CValue value;
};

} // namespace

CValue SunCurve_At(VVObjectBase* self, int32_t curve) {
    static std::unordered_map<int32_t, Kept> kept;
    const CValue sun = Game_GetOf(kObjDayNightCycle, v_sun_position);
    // The memo compares doubles, so other kinds of value bypass it.
    if (sun.Kind() != VALUE_REAL)
        return Game_Script(lfc_Script_scr_animcurve_get_at, self, curve, sun);
    const auto found = kept.find(curve);
    if (found != kept.end() && found->second.at == sun.Real()) return found->second.value;
    const CValue value = Game_Script(lfc_Script_scr_animcurve_get_at, self, curve, sun);
    // Overwrites the curve's single entry, so the map does not grow as the sun moves.
    kept[curve] = {sun.Real(), value};
    return value;
}
