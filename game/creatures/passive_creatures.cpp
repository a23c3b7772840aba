// The harmless animals: the bat, the chicken, the disco chicken and the logette. They stay
// "IDLE" and wander; the bat flies over blockers and draws a little in front, the logette walks
// faster, and the disco chicken cycles its sheet through four colours.
#include "game/creatures/approach.h"
#include "game/link/game_script.h"

// Four animals are built from shared helpers: Define in PreCreate, Create and then AddSheet in
// Create, Wander in Step. Define, Create and Wander run the inherited event first, so an animal's
// own values land on top of the base's. The movement itself comes from step_idle_walk, called
// while state is "IDLE".
GAME_BUILTIN_VAR(depth)
GAME_VAR(paused)
GAME_VAR(COLLIDEABLE)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(HAS_COLLISION)
GAME_VAR(state)
GAME_VAR(move_speed)
GAME_VAR(wait_time)
GAME_VAR(walk_time)
GAME_VAR(sheets)
GAME_VAR(spr)
GAME_VAR(disco)
GAME_VAR(disco_delay)
GAME_VAR(add_sheet)
GAME_VAR(add_animation)
GAME_VAR(step_idle_walk)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kSpriteBat = 2;
constexpr int32_t kSpriteChicken = 12;
constexpr int32_t kSpriteLogette = 63;
// The first entry equals kSpriteChicken, so the sheet added at creation matches spr 0.
constexpr int32_t kDiscoSheets[] = {12, 9, 10, 11};
constexpr double kDiscoSteps = 10;
// The bat draws as if it stood this many depth units lower.
constexpr double kBatDepthLift = 8;

// Frames first to last, both included. {0, 0, 0} holds a single still frame.
struct Animation {
    int32_t first, last, fps;
};

struct Animal {
    int32_t sheet;
    Animation idle;
    Animation walk;
};

const Animal kBat = {kSpriteBat, {0, 2, 5}, {0, 2, 8}};
const Animal kChicken = {kSpriteChicken, {0, 0, 0}, {0, 4, 6}};
const Animal kLogette = {kSpriteLogette, {0, 0, 0}, {0, 4, 7}};

template <class... A> void Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    Game_CallMethod(self, Game_Get(self, method), args...);
}

void Define(VVObjectBase* self) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, false);
    Game_Set(self, v_USE_SPRITE_SHEETS, true);
}

CValue AnimationArray(VVObjectBase* self, const Animation& a) {
    return Game_Call(self, f_new_array, a.first, a.last, a.fps);
}

// Must follow Create, because add_sheet and add_animation are fields the inherited event has to
// have bound.
void AddSheet(VVObjectBase* self, const Animal& animal) {
    Call(self, v_add_sheet, animal.sheet);
    Call(self, v_add_animation, "IDLE", AnimationArray(self, animal.idle));
    Call(self, v_add_animation, "WALK", AnimationArray(self, animal.walk));
}

void Create(VVObjectBase* self) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_state, "IDLE");
}

// The inherited step, then wandering unless the game is paused; false when paused.
bool Wander(VVObjectBase* self, bool bat = false) {
    Game_Call(self, f_event_inherited);
    if (Game_GetGlobal(v_paused).Bool()) return false;
    // A lower depth draws in front. The inherited step has to assign depth afresh each time, or
    // this would take off another 8 every step.
    if (bat) Game_SetBuiltin(self, v_depth, Game_GetBuiltin(self, v_depth).Real() - kBatDepthLift);
    if (Game_Is(self, v_state, "IDLE")) Call(self, v_step_idle_walk);
    return true;
}

} // namespace

GAME_EVENT(obj_bat, PreCreate_0) {
    Define(self);
    // Set after Define so that the inherited PreCreate cannot overwrite it.
    Game_Set(self, v_HAS_COLLISION, false);
}

GAME_EVENT(obj_bat, Create_0) {
    Create(self);
    AddSheet(self, kBat);
}

GAME_EVENT(obj_bat, Step_0) {
    Wander(self, true);
}

GAME_EVENT(obj_chicken, PreCreate_0) {
    Define(self);
}

GAME_EVENT(obj_chicken, Create_0) {
    Create(self);
    AddSheet(self, kChicken);
}

GAME_EVENT(obj_chicken, Step_0) {
    Wander(self);
}

GAME_EVENT(obj_disco_chicken, PreCreate_0) {
    Define(self);
}

GAME_EVENT(obj_disco_chicken, Create_0) {
    Create(self);
    Game_Set(self, v_spr, 0);
    // A delay of 0 makes the first unpaused step change the colour at once, to entry 1.
    Game_Set(self, v_disco_delay, 0);
    for (int32_t i = 0; i < 4; ++i)
        Game_SetElement(self, v_disco, i, kDiscoSheets[i]);
    AddSheet(self, kChicken);
}

GAME_EVENT(obj_disco_chicken, Step_0) {
    // A pause holds the countdown where it is.
    if (!Wander(self)) return;
    // Counts down by one per step: after a change sets 10, the tenth unpaused step reaches 0 and
    // changes again.
    const CValue delay(Creature_Approach(Game_Get(self, v_disco_delay).Real(), 0, 1));
    Game_Set(self, v_disco_delay, delay);
    if (delay != CValue(0)) return;
    Game_Set(self, v_disco_delay, kDiscoSteps);
    const CValue colours = Game_Get(self, v_disco);
    int32_t spr = Game_Get(self, v_spr).Int() + 1;
    // Wraps by the array's own length: with four entries, 3 goes to 4 and back to 0.
    if (spr >= colours.Length()) spr = 0;
    Game_Set(self, v_spr, spr);
    // Swaps the sheet but leaves sheet_index and the animations alone, so the walk goes on
    // unbroken; the four sheets must share one frame layout.
    Game_SetElement(self, v_sheets, 0, colours[spr]);
}

GAME_EVENT(obj_logette, PreCreate_0) {
    Define(self);
}

GAME_EVENT(obj_logette, Create_0) {
    Create(self);
    // These follow Create so that nothing inherited replaces them.
    Game_Set(self, v_move_speed, 4);
    Game_Set(self, v_wait_time, 0);
    Game_Set(self, v_walk_time, Game_Script(lfc_Script_scr_random_range, self, 120, 240));
    AddSheet(self, kLogette);
}

GAME_EVENT(obj_logette, Step_0) {
    Wander(self);
}
