// Voices: allocation from the source pool by priority, playing, stopping, pausing, gains,
// pitch, play position, loops and state queries.
#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/mixer/stopped_source_queue.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/audio_emitter.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/audio/streams/audio_buffer_sound.h"
#include "runner/audio/streams/ogg_audio.h"

#include <algorithm>
#include <cstdio>

namespace {

// Plays sounds on voices, which are reusable slots tied one to one to the sources of the pool. A
// play looks up the sound, takes a slot through Audio_AllocVoice, fills it in Audio_VoiceInit,
// starts the source and only then marks the voice active. A stop is either hard, at once, or soft:
// the voice falls silent and Audio_Update ends it some frames later through its stopCountdown.
// Until then the lookup by voice id treats it as gone, though it still holds its slot. Many of the
// calls take either a voice id or a sound handle, told apart by VOICE_ID_BASE.
constexpr float kSoftStopPriority = -1000000000.0f;

bool IsActive(const SoundVoice* v) {
    return v->active.load() != 0;
}

int32_t SourceState(const SoundVoice* v) {
    // Zero is none of the OpenAL source states, so a query that writes nothing matches no state.
    int32_t state = 0;
    vvalGetSourcei(Audio_VoiceSource(v), AL_SOURCE_STATE, &state);
    return state;
}

SoundAsset* VoiceSound(const SoundVoice* v) {
    return Audio_GetSound(int32_t(v->soundId));
}

bool IsAudible(const SoundVoice* v) {
    if (!v || !IsActive(v)) return false;
    SoundAsset* sound = VoiceSound(v);
    if (!sound) return false;
    int32_t state = SourceState(v);
    // A stream voice counts as audible for as long as it is active, whatever its source reports.
    // Paused voices count too.
    return sound->PlaysThroughStreams() || state == AL_PLAYING || state == AL_PAUSED;
}

// The first voice of the queue that is not stopping.
SoundVoice* QueuePlayingVoice(int32_t queueHandle) {
    // The active flag is not checked, so an idle slot that last played this queue is found as
    // well.
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == queueHandle && v->stopCountdown == 0) return v.get();
    return nullptr;
}

void SetupSource(SoundVoice* v, const SoundAsset* sound, const VoicePlayParams& p) {
    // The voice's fields must be filled before this runs, because the offset, gain and pitch are
    // worked out from them.
    uint32_t src = Audio_VoiceSource(v);
    if (sound->PlaysThroughStreams()) {
        // Looping of the source itself is turned off for streams; VVAL_SoundSetLoop hands their
        // looping to the stream code instead.
        vvalSourcei(src, AL_LOOPING, 0);
    } else if (!sound->isQueue) {
        // The buffer is attached first, since the offset and the loop points are positions inside
        // it. A play queue skips this branch and keeps the buffers queued on its source.
        vvalSourcei(src, AL_BUFFER, sound->alBuffer);
        vvalSourcef(src, AL_SEC_OFFSET, Audio_VoiceStartOffset(v));
        vvalSourcei(src, AL_LOOPING, p.loop ? 1 : 0);
        vvalSourced(src, VVAL_LOOP_START, v->loopStart);
        vvalSourced(src, VVAL_LOOP_END, v->loopEnd);
    }
    vvalSourcef(src, AL_GAIN, Audio_VoiceComposedGain(v));
    vvalSourcef(src, AL_PITCH, Audio_VoiceComposedPitch(v));
    AudioBusManager* buses = Audio_BusManager();
    // A voice on an emitter goes to the emitter's bus, others to the main bus, or to none when
    // there is no bus manager.
    vvalSetSourceBus(src, v->emitter ? v->emitter->GetBus() : buses ? buses->MainBus() : nullptr);
    vvalSetListenerMask(v->listenerMask);
    if (p.kind == 0) {
        vvalSourcef(src, AL_MAX_DISTANCE, 100000.0f);
        // A position of zero relative to the listener keeps a plain sound at the listener wherever
        // it moves. Sources are reused, so the position and velocity of an earlier play have to be
        // overwritten.
        vvalSourcei(src, AL_SOURCE_RELATIVE, 1);
        vvalSource3f(src, AL_POSITION, 0, 0, 0);
        vvalSource3f(src, AL_VELOCITY, 0, 0, 0);
    } else if (p.kind == 1) {
        vvalSourcef(src, AL_MAX_DISTANCE, p.falloffMaximum);
        vvalSourcei(src, AL_SOURCE_RELATIVE, 0);
        vvalSource3f(src, AL_POSITION, p.x, p.y, p.z);
        vvalSource3f(src, AL_VELOCITY, 0, 0, 0);
        vvalSourcef(src, AL_REFERENCE_DISTANCE, p.falloffReference);
        vvalSourcef(src, AL_ROLLOFF_FACTOR, p.falloffFactor);
        vvalSourcei(src, AL_DISTANCE_MODEL, Audio_FalloffModelToAL(Audio_FalloffModel()));
    } else if (p.kind == 2 && v->emitter) {
        // Position and falloff come from the emitter here; the same fields of the request are
        // ignored.
        const AudioEmitter* e = v->emitter;
        vvalSourcef(src, AL_MAX_DISTANCE, e->falloffMaximum);
        vvalSourcei(src, AL_SOURCE_RELATIVE, 0);
        vvalSource3f(src, AL_POSITION, e->position[0], e->position[1], e->position[2]);
        vvalSource3f(src, AL_VELOCITY, e->velocity[0], e->velocity[1], e->velocity[2]);
        vvalSourcef(src, AL_REFERENCE_DISTANCE, e->falloffReference);
        vvalSourcef(src, AL_ROLLOFF_FACTOR, e->falloffFactor);
        vvalSourcei(src, AL_DISTANCE_MODEL, Audio_FalloffModelToAL(Audio_FalloffModel()));
    }
}

// Every voice of a handle: the voice of a voice id, or every voice of a sound.
template <typename Body> void ForHandle(int32_t handle, Body body) {
    // A voice id reaches at most one live voice. A sound handle also reaches idle and stopping
    // slots that still carry the sound, so the body has to check the voice itself. The body must
    // not add voices either, as that would upset the loop.
    if (handle >= VOICE_ID_BASE) {
        if (SoundVoice* v = Audio_FindVoice(handle)) body(v);
        return;
    }
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == handle) body(v.get());
}

void VoicePause(SoundVoice* v) {
    if (!v || !IsActive(v) || !VoiceSound(v)) return;
    if (VoiceSound(v)->PlaysThroughStreams()) {
        Audio_OggAudio().Pause(v->sourceIndex);
        return;
    }
    // Only a playing source is paused, so pausing twice changes nothing.
    if (SourceState(v) != AL_PLAYING) return;
    vvalSourcePause(Audio_VoiceSource(v));
    if (int32_t code = Audio_GetALError(); code != AL_NO_ERROR)
        std::printf("Error pausing sound %d error code %d\n", int32_t(v->soundId), code);
}

void VoiceResume(SoundVoice* v) {
    if (!v || !IsActive(v) || !VoiceSound(v)) return;
    if (VoiceSound(v)->PlaysThroughStreams()) {
        Audio_OggAudio().Resume(v->sourceIndex, v);
        return;
    }
    // Playing a source that is not paused would start it from the beginning, so every other state
    // is left alone.
    if (SourceState(v) != AL_PAUSED) return;
    vvalSetListenerMask(v->listenerMask);
    vvalSourcePlay(Audio_VoiceSource(v));
    if (int32_t code = Audio_GetALError(); code != AL_NO_ERROR)
        std::printf("Error resuming sound %d error code %d\n", int32_t(v->soundId), code);
}

void ApplyGain(SoundVoice* v) {
    // Stopping voices are skipped.
    if (IsActive(v) && v->stopCountdown == 0 && v->sourceIndex >= 0)
        vvalSourcef(Audio_VoiceSource(v), AL_GAIN, Audio_VoiceComposedGain(v));
}

} // namespace

uint32_t Audio_VoiceSource(const SoundVoice* v) {
    return Audio_PoolSource(v->sourceIndex);
}

uint32_t Audio_PoolSource(int32_t index) {
    auto& pool = Audio_Tables().pool;
    // A voice without a source has index -1 and gets 0, which OpenAL does not use as a source
    // name.
    return index >= 0 && size_t(index) < pool.size() ? pool[size_t(index)] : 0;
}

int32_t Audio_PoolSize() {
    return int32_t(Audio_Tables().pool.size());
}

float Audio_VoiceStartOffset(const SoundVoice* v) {
    // Exactly -1 means that the voice has no offset of its own. With a default start of 2.5
    // seconds, -1 gives 2.5, while 0 starts at the very beginning.
    if (v->startOffset != -1.0f) return v->startOffset;
    SoundAsset* sound = VoiceSound(v);
    return sound ? sound->defaultStartPosition : 0.0f;
}

SoundVoice* Audio_FindVoice(int32_t voiceId) {
    // The comparison is made in 64 bits, so a negative handle cannot match a large unsigned id.
    for (auto& v : Audio_Tables().voices)
        if (IsActive(v.get()) && v->stopCountdown == 0 && int64_t(v->voiceId) == voiceId)
            return v.get();
    return nullptr;
}

float Audio_VoiceComposedGain(const SoundVoice* v) {
    // The gains of voice, sound, emitter and group are multiplied, and a missing one counts as 1.
    // A voice at 0.5, a sound at 0.8 and a group at 0.5 give 0.2 without an emitter. If the sound
    // is gone, its group drops out too.
    float gain = v->gain.current;
    SoundAsset* sound = VoiceSound(v);
    if (sound) gain *= sound->gain.current;
    if (v->emitter) gain *= v->emitter->gain;
    if (AudioGroup* group = sound ? Audio_FindGroup(sound->groupId) : nullptr)
        gain *= group->gain.current;
    return gain;
}

float Audio_VoiceComposedPitch(const SoundVoice* v) {
    SoundAsset* sound = VoiceSound(v);
    // Pitch is a product as well, but groups have no part in it: a sound at 2 with a voice at 0.5
    // plays at 1.
    return (sound ? sound->pitch : 1.0f) * v->pitch * (v->emitter ? v->emitter->pitch : 1.0f);
}

// Slots are tried from the cheapest to the most costly: the queue's own slot, an idle or finished
// one, a new one while the pool has spare sources, and last a voice of lower priority, which is
// cut off. Null means that nothing could give way or that the sound does not exist.
SoundVoice* Audio_AllocVoice(int32_t soundId, float priority) {
    SoundAsset* sound = Audio_GetSound(soundId);
    if (!sound) return nullptr;
    bool streams = sound->PlaysThroughStreams();
    SoundTables& t = Audio_Tables();
    if (sound->isQueue) {
        for (auto& v : t.voices) {
            // A play queue returns to the slot it used before, found by the sound id that
            // Audio_VoiceRelease leaves in place. If that voice is still playing or paused, the
            // request is refused rather than given a second slot.
            if (int32_t(v->soundId) != soundId || v->stopCountdown != 0) continue;
            SoundAsset* own = VoiceSound(v.get());
            if (!IsActive(v.get()) || !own) return v.get();
            int32_t state = SourceState(v.get());
            if (!own->PlaysThroughStreams() && state != AL_PLAYING && state != AL_PAUSED)
                return v.get();
            std::printf("Warning: Can only play one instance of each audio queue.\n");
            return nullptr;
        }
    }
    for (auto& v : t.voices) {
        if (Audio_IsQueueHandle(int32_t(v->soundId))) {
            int32_t queued = -1;
            vvalGetSourcei(Audio_VoiceSource(v.get()), AL_BUFFERS_QUEUED, &queued);
            // A source that still holds a queue's buffers is passed over even when its voice is
            // idle.
            if (queued > 0) continue;
        }
        if (!IsActive(v.get()) && v->stopCountdown == 0) return v.get();
        // The source state is not used to decide whether an active stream voice has ended.
        if (v->streamVoice) continue;
        int32_t state = SourceState(v.get());
        // The playback may have ended since the last Audio_Update, so the voice is released here
        // without waiting for its record.
        if (state == AL_STOPPED || state == AL_INITIAL) {
            Audio_VoiceRelease(v.get());
            return v.get();
        }
    }
    if (t.voices.size() < t.pool.size()) {
        auto voice = std::make_unique<SoundVoice>();
        voice->listenerMask = CurrentListenerMask;
        // The index is read before the voice is added, which keeps voice i on source i. Voices are
        // held by pointer, so growing the vector does not move those already handed out.
        voice->sourceIndex = int32_t(t.voices.size());
        t.voices.push_back(std::move(voice));
        return t.voices.back().get();
    }
    if (t.voices.empty()) return nullptr;
    SoundVoice* choice = nullptr;
    // The threshold drops with each candidate, so the lowest priority wins. A request of 5 against
    // voices of 3, 1 and 4 picks the 1.
    float threshold = priority;
    for (auto& v : t.voices) {
        if (!IsActive(v.get())) {
            choice = v.get();
            break;
        }
        // Equal priority is not enough to take a voice, and a stream voice gives way only to
        // another streamed sound.
        if (threshold > v->priority && (!v->streamVoice || streams)) {
            choice = v.get();
            threshold = v->priority;
        }
    }
    if (!choice) return nullptr;
    // The slot is reused at once, so there is no time for a soft stop.
    Audio_VoiceStop(choice, true);
    return choice;
}

int32_t VVAL_SoundPlay(const VoicePlayParams& p) {
    SoundAsset* sound = Audio_GetSound(p.soundId);
    if (!sound) {
        std::printf("Error: No sound found for asset index %d\n", p.soundId);
        return -1;
    }
    if (!VVAL_GroupIsLoaded(sound->groupId)) {
        std::printf("Error: Audio group for %s (%d) is not loaded\n", sound->name.c_str(),
                    sound->groupId);
        return -1;
    }
    AudioEmitter* emitter = Audio_GetEmitter(p.emitterIndex);
    if (p.kind == 2 && !emitter) {
        std::printf("Error: No emitter found for index %d\n", p.emitterIndex);
        return -1;
    }
    // A slot is taken only after every check has passed, because this step may cut off another
    // voice.
    SoundVoice* v = Audio_AllocVoice(p.soundId, p.priority);
    if (!v) return -1;
    Audio_CheckALError("Before playing sound");
    Audio_VoiceInit(v, sound, p, emitter);
    uint32_t src = Audio_VoiceSource(v);
    if (sound->isQueue) {
        vvalSetListenerMask(v->listenerMask);
        vvalSourcePlay(src);
    } else if (sound->PlaysThroughStreams() ? Audio_OggAudio().Play(sound, v) == -1
                                            : sound->alBuffer <= 0) {
        // The start failed, so the voice leaves its emitter again, and the return comes before
        // active is set.
        if (v->emitter) v->emitter->RemoveVoice(v);
        return -1;
    } else if (!sound->PlaysThroughStreams()) {
        vvalSetBufferName(uint32_t(sound->alBuffer), sound->name.c_str());
        vvalSourcePlay(src);
    }
    v->stopped = 0;
    v->streamVoice = sound->PlaysThroughStreams();
    // The flag is set last, so Audio_FindVoice does not return the new id before the source has
    // been started.
    v->active.store(1);
    Audio_CheckALError("After playing sound");
    StoppedSourceQueue* queue = Audio_StoppedSources();
    // Play queues are not registered, and Audio_VoiceStop likewise reports nothing for them.
    if (queue && !sound->isQueue)
        Audio_StoppedSourceQueueRegister(queue, int32_t(src), int32_t(v->voiceId), p.soundId);
    return int32_t(v->voiceId);
}

void Audio_VoiceInit(SoundVoice* v, SoundAsset* sound, const VoicePlayParams& p,
                     AudioEmitter* emitter) {
    v->stopCountdown = 0;
    // Each play takes a new id, so an id kept from an earlier play of this slot no longer finds
    // it.
    v->voiceId = Audio_Tables().nextVoiceId++;
    v->soundId = uint32_t(p.soundId);
    v->priority = p.priority;
    // The loop request is dropped for play queues.
    v->loop = p.loop && !sound->isQueue;
    v->gain.Set(p.gain, 0);
    v->startOffset = p.offset;
    v->pitch = p.pitch;
    v->listenerMask = p.listenerMask;
    v->emitter = emitter;
    // The loop points are copied from the sound, so each voice carries its own.
    v->loopStart = sound->loopStart;
    v->loopEnd = sound->loopEnd;
    // Kind 2 needs an emitter; VVAL_SoundPlay has already turned away a request without one.
    if (p.kind == 2) emitter->AddVoice(v);
    // This has to come last, since it reads the fields set above.
    SetupSource(v, sound, p);
}

void Audio_VoiceStop(SoundVoice* v, bool hard) {
    // A queue voice is handled even when it is idle, since its source may still hold buffers.
    bool queueVoice = v && Audio_IsQueueHandle(int32_t(v->soundId));
    if (!v || (!IsActive(v) && !queueVoice)) return;
    StoppedSourceQueue* queue = Audio_StoppedSources();
    if (queueVoice) queue = nullptr;
    uint32_t src = Audio_VoiceSource(v);
    if (!hard) {
        // A second soft stop does not restart the countdown.
        if (v->stopCountdown != 0) return;
        v->stopCountdown = 1;
        v->gain.Set(0.0f, 0);
        // The very low priority makes a stopping voice the first to give way when Audio_AllocVoice
        // needs a slot.
        v->priority = kSoftStopPriority;
        vvalSourcef(src, AL_GAIN, Audio_VoiceComposedGain(v));
        if (queue) Audio_StoppedSourceQueueMarkStopped(queue, int32_t(src));
        return;
    }
    // A voice in its countdown was marked when the soft stop began, so the final hard stop must
    // not mark it again.
    if (v->stopCountdown <= 0 && queue) Audio_StoppedSourceQueueMarkStopped(queue, int32_t(src));
    v->stopped = 1;
    if (!VoiceSound(v)) return;
    if (VoiceSound(v)->PlaysThroughStreams()) {
        // The stream code is told to stop, and the voice is not released here.
        Audio_OggAudio().Stop(v->sourceIndex);
        return;
    }
    vvalSourceStop(src);
    if (int32_t code = Audio_GetALError(); code != AL_NO_ERROR)
        std::printf("Error stopping sound %d error code %d\n", int32_t(v->soundId), code);
    Audio_VoiceRelease(v);
}

void Audio_VoiceRelease(SoundVoice* v) {
    v->active.store(0);
    v->stopCountdown = 0;
    v->stopped = 0;
    if (v->emitter) v->emitter->RemoveVoice(v);
    // Queue buffers are recycled while the source still has them; setting the buffer to 0
    // afterwards empties the source. The sound id stays, so a play queue can find its slot again.
    Audio_QueueRecycleBuffers(v, int32_t(v->soundId), true);
    vvalSourcei(Audio_VoiceSource(v), AL_BUFFER, 0);
}

void VVAL_SoundStop(int32_t handle) {
    if (handle >= VOICE_ID_BASE) {
        // A voice id that finds nothing gives null, which Audio_VoiceStop accepts.
        Audio_VoiceStop(Audio_FindVoice(handle), false);
        return;
    }
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == handle && !v->stopped) Audio_VoiceStop(v.get(), false);
}

void VVAL_SoundStopAll(bool hard) {
    // A hard stop also ends voices that are still counting down from a soft one.
    for (auto& v : Audio_Tables().voices)
        Audio_VoiceStop(v.get(), hard);
}

void VVAL_SoundPause(int32_t handle) {
    ForHandle(handle, VoicePause);
}

void VVAL_SoundResume(int32_t handle) {
    ForHandle(handle, VoiceResume);
}

void VVAL_SoundPauseAll() {
    for (auto& v : Audio_Tables().voices)
        if (IsActive(v.get())) VoicePause(v.get());
}

void VVAL_SoundResumeAll() {
    // Nothing records who paused a voice, so those paused one at a time resume here too.
    for (auto& v : Audio_Tables().voices)
        if (IsActive(v.get())) VoiceResume(v.get());
}

void VVAL_SoundSetGain(int32_t handle, float gain, int32_t milliseconds) {
    // Negative gains become 0, and so does NaN, because its comparison is false. There is no upper
    // limit.
    gain = gain > 0.0f ? gain : 0.0f;
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = Audio_FindVoice(handle);
        if (!v) return;
        v->gain.Set(gain, milliseconds);
        // A change without a fade goes to the source at once; a fade reaches it through the gain
        // that Audio_Update writes each frame.
        if (milliseconds == 0) ApplyGain(v);
        return;
    }
    SoundAsset* sound = Audio_GetSound(handle);
    if (!sound) return;
    sound->gain.Set(gain, milliseconds);
    if (milliseconds != 0) return;
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == handle) ApplyGain(v.get());
}

float VVAL_SoundGetGain(int32_t handle) {
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = Audio_FindVoice(handle);
        // During a fade this is the momentary value, without the gains of sound, emitter or group.
        return v ? v->gain.current : 0.0f;
    }
    SoundAsset* sound = Audio_GetSound(handle);
    return sound ? sound->gain.current : 0.0f;
}

void VVAL_SoundSetPitch(int32_t handle, float pitch) {
    // The range is about 1/256 to 256, so pitch stays above zero.
    pitch = std::clamp(pitch, 0.0039f, 256.0f);
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = Audio_FindVoice(handle);
        if (!v) return;
        v->pitch = pitch;
        if (v->sourceIndex >= 0)
            vvalSourcef(Audio_VoiceSource(v), AL_PITCH, Audio_VoiceComposedPitch(v));
        return;
    }
    SoundAsset* sound = Audio_GetSound(handle);
    if (!sound) return;
    // The new pitch is sent to the live voices below because Audio_Update refreshes only gains.
    sound->pitch = pitch;
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == handle && IsActive(v.get()) && v->stopCountdown == 0)
            vvalSourcef(Audio_VoiceSource(v.get()), AL_PITCH, Audio_VoiceComposedPitch(v.get()));
}

float VVAL_SoundGetPitch(int32_t handle) {
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = Audio_FindVoice(handle);
        return v ? v->pitch : 1.0f;
    }
    SoundAsset* sound = Audio_GetSound(handle);
    return sound ? sound->pitch : 1.0f;
}

void VVAL_SoundSetTrackPosition(int32_t handle, float seconds) {
    seconds = seconds > 0.0f ? seconds : 0.0f;
    if (Audio_IsQueueHandle(handle)) {
        std::printf("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (handle < 0) return;
    if (handle < VOICE_ID_BASE) {
        SoundAsset* sound = Audio_GetSound(handle);
        // For a sound handle only the default start changes, and voices already playing do not
        // jump. The position must lie before the end: a 3 second sound takes 2.9 but not 3. A
        // sound with length -1 takes none.
        if (sound && sound->length > seconds) sound->defaultStartPosition = seconds;
        return;
    }
    SoundVoice* v = Audio_FindVoice(handle);
    if (v && v->streamVoice) {
        Audio_OggAudio().Seek(v->sourceIndex, seconds);
        return;
    }
    // This check also covers a voice that was not found.
    if (!IsAudible(v)) return;
    vvalSourcef(Audio_VoiceSource(v), AL_SEC_OFFSET, seconds);
    Audio_CheckALError("Set track position failed");
}

float VVAL_SoundGetTrackPosition(int32_t handle) {
    if (handle < 0) return 0.0f;
    SoundVoice* v = nullptr;
    if (Audio_IsQueueHandle(handle)) {
        v = QueuePlayingVoice(handle);
    } else if (handle < VOICE_ID_BASE) {
        SoundAsset* sound = Audio_GetSound(handle);
        // A sound handle gives the default start position, not the position of one of its voices.
        return sound ? sound->defaultStartPosition : 0.0f;
    } else {
        v = Audio_FindVoice(handle);
    }
    if (!v || !VoiceSound(v)) return 0.0f;
    // A stream's source holds only the buffers queued on it, so its offset is not the place in the
    // whole sound; the stream code supplies that.
    if (VoiceSound(v)->PlaysThroughStreams())
        return v->stopped ? 0.0f : Audio_OggAudio().Position(v);
    float seconds = 0.0f;
    vvalGetSourcef(Audio_VoiceSource(v), AL_SEC_OFFSET, &seconds);
    return seconds;
}

void VVAL_SoundSetLoop(int32_t handle, bool loop) {
    // Sound handles are ignored, since looping is set per voice.
    if (handle < VOICE_ID_BASE) return;
    SoundVoice* v = Audio_FindVoice(handle);
    if (!v || !VoiceSound(v) || v->sourceIndex < 0) return;
    // The flag is stored on the voice because VVAL_SoundGetLoop reads it back from there.
    v->loop = loop;
    if (v->streamVoice)
        Audio_OggAudio().SetLooping(v->sourceIndex, loop);
    else
        vvalSourcei(Audio_VoiceSource(v), AL_LOOPING, loop ? 1 : 0);
}

bool VVAL_SoundGetLoop(int32_t handle) {
    if (handle < VOICE_ID_BASE) return false;
    SoundVoice* v = Audio_FindVoice(handle);
    return v && v->sourceIndex >= 0 && v->loop;
}

bool VVAL_SoundIsPlaying(int32_t handle) {
    if (handle >= VOICE_ID_BASE) return IsAudible(Audio_FindVoice(handle));
    // One live voice of the sound is enough. Voices in a soft stop do not count, and paused ones
    // do.
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == handle && v->stopCountdown == 0 && IsAudible(v.get()))
            return true;
    return false;
}

bool VVAL_SoundIsPaused(int32_t handle) {
    auto paused = [](const SoundVoice* v) {
        if (!IsActive(v)) return false;
        // The stream code keeps its own channel state, so a stream voice is paused if either the
        // source or the channel says so.
        return SourceState(v) == AL_PAUSED ||
               (v->streamVoice && Audio_OggAudio().ChannelState(v->sourceIndex) == 2);
    };
    if (handle >= VOICE_ID_BASE) {
        SoundVoice* v = Audio_FindVoice(handle);
        return v && paused(v);
    }
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == handle && paused(v.get())) return true;
    return false;
}

bool VVAL_SoundExists(int32_t handle) {
    // A voice exists only while it is audible, but a sound exists for as long as its handle
    // resolves, whether or not it plays.
    if (handle >= VOICE_ID_BASE) return IsAudible(Audio_FindVoice(handle));
    return Audio_GetSound(handle) != nullptr;
}

int32_t VVAL_VoiceGetSound(int32_t handle) {
    // Voice ids start above VOICE_ID_BASE, so a sound handle matches no voice and gives -1.
    SoundVoice* v = Audio_FindVoice(handle);
    return v ? int32_t(v->soundId) : -1;
}
