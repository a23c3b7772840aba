// The capybearas, obj_capybeara and obj_capybeara_night: their definitions, their distances, the
// shared sheet and animations, and the resident's Step.
#include "game/creatures/capybeara.h"

#include "game/link/game_script.h"

GAME_VAR(COLLIDEABLE)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(MAX_LIFE)
GAME_VAR(CULLABLE)
GAME_VAR(SAVES)
GAME_VAR(paused)
GAME_VAR(state)
GAME_VAR(attack_damage)
GAME_VAR(attack_knockback)
GAME_VAR(target_distance)
GAME_VAR(follow_distance)
GAME_VAR(add_sheet)
GAME_VAR(add_animation)
GAME_VAR(step_idle_walk)
GAME_VAR(step_targeting)
GAME_VAR(step_attacking)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kSpriteCapybeara = 3;

struct Animation {
    const char* name;
    int32_t first, last, fps;
};

const Animation kAnimations[] = {
    {"IDLE", 0, 0, 0},
    {"RUN", 1, 4, 8},
    {"WALK", 5, 8, 8},
    {"ATTACK_WINDUP", 9, 10, 4},
    {"ATTACK_RECOVER", 11, 12, 6},
};

template <class... A> CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

void Define(VVObjectBase* self) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_USE_SPRITE_SHEETS, true);
    Game_Set(self, v_MAX_LIFE, 20);
}

void Create(VVObjectBase* self, double target, double follow) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_state, "IDLE");
    Game_Set(self, v_attack_damage, 2);
    Game_Set(self, v_attack_knockback, 8);
    Game_Set(self, v_target_distance, target);
    Game_Set(self, v_follow_distance, follow);
    Call(self, v_add_sheet, kSpriteCapybeara);
    for (const Animation& a : kAnimations)
        Call(self, v_add_animation, a.name, Game_Call(self, f_new_array, a.first, a.last, a.fps));
}

} // namespace

void Capybeara_StepFight(VVObjectBase* self) {
    const CValue state = Game_Get(self, v_state);
    if (state == CValue("IDLE")) {
        Call(self, v_step_idle_walk);
        Call(self, v_step_targeting);
    } else if (state == CValue("ATTACKING")) {
        Call(self, v_step_attacking);
    }
}

GAME_EVENT(obj_capybeara, PreCreate_0) {
    Define(self);
}

GAME_EVENT(obj_capybeara, Create_0) {
    Create(self, 250, 400);
}

GAME_EVENT(obj_capybeara, Step_0) {
    Game_Call(self, f_event_inherited);
    if (Game_GetGlobal(v_paused).Bool()) return;
    Capybeara_StepFight(self);
}

// The night hunter is never stored with a chunk while the night lasts.
GAME_EVENT(obj_capybeara_night, PreCreate_0) {
    Define(self);
    Game_Set(self, v_CULLABLE, false);
    Game_Set(self, v_SAVES, false);
}

// One made by day (brought back from its chunk's records or the world file) may be stored again
// at once, as from its first step: the restore of a chunk from the file takes it back before it
// steps, and would leave it in the room in no record.
GAME_EVENT(obj_capybeara_night, Create_0) {
    Create(self, 1200, 1200);
    Game_Set(self, v_CULLABLE, Capybeara_Daylight());
}
