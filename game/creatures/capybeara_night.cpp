// The night capybeara's Step: by night it hunts and vanishes far from the player; from the first
// step of daylight it flees the player for good and may be stored with its chunk.
#include "game/creatures/capybeara.h"
#include "game/link/game_script.h"

// The inherited Step runs first, then the sun's position picks the regime, and only then, if the
// game is not paused, does the creature act. The state field links the two halves: daylight writes
// "RUNNING" into it, and the last test reads it to choose between fleeing and the fight shared
// with the day capybeara.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(CULLABLE)
GAME_VAR(paused)
GAME_VAR(state)
GAME_VAR(sun_position)
GAME_VAR(move_speed)
GAME_VAR(change_state)
GAME_VAR(walk_towards)
GAME_VAR(destroy_if_far_away)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)

namespace {

constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjPlayer = 103;
constexpr double kNightFrom = 0.7;
// The flight target is set anew on each call, so it only has to lie beyond one step's move; the
// base speed of 3 covers a small part of it.
constexpr double kFleeAhead = 64;

template <class... A> CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

// The direction runs from the player to the creature, so adding to the creature's own position
// leads away: with the player at (0, 0) and the creature at (100, 0), the target is (164, 0).
void Flee(VVObjectBase* self) {
    const CValue x = Game_Get(self, v_x);
    const CValue y = Game_Get(self, v_y);
    const CValue dir = Game_Call(self, f_point_direction, Game_GetOf(kObjPlayer, v_x),
                                 Game_GetOf(kObjPlayer, v_y), x, y);
    Call(self, v_walk_towards, x.Real() + Game_Call(self, f_lengthdir_x, kFleeAhead, dir).Real(),
         y.Real() + Game_Call(self, f_lengthdir_y, kFleeAhead, dir).Real(),
         Game_Get(self, v_move_speed), "RUN");
    Call(self, v_destroy_if_far_away);
}

} // namespace

bool Capybeara_Daylight() {
    // The comparison is strict, so a position of exactly 0.7 already counts as night.
    return Game_GetOf(kObjDayNightCycle, v_sun_position) < CValue(kNightFrom);
}

GAME_EVENT(obj_capybeara_night, Step_0) {
    Game_Call(self, f_event_inherited);
    if (Capybeara_Daylight()) {
        // This runs on each daylight step, so from the second one previous_state is "RUNNING" too.
        Call(self, v_change_state, "RUNNING");
        Game_Set(self, v_CULLABLE, true);
    } else {
        Call(self, v_destroy_if_far_away);
        Game_Set(self, v_CULLABLE, false);
    }
    // The pause test comes after the regime is chosen, so state and CULLABLE follow the sun even
    // while the game is paused.
    if (Game_GetGlobal(v_paused).Bool()) return;
    // Nothing in this Step leaves "RUNNING", so a creature that began to flee by day goes on
    // fleeing after dark.
    if (Game_Get(self, v_state) == CValue("RUNNING"))
        Flee(self);
    else
        Capybeara_StepFight(self);
}
