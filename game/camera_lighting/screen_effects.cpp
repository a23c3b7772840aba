// The scripts that ask for a screen effect: the fade toward black or back, and a screen shake.
// Both only write fields of obj_post_processing, whose Step and Draw GUI run the effects.
#include "game/link/game_script.h"

GAME_VAR(fading)
GAME_VAR(screen_shake_ticks)
GAME_VAR(screen_shake_strength)
GAME_VAR(screen_shake_speed)
GAME_VAR(screen_shake_variance)

namespace {

constexpr int32_t kObjPostProcessing = 104;

struct ShakeField {
    const NameRef* field;
    double fallback;
};
const ShakeField kShakeFields[] = {
    {&v_screen_shake_ticks, 10},
    {&v_screen_shake_strength, 15},
    {&v_screen_shake_speed, 3},
    {&v_screen_shake_variance, 3},
};

} // namespace

GAME_SCRIPT(scr_fade) {
    Game_SetOf(kObjPostProcessing, v_fading, call.Arg(0));
    return CValue();
}

GAME_SCRIPT(scr_screenshake) {
    int32_t i = 0;
    for (const ShakeField& f : kShakeFields) {
        const CValue value = call.Arg(i++);
        Game_SetOf(kObjPostProcessing, *f.field, value.IsUndefined() ? CValue(f.fallback) : value);
    }
    return CValue();
}
