// obj_lasso: flies from the player along throw_dir, catches the first creature it touches and
// pulls it back toward the player through its momentum until the rope snaps.
#include "game/link/game_script.h"

// Runs the lasso in two modes told apart by lasso_entity, which is noone in flight and the caught
// instance afterwards. Step drops a caught instance that no longer exists and then runs either Fly
// or Pull. Fly stores what it hits, so pulling starts on the next step. Distance ends both modes:
// over 350 from the start point in flight, over 500 from the player while pulling.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_VAR(lasso_entity)
GAME_VAR(throw_dir)
GAME_VAR(start_x)
GAME_VAR(start_y)
GAME_VAR(x_momentum)
GAME_VAR(y_momentum)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_end)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_place)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(min)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_line)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(audio_play_sound)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kSpriteLasso = 48;
constexpr int32_t kSoundSnap = 9;
constexpr double kSpeed = 8;
constexpr double kRange = 350;
constexpr double kSlack = 100;
constexpr double kPullSpan = 150;
constexpr double kFullPull = 8;
constexpr double kSnap = 500;
constexpr int32_t kDepth = -10000;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;

// instance_exists takes an object index as well as an instance, so this serves both the player
// object and the caught creature.
bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// Keeps the lasso on the creature and overwrites the creature's momentum with a pull that grows
// with distance. At 175 from the player the pull is min(150, 75) / 150 * 8 = 4; from 250 on it
// stays at 8.
void Pull(VVObjectBase* self, const CValue& entity) {
    Game_Set(self, v_x, Game_GetOf(entity, v_x));
    Game_Set(self, v_y, Game_GetOf(entity, v_y));
    const CValue ex = Game_GetOf(entity, v_x), ey = Game_GetOf(entity, v_y);
    const CValue px = Game_GetOf(kObjPlayer, v_x), py = Game_GetOf(kObjPlayer, v_y);
    const CValue dir = Game_Call(self, f_point_direction, ex, ey, px, py);
    const CValue distance = Game_Call(self, f_point_distance, ex, ey, px, py);
    if (distance > CValue(kSnap)) {
        Game_Call(self, f_audio_play_sound, kSoundSnap, 0, false,
                  Game_Script(lfc_Script_scr_get_sfx_volume, self));
        Game_Script(lfc_Script_scr_screenshake, self, 10, 3, 3, 3);
        // Destroying the instance does not end this function, so the creature still gets a last
        // pull at full strength below.
        Game_Call(self, f_instance_destroy);
    }
    // Up to 100 the rope is slack and the creature's own momentum is left alone.
    if (!(distance > CValue(kSlack))) return;
    const double pull =
        Game_Call(self, f_min, kPullSpan, distance.Real() - kSlack).Real() / kPullSpan * kFullPull;
    Game_SetOf(entity, v_x_momentum, Game_Call(self, f_lengthdir_x, pull, dir));
    Game_SetOf(entity, v_y_momentum, Game_Call(self, f_lengthdir_y, pull, dir));
}

void Fly(VVObjectBase* self) {
    const CValue dir = Game_Get(self, v_throw_dir);
    // The new position is stored first, because the collision and range tests below read it back.
    Game_Set(self, v_x,
             Game_Get(self, v_x).Real() + Game_Call(self, f_lengthdir_x, kSpeed, dir).Real());
    Game_Set(self, v_y,
             Game_Get(self, v_y).Real() + Game_Call(self, f_lengthdir_y, kSpeed, dir).Real());
    const CValue hit =
        Game_Call(self, f_instance_place, Game_Get(self, v_x), Game_Get(self, v_y), kObjEntity);
    if (hit != CValue(kNoone)) Game_Set(self, v_lasso_entity, hit);
    // The range counts from the start point, so a player who moves after the throw does not change
    // it. With a fixed direction, 43 steps of 8 make 344 and the 44th makes 352, which ends the
    // flight.
    if (Game_Call(self, f_point_distance, Game_Get(self, v_start_x), Game_Get(self, v_start_y),
                  Game_Get(self, v_x), Game_Get(self, v_y)) > CValue(kRange))
        Game_Call(self, f_instance_destroy);
}

} // namespace

GAME_EVENT(obj_lasso, Create_0) {
    Game_Set(self, v_lasso_entity, kNoone);
    // Direction 0 points right; the lasso flies that way unless throw_dir is set after creation.
    Game_Set(self, v_throw_dir, 0);
    Game_Set(self, v_start_x, Game_Get(self, v_x));
    Game_Set(self, v_start_y, Game_Get(self, v_y));
}

// Without a player the lasso has nobody to return to and goes.
GAME_EVENT(obj_lasso, Step_0) {
    Game_Set(self, v_depth, kDepth);
    if (!Exists(self, kObjPlayer)) {
        Game_Call(self, f_instance_destroy);
        return;
    }
    // Must come before the mode is chosen, since Pull reads the creature's position. When the
    // creature is gone the lasso flies on from where Pull last put it.
    if (!Exists(self, Game_Get(self, v_lasso_entity))) Game_Set(self, v_lasso_entity, kNoone);
    const CValue entity = Game_Get(self, v_lasso_entity);
    if (entity != CValue(kNoone))
        Pull(self, entity);
    else
        Fly(self);
}

// The lasso is lit like the world; the rope is not.
GAME_EVENT(obj_lasso, Draw_0) {
    // Kept in one variable so that lighting_begin and lighting_end are called as a pair or not at
    // all.
    const bool lit = Exists(self, kObjLighting);
    const CValue entity = Game_Get(self, v_lasso_entity);
    const bool flying = entity == CValue(kNoone);
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_begin);
    if (flying)
        Game_Call(self, f_draw_sprite, kSpriteLasso, 0, Game_Get(self, v_x), Game_Get(self, v_y));
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_end);
    if (!Exists(self, kObjPlayer)) return;
    Game_Call(self, f_draw_set_colour, kBlack);
    const CValue px = Game_GetOf(kObjPlayer, v_x), py = Game_GetOf(kObjPlayer, v_y);
    // A caught creature may have gone since Step last checked, so it is tested again before its
    // position is read.
    if (flying)
        Game_Call(self, f_draw_line, px, py, Game_Get(self, v_x), Game_Get(self, v_y));
    else if (Exists(self, entity))
        Game_Call(self, f_draw_line, px, py, Game_GetOf(entity, v_x), Game_GetOf(entity, v_y));
    // The draw colour is global, so it is put back to white for whatever draws next.
    Game_Call(self, f_draw_set_colour, kWhite);
}
