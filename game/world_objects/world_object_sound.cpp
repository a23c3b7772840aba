// The sound rule shared by the world objects.
#include "game/world_objects/world_object_sound.h"

#include "game/link/game_script.h"

// Looks up the effect volume and draws a new pitch on each call, so repeated plays of one sound
// vary and follow the current volume.
GAME_FUNCTION(audio_play_sound)

CValue WorldObject_PlaySound(VVObjectBase* self, const CValue& sound, double low, double high,
                             bool loop) {
    return Game_Call(self, f_audio_play_sound, sound, 0, loop,
                     Game_Script(lfc_Script_scr_get_sfx_volume, self), 0,
                     Game_Script(lfc_Script_scr_random_range, self, low, high));
}
