// The game's own random numbers: a sine hash of the caller's position and a global draw counter.
#include <cmath>

#include "game/link/game_script.h"

GAME_VAR(seed_offset)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)

GAME_SCRIPT(scr_random) {
    const double offset = Game_GetGlobal(v_seed_offset).Real() + 999;
    Game_SetGlobal(v_seed_offset, offset);
    const double a = Game_Get(call.self, v_x).Real() * 12.9898;
    const double b = Game_Get(call.self, v_y).Real() * 78.233;
    const double c = a + b;
    const double d = offset * 37.719;
    const double t = c + d;
    const double v = std::sin(t) * 43758.5453;
    const double f = v - std::floor(v);
    return std::fabs(f);
}

GAME_SCRIPT(scr_random_range) {
    const double low = call.Arg(0).Real();
    const double high = call.Arg(1).Real();
    const double r = Game_Script(lfc_Script_scr_random, call.self).Real();
    const double w = high - low;
    const double m = r * w;
    return low + m;
}
