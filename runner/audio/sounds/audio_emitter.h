// Emitters: script-owned points in space with their own falloff, gain, pitch, listener mask and
// bus, whose voices follow them every frame; the one listener; and the falloff model handed to
// every positioned voice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MixBus;
struct SoundVoice;

struct AudioEmitter {
    float position[3] = {};
    float velocity[3] = {};
    uint8_t active = 0;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    // A slot may be empty.
    std::vector<SoundVoice*> voices;
    MixBus* bus = nullptr;

    // The voice takes the first empty slot or one whose voice is not active, else a new one.
    void AddVoice(SoundVoice* voice);
    // Empties the voice's slot and clears the voice's emitter.
    void RemoveVoice(SoundVoice* voice);
    // Stores the bus and points the source of every voice of the list at it.
    void SetBus(MixBus* target);
    MixBus* GetBus() const { return bus; }
};

struct AudioListener {
    float position[3] = {};
    float velocity[3] = {};
    float at[3] = {0.0f, 0.0f, 1.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float masterGain = 1.0f;

    void SetPosition(float x, float y, float z);
    void SetOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    // Hands position, velocity and orientation to the layer.
    void Push();
};

struct ListenerInfo {
    std::string name;
    uint32_t mask = 0;
    int32_t index = 0;
};

// The mask new voices and new or reused emitters take.
extern uint32_t CurrentListenerMask;

// The active emitter of an index, or null; an index past the table is reported.
AudioEmitter* Audio_GetEmitter(int32_t index);
// The emitter in a slot of the table, active or not; null past the table.
AudioEmitter* Audio_EmitterAt(int32_t index);
// Moves the sources of every active emitter's voices to the emitter.
void Audio_EmittersFollow();
// Frees every emitter and empties the table.
void Audio_EmittersFree();

// Emitter operations: 0 on success, 1 when the index names no active emitter.
int32_t VVAL_EmitterCreate();
bool VVAL_EmitterExists(int32_t index);
int32_t VVAL_EmitterFree(int32_t index);
int32_t VVAL_EmitterSetPosition(int32_t index, double x, double y, double z);
int32_t VVAL_EmitterGetPosition(int32_t index, float* x, float* y, float* z);
int32_t VVAL_EmitterSetVelocity(int32_t index, double x, double y, double z);
int32_t VVAL_EmitterGetVelocity(int32_t index, float* x, float* y, float* z);
int32_t VVAL_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor);
int32_t VVAL_EmitterSetGain(int32_t index, double gain);
int32_t VVAL_EmitterGetGain(int32_t index, float* gain);
int32_t VVAL_EmitterSetPitch(int32_t index, double pitch);
int32_t VVAL_EmitterGetPitch(int32_t index, float* pitch);
int32_t VVAL_EmitterSetListenerMask(int32_t index, uint32_t mask);
int32_t VVAL_EmitterGetListenerMask(int32_t index, uint32_t* mask);
int32_t VVAL_EmitterSetBus(int32_t index, int32_t busId);
int32_t VVAL_EmitterGetBus(int32_t index, int32_t* busId);

// The listener; null before start-up.
AudioListener* Audio_Listener();
void Audio_ListenerCreate();
void Audio_ListenerFree();
int32_t VVAL_ListenerCount();
int32_t VVAL_ListenerGetInfo(int32_t index, ListenerInfo* out);
// Position, velocity, at and up.
int32_t VVAL_ListenerGetData(int32_t index, float out[12]);
float VVAL_ListenerGetGain(int32_t index);
void VVAL_ListenerSetGain(int32_t index, float gain);

// Stores the model; the layer's distance model follows for 0 to 8.
void VVAL_SetFalloffModel(int32_t model);
int32_t Audio_FalloffModel();
// The layer's distance model of the stored model, or -1 for an unknown one.
int32_t Audio_FalloffModelToAL(int32_t model);
