// obj_music: the overworld's looping track, started in step with the day clock, faded in and
// out, and now and then faded out for a quiet spell.
#include "game/link/game_script.h"

// Keeps one sound playing and sets its loudness afresh each step. A room start zeroes the volume
// and calls the method bound at creation, which stores the handle that the step and room-end
// events act on. Each step moves the volume towards 0 or 1 as the fading flag says, then scales it
// by the player's music setting. The quiet-spell timers never touch the volume: they only flip
// that flag, and the same ramp does the rest.
GAME_VAR(music)
GAME_VAR(volume)
GAME_VAR(fading)
GAME_VAR(fade_seconds)
GAME_VAR(enable_random_fade)
GAME_VAR(random_fade)
GAME_VAR(random_fade_out_delay)
GAME_VAR(random_fade_out_time)
GAME_VAR(start_music)
GAME_VAR(day_length)
GAME_VAR(sun_position)
GAME_VAR(paused)
GAME_BUILTIN_VAR(room)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(audio_play_sound)
GAME_FUNCTION(audio_pause_sound)
GAME_FUNCTION(audio_resume_sound)
GAME_FUNCTION(audio_stop_sound)
GAME_FUNCTION(audio_sound_gain)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kSoundMusic = 0;
constexpr int32_t kRoomOverworld = 2;
// One minute at the 60 steps per second that the fade rate assumes. With a 20-second fade, the
// first 1200 steps go to fading out and about 2400 are silent.
constexpr double kSpellSteps = 3600;

CValue Approach(VVObjectBase* self, const CValue& value, double target, double amount) {
    return Game_Script(lfc_Script_scr_approach, self, value, target, amount);
}

CValue RandomRange(VVObjectBase* self, double low, double high) {
    return Game_Script(lfc_Script_scr_random_range, self, low, high);
}

bool AtOrBelowZero(const CValue& value) {
    return !(value > CValue(0));
}

// A quiet spell counts down while it lasts; otherwise the delay to the next one does.
void StepQuietSpells(VVObjectBase* self) {
    if (Game_Get(self, v_random_fade).Bool()) {
        const CValue left = Approach(self, Game_Get(self, v_random_fade_out_time), 0, 1);
        Game_Set(self, v_random_fade_out_time, left);
        if (AtOrBelowZero(left)) {
            Game_Set(self, v_fading, false);
            Game_Set(self, v_random_fade, false);
            // Refilled for the next spell, which would otherwise find zero here and end on its
            // first step.
            Game_Set(self, v_random_fade_out_time, kSpellSteps);
        }
        return;
    }
    const CValue delay = Approach(self, Game_Get(self, v_random_fade_out_delay), 0, 1);
    Game_Set(self, v_random_fade_out_delay, delay);
    if (AtOrBelowZero(delay)) {
        Game_Set(self, v_fading, true);
        Game_Set(self, v_random_fade, true);
        // Two to ten minutes, drawn as the spell begins but not counted down until it ends,
        // because the branch above returns first.
        Game_Set(self, v_random_fade_out_delay, RandomRange(self, 7200, 36000));
    }
}

} // namespace

GAME_EVENT(obj_music, Create_0) {
    Game_Set(self, v_music, kNoone);
    Game_Set(self, v_volume, 0);
    Game_Set(self, v_fading, false);
    Game_Set(self, v_fade_seconds, 20);
    Game_Set(self, v_enable_random_fade, true);
    Game_Set(self, v_random_fade, false);
    Game_Set(self, v_random_fade_out_delay, RandomRange(self, 7200, 14400));
    Game_Set(self, v_random_fade_out_time, kSpellSteps);
    Game_BindMethod(self, v_start_music, GAME_METHOD_SYMBOL(obj_music, start_music));
}

GAME_METHOD(obj_music, start_music) {
    VVObjectBase* self = call.self;
    // Without a day clock there is no position to start from, so nothing plays and the old handle
    // stays.
    if (!Game_Call(self, f_instance_exists, kObjDayNightCycle).Bool()) return CValue();
    const CValue clock = kObjDayNightCycle;
    const double offset =
        Game_GetOf(clock, v_day_length).Real() * Game_GetOf(clock, v_sun_position).Real();
    // Starts at gain 0, so nothing is heard before the step event sets the real gain. A day length
    // of 600 and a sun position of 0.25 start the track at 150 seconds.
    Game_Set(self, v_music, Game_Call(self, f_audio_play_sound, kSoundMusic, 1, 1, 0, offset));
    return CValue();
}

GAME_EVENT(obj_music, Other_4) {
    Game_Set(self, v_volume, 0);
    if (Game_GetBuiltin(self, v_room).Int() == kRoomOverworld)
        Game_CallMethod(self, Game_Get(self, v_start_music));
}

GAME_EVENT(obj_music, Other_5) {
    Game_Call(self, f_audio_stop_sound, Game_Get(self, v_music));
}

GAME_EVENT(obj_music, Step_0) {
    const double target = Game_Get(self, v_fading).Bool() ? 0 : 1;
    // The change per step: a 20-second fade gives 1/1200, so a full fade takes 1200 steps.
    const double rate = (1.0 / 60) / Game_Get(self, v_fade_seconds).Real();
    Game_Set(self, v_volume, Approach(self, Game_Get(self, v_volume), target, rate));
    const CValue music = Game_Get(self, v_music);
    if (Game_GetGlobal(v_paused).Bool())
        Game_Call(self, f_audio_pause_sound, music);
    else
        Game_Call(self, f_audio_resume_sound, music);
    // Runs after the target was chosen, so a flipped flag moves the volume from the next step on.
    // The timers also count while the game is paused.
    if (Game_Get(self, v_enable_random_fade).Bool()) StepQuietSpells(self);
    const double gain =
        Game_Get(self, v_volume).Real() * Game_Script(lfc_Script_scr_get_music_volume, self).Real();
    // The zero fade time applies the gain at once, since the volume is already ramped here.
    Game_Call(self, f_audio_sound_gain, Game_Get(self, v_music), gain, 0);
}
