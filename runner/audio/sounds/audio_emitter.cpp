// The emitter table and the operations on emitters; voices on an emitter take its falloff, gain,
// pitch and mask at once and its position and velocity at each frame update.
#include "runner/audio/sounds/audio_emitter.h"

#include "runner/audio/effects/audio_bus_entry.h"
#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/sound_manager.h"

#include <algorithm>
#include <cstdio>
#include <memory>

// Keeps a table of emitters addressed by index and passes their settings to the voices attached to
// them. Falloff, gain, pitch and mask setters store the value and then push it to the live voices,
// while position and velocity are just stored until Audio_EmittersFollow sends them. Freed
// emitters keep their slot and are reused by the next create. The mask here is the one a new
// emitter starts with.
uint32_t CurrentListenerMask = 1;

namespace {

// The table holds pointers, so an emitter keeps its address when the table grows; voices rely on
// that for their own emitter pointer.
std::vector<std::unique_ptr<AudioEmitter>>& Emitters() {
    static std::vector<std::unique_ptr<AudioEmitter>> emitters;
    return emitters;
}

// A voice that still plays on the emitter: active, not stopping, with a source.
bool IsLive(const SoundVoice* v) {
    return v && v->active.load() && v->stopCountdown == 0 && v->sourceIndex >= 0;
}

// Null slots and voices that are stopping are passed over, so the body may use the voice and its
// source directly.
template <typename Body> void ForLiveVoices(AudioEmitter* e, Body body) {
    for (SoundVoice* v : e->voices)
        if (IsLive(v)) body(v, Audio_VoiceSource(v));
}

// Serves new and reused emitters alike; clearing the voices drops pointers left from the slot's
// former use.
void Reset(AudioEmitter* e) {
    std::fill(e->position, e->position + 3, 0.0f);
    std::fill(e->velocity, e->velocity + 3, 0.0f);
    e->falloffReference = 100.0f;
    e->falloffMaximum = 100000.0f;
    e->falloffFactor = 1.0f;
    e->gain = 1.0f;
    e->pitch = 1.0f;
    e->listenerMask = CurrentListenerMask;
    e->voices.clear();
}

void RouteToMain(AudioEmitter* e) {
    // Without a bus manager the emitter's bus is left as it was.
    if (AudioBusManager* buses = Audio_BusManager()) buses->AttachEmitterToMain(e);
}

// Sets one of the emitter's vectors; 1 for an index without an emitter.
int32_t SetVector(int32_t index, float (AudioEmitter::*vector)[3], double x, double y, double z) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    // The member pointer picks position or velocity, so one function serves both.
    float* v = e->*vector;
    v[0] = float(x);
    v[1] = float(y);
    v[2] = float(z);
    return 0;
}

// Reads one of the emitter's vectors; 1 for an index without an emitter.
int32_t GetVector(int32_t index, float (AudioEmitter::*vector)[3], float* x, float* y, float* z) {
    const AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    const float* v = e->*vector;
    *x = v[0];
    *y = v[1];
    *z = v[2];
    return 0;
}

} // namespace

// Takes over the first slot that is null or whose voice is no longer active, and grows the list
// only when there is none.
void AudioEmitter::AddVoice(SoundVoice* voice) {
    voice->emitter = this;
    for (SoundVoice*& slot : voices)
        if (!slot || !slot->active.load()) {
            slot = voice;
            return;
        }
    voices.push_back(voice);
}

void AudioEmitter::RemoveVoice(SoundVoice* voice) {
    for (SoundVoice*& slot : voices)
        if (slot == voice) slot = nullptr;
    voice->emitter = nullptr;
}

// Also moves voices that are stopping, as long as they have a source, unlike the setters that use
// ForLiveVoices.
void AudioEmitter::SetBus(MixBus* target) {
    bus = target;
    for (SoundVoice* v : voices)
        if (v && v->sourceIndex >= 0) vvalSetSourceBus(Audio_VoiceSource(v), target);
}

AudioEmitter* Audio_GetEmitter(int32_t index) {
    // Index -1 is turned away quietly, any other index outside the table prints a warning, and a
    // freed emitter gives null without one.
    if (index == -1) return nullptr;
    auto& emitters = Emitters();
    if (index < 0 || size_t(index) >= emitters.size()) {
        std::printf("Warning: Invalid audio emitter index (%d)\n", index);
        return nullptr;
    }
    AudioEmitter* e = emitters[size_t(index)].get();
    return e->active ? e : nullptr;
}

// Returns freed emitters too and prints nothing, so the caller must look at active itself.
AudioEmitter* Audio_EmitterAt(int32_t index) {
    auto& emitters = Emitters();
    return index >= 0 && size_t(index) < emitters.size() ? emitters[size_t(index)].get() : nullptr;
}

int32_t VVAL_EmitterCounts(int32_t* highest, int32_t* slots) {
    auto& emitters = Emitters();
    *highest = -1;
    int32_t active = 0;
    for (size_t i = 0; i < emitters.size(); ++i) {
        // Freed emitters count towards the highest index but not the active total: three slots
        // with the middle one freed give highest 2, slots 3 and active 2.
        if (emitters[i]) *highest = int32_t(i);
        if (emitters[i] && emitters[i]->active) ++active;
    }
    *slots = int32_t(emitters.size());
    return active;
}

// Must run regularly for moving emitters to be heard moving, since the position and velocity
// setters do not touch the sources.
void Audio_EmittersFollow() {
    for (auto& e : Emitters()) {
        if (!e->active) continue;
        for (SoundVoice* v : e->voices) {
            if (!v) continue;
            uint32_t src = Audio_VoiceSource(v);
            vvalSource3f(src, AL_POSITION, e->position[0], e->position[1], e->position[2]);
            vvalSource3f(src, AL_VELOCITY, e->velocity[0], e->velocity[1], e->velocity[2]);
            if (int32_t code = Audio_GetALError(); code != AL_NO_ERROR)
                std::printf("Error updating audio emitter %d\n", code);
        }
    }
}

void Audio_EmittersFree() {
    Emitters().clear();
}

int32_t VVAL_EmitterCreate() {
    auto& emitters = Emitters();
    // The lowest freed slot is reused first: with 0, 1 and 2 made and 1 freed, the next create
    // returns 1. An index kept after a free can therefore come to name another emitter.
    for (size_t i = 0; i < emitters.size(); ++i) {
        AudioEmitter* e = emitters[i].get();
        if (e->active) continue;
        Reset(e);
        RouteToMain(e);
        e->active = 1;
        return int32_t(i);
    }
    auto e = std::make_unique<AudioEmitter>();
    Reset(e.get());
    RouteToMain(e.get());
    e->active = 1;
    emitters.push_back(std::move(e));
    return int32_t(emitters.size() - 1);
}

// An index outside the table, other than -1, also prints the warning of Audio_GetEmitter.
bool VVAL_EmitterExists(int32_t index) {
    return Audio_GetEmitter(index) != nullptr;
}

// Stops the live voices, returns the emitter to the main bus and marks the slot free; the object
// itself stays in the table.
int32_t VVAL_EmitterFree(int32_t index) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    for (SoundVoice* v : e->voices)
        if (IsLive(v)) VVAL_SoundStop(int32_t(v->voiceId));
    RouteToMain(e);
    e->active = 0;
    return 0;
}

int32_t VVAL_EmitterSetPosition(int32_t index, double x, double y, double z) {
    return SetVector(index, &AudioEmitter::position, x, y, z);
}

int32_t VVAL_EmitterGetPosition(int32_t index, float* x, float* y, float* z) {
    return GetVector(index, &AudioEmitter::position, x, y, z);
}

int32_t VVAL_EmitterSetVelocity(int32_t index, double x, double y, double z) {
    return SetVector(index, &AudioEmitter::velocity, x, y, z);
}

int32_t VVAL_EmitterGetVelocity(int32_t index, float* x, float* y, float* z) {
    return GetVector(index, &AudioEmitter::velocity, x, y, z);
}

int32_t VVAL_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    e->falloffReference = float(reference);
    e->falloffMaximum = float(maximum);
    e->falloffFactor = float(factor);
    ForLiveVoices(e, [&](SoundVoice*, uint32_t src) {
        vvalSourcef(src, AL_REFERENCE_DISTANCE, e->falloffReference);
        vvalSourcef(src, AL_MAX_DISTANCE, e->falloffMaximum);
        vvalSourcef(src, AL_ROLLOFF_FACTOR, e->falloffFactor);
    });
    return 0;
}

int32_t VVAL_EmitterSetGain(int32_t index, double gain) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    // Negative gains become 0, so -0.5 is stored as 0.
    e->gain = float(std::max(gain, 0.0));
    ForLiveVoices(e, [](SoundVoice* v, uint32_t src) {
        // The source gets the voice's composed gain, not the emitter's value alone, which would
        // discard the other factors.
        vvalSourcef(src, AL_GAIN, Audio_VoiceComposedGain(v));
    });
    return 0;
}

int32_t VVAL_EmitterGetGain(int32_t index, float* gain) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    *gain = e->gain;
    return 0;
}

int32_t VVAL_EmitterSetPitch(int32_t index, double pitch) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    e->pitch = float(std::max(pitch, 0.0));
    ForLiveVoices(e, [](SoundVoice* v, uint32_t src) {
        vvalSourcef(src, AL_PITCH, Audio_VoiceComposedPitch(v));
    });
    return 0;
}

int32_t VVAL_EmitterGetPitch(int32_t index, float* pitch) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    *pitch = e->pitch;
    return 0;
}

int32_t VVAL_EmitterSetListenerMask(int32_t index, uint32_t mask) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    e->listenerMask = mask;
    ForLiveVoices(e, [&](SoundVoice* v, uint32_t src) {
        // The voice keeps its own copy of the mask, so both it and the source are updated.
        v->listenerMask = mask;
        vvalSetSourceListenerMask(src, mask);
    });
    return 0;
}

int32_t VVAL_EmitterGetListenerMask(int32_t index, uint32_t* mask) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    *mask = e->listenerMask;
    return 0;
}

int32_t VVAL_EmitterSetBus(int32_t index, int32_t busId) {
    AudioBusManager* buses = Audio_BusManager();
    MixBus* bus = buses ? buses->FindBus(busId) : nullptr;
    AudioEmitter* e = Audio_GetEmitter(index);
    // A missing manager leaves bus null as well, so this one test also guards the call through
    // buses below.
    if (!bus || !e) return 1;
    buses->AttachEmitter(e, bus);
    return 0;
}

int32_t VVAL_EmitterGetBus(int32_t index, int32_t* busId) {
    AudioEmitter* e = Audio_GetEmitter(index);
    if (!e) return 1;
    *busId = e->bus ? e->bus->GetId() : 0;
    return 0;
}
