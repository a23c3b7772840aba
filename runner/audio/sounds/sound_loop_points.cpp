// Loop points of sounds and voices, in seconds; a loop end of 0 means the end of the sound.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/audio/streams/ogg_audio.h"

#include <algorithm>

namespace {

// The voice of the id when it is active, not stopping and holds a source.
SoundVoice* LiveVoice(int32_t voiceId) {
    SoundVoice* v = Audio_FindVoice(voiceId);
    if (!v || !v->active.load() || v->stopCountdown > 0 || v->sourceIndex < 0) return nullptr;
    return v;
}

SoundAsset* PlainSound(int32_t handle) {
    // Play queues are filtered out, so the setters below leave them alone; the getters do not use
    // this filter.
    SoundAsset* sound = Audio_GetSound(handle);
    return sound && !sound->isQueue ? sound : nullptr;
}

void VoiceSetLoopStart(SoundVoice* v, double seconds) {
    SoundAsset* sound = Audio_GetSound(int32_t(v->soundId));
    if (!sound) return;
    // A loop end of 0 stands for the end of the sound, so the length is the limit then.
    const double end = v->loopEnd > 0.0 ? v->loopEnd : double(sound->length);
    // With an end of 4, a request for 6 gives 4 and one for -1 gives 0.
    v->loopStart = std::min(end, std::max(seconds, 0.0));
    // Streamed voices take loop points by channel through the Ogg player, others through their
    // layer source.
    if (v->streamVoice)
        Audio_OggAudio().SetLoopStart(v->sourceIndex, v->loopStart);
    else
        vvalSourced(Audio_VoiceSource(v), VVAL_LOOP_START, v->loopStart);
}

void VoiceSetLoopEnd(SoundVoice* v, double seconds) {
    SoundAsset* sound = Audio_GetSound(int32_t(v->soundId));
    if (!sound) return;
    // Zero or less resets the end to 0, the end of the sound; anything else may not fall before
    // the loop start. In a 10 second sound with start 3, a request for 2 gives 3, 20 gives 10 and
    // -1 gives 0.
    const double lower = seconds <= 0.0 ? 0.0 : v->loopStart;
    v->loopEnd = std::min(double(sound->length), std::max(seconds, lower));
    if (v->streamVoice)
        Audio_OggAudio().SetLoopEnd(v->sourceIndex, v->loopEnd);
    else
        vvalSourced(Audio_VoiceSource(v), VVAL_LOOP_END, v->loopEnd);
}

// Runs the voice setter on every live voice of the sound.
template <void (*Set)(SoundVoice*, double)>
void ForVoicesOf(int32_t soundId, double seconds) {
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == soundId && v->sourceIndex >= 0 && v->active.load() &&
            v->stopCountdown <= 0)
            Set(v.get(), seconds);
}

} // namespace

void VVAL_SoundSetLoopStart(int32_t handle, double seconds) {
    // Handles from VOICE_ID_BASE up name one voice, and only that voice changes; lower ones name a
    // sound, whose record and live voices all change.
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = LiveVoice(handle);
        if (v && PlainSound(int32_t(v->soundId))) VoiceSetLoopStart(v, seconds);
        return;
    }
    SoundAsset* sound = PlainSound(handle);
    // Without a known length there is nothing to clamp against, so the call is ignored.
    if (!sound || sound->length <= 0.0f) return;
    const double end = sound->loopEnd > 0.0 ? sound->loopEnd : double(sound->length);
    sound->loopStart = std::min(std::max(seconds, 0.0), end);
    // Each voice clamps the value again to its own loop end: a start of 5 becomes 3 on a voice
    // that ends at 3.
    ForVoicesOf<VoiceSetLoopStart>(handle, sound->loopStart);
}

// Start and end clamp against each other, so the order of the two calls matters. To move a loop
// from 1-2 to 5-6, set the end first, or the start stops at 2; to move it back, set the start
// first.
void VVAL_SoundSetLoopEnd(int32_t handle, double seconds) {
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = LiveVoice(handle);
        if (v && PlainSound(int32_t(v->soundId))) VoiceSetLoopEnd(v, seconds);
        return;
    }
    SoundAsset* sound = PlainSound(handle);
    if (!sound || sound->length <= 0.0f) return;
    const double lower = seconds <= 0.0 ? 0.0 : sound->loopStart;
    sound->loopEnd = std::min(std::max(seconds, lower), double(sound->length));
    ForVoicesOf<VoiceSetLoopEnd>(handle, sound->loopEnd);
}

double VVAL_SoundGetLoopStart(int32_t handle) {
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = LiveVoice(handle);
        // A voice that has ended or is stopping reads as 0, the same as one that loops from the
        // beginning.
        return v ? v->loopStart : 0.0;
    }
    SoundAsset* sound = Audio_GetSound(handle);
    return sound ? sound->loopStart : 0.0;
}

double VVAL_SoundGetLoopEnd(int32_t handle) {
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = LiveVoice(handle);
        return v ? v->loopEnd : 0.0;
    }
    SoundAsset* sound = Audio_GetSound(handle);
    return sound ? sound->loopEnd : 0.0;
}
