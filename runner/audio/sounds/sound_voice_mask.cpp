// The listener mask of a voice.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/sound_manager.h"

// Looks up a playing voice by handle to store or report its listener mask; handles below
// VOICE_ID_BASE find no voice, so setting does nothing and reading gives 1.
void VVAL_SoundSetListenerMask(int32_t handle, uint32_t mask) {
    SoundVoice* v = handle >= VOICE_ID_BASE ? Audio_FindVoice(handle) : nullptr;
    if (!v) return;
    v->listenerMask = mask;
    if (v->sourceIndex >= 0) vvalSetSourceListenerMask(Audio_VoiceSource(v), mask);
}

uint32_t VVAL_SoundGetListenerMask(int32_t handle) {
    SoundVoice* v = handle >= VOICE_ID_BASE ? Audio_FindVoice(handle) : nullptr;
    return v ? v->listenerMask : 1;
}
