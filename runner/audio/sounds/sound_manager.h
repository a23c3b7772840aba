// The sound manager: sound assets named by sound handles, and voices that play them on the
// audio layer's pool of sources, with priorities, fades, pitch and loops.
#pragma once

#include "runner/audio/sounds/gain_fader.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct AudioEmitter;
struct SoundAsset;
struct StoppedSourceQueue;

constexpr int32_t VOICE_ID_BASE = 400000;

struct SoundVoice {
    std::atomic<uint8_t> active{0};
    int32_t stopCountdown = 0;
    uint8_t streamVoice = 0;
    uint8_t stopped = 0;
    int32_t sourceIndex = -1;
    uint32_t voiceId = 0;
    uint32_t soundId = 0;
    float priority = 1.0f;
    uint8_t loop = 0;
    GainFader gain{1.0f};
    float startOffset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    AudioEmitter* emitter = nullptr;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

// A play request: kind 0 plain, 1 at a position, 2 on an emitter.
struct VoicePlayParams {
    int32_t kind = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffReference = 0.0f;
    float falloffMaximum = 1.0f;
    float falloffFactor = 1.0f;
    int32_t soundId = -1;
    int32_t emitterIndex = -1;
    float priority = 0.0f;
    bool loop = false;
    float gain = 1.0f;
    float offset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
};

// One sound entry of the data file.
struct SoundEntry {
    std::string name;
    std::string filePath;
    int32_t kind = 0;
    float gain = 1.0f;
    int32_t groupId = 0;
    int32_t indexInGroup = 0;
    float length = -1.0f;
};

// Start-up: device, context, buses, the source pool and the stopped-source queue.
void Audio_Init();
// Once per frame: device switch, ended voices, times, fades, soft stops and voice gains.
void Audio_Update();
void Audio_Shutdown();
// The source pool of n sources, and the stream threads over it.
void Audio_CreateALSources(int32_t n);
// Rebuilds the source pool for n voices (at least 4, rounded as the pool is split over the
// stream threads); every voice ends, reported as stopped.
void VVAL_SetChannelCount(int32_t n);
// The queue of ended playbacks; null before start-up.
StoppedSourceQueue* Audio_StoppedSources();

// Sounds.
int32_t Audio_SoundCreateFromEntry(const SoundEntry& entry);
// The sound of a handle, or null.
SoundAsset* Audio_GetSound(int32_t handle);
// Sets the encoded data of the asset at that place of its group.
void Audio_SetSoundData(int32_t groupId, int32_t indexInGroup, const uint8_t* data);
void Audio_SoundPrepareData(SoundAsset* sound);
void Audio_SoundReleaseBuffer(SoundAsset* sound);
int32_t VVAL_SoundFind(const char* name);
// The handle of every sound: assets, then buffer sounds, play queues and streams, each in slot
// order.
void VVAL_SoundListAll(std::vector<int32_t>* out);
float VVAL_SoundGetLength(int32_t handle);
// The layer's last error, printed with the label when there is one.
int32_t Audio_CheckALError(const char* label);

// Voices.
int32_t VVAL_SoundPlay(const VoicePlayParams& request);
void VVAL_SoundStop(int32_t handle);
void VVAL_SoundStopAll(bool hard);
void VVAL_SoundPause(int32_t handle);
void VVAL_SoundResume(int32_t handle);
void VVAL_SoundPauseAll();
void VVAL_SoundResumeAll();
void VVAL_SoundSetGain(int32_t handle, float gain, int32_t milliseconds);
float VVAL_SoundGetGain(int32_t handle);
void VVAL_SoundSetPitch(int32_t handle, float pitch);
float VVAL_SoundGetPitch(int32_t handle);
void VVAL_SoundSetTrackPosition(int32_t handle, float seconds);
float VVAL_SoundGetTrackPosition(int32_t handle);
void VVAL_SoundSetLoop(int32_t handle, bool loop);
// Loop points in seconds of a sound (and its live voices) or of one voice.
void VVAL_SoundSetLoopStart(int32_t handle, double seconds);
void VVAL_SoundSetLoopEnd(int32_t handle, double seconds);
double VVAL_SoundGetLoopStart(int32_t handle);
double VVAL_SoundGetLoopEnd(int32_t handle);
bool VVAL_SoundGetLoop(int32_t handle);
bool VVAL_SoundIsPlaying(int32_t handle);
bool VVAL_SoundIsPaused(int32_t handle);
bool VVAL_SoundExists(int32_t handle);
// A voice's listener mask; other handles are ignored (read as 1).
void VVAL_SoundSetListenerMask(int32_t handle, uint32_t mask);
uint32_t VVAL_SoundGetListenerMask(int32_t handle);
int32_t VVAL_VoiceGetSound(int32_t handle);

// The active voice of a voice id that is not stopping, or null.
SoundVoice* Audio_FindVoice(int32_t voiceId);
SoundVoice* Audio_AllocVoice(int32_t soundId, float priority);
// A new voice id, the request's settings and the source set up, without starting it.
void Audio_VoiceInit(SoundVoice* voice, SoundAsset* sound, const VoicePlayParams& request,
                     AudioEmitter* emitter);
void Audio_VoiceStop(SoundVoice* voice, bool hard);
void Audio_VoiceRelease(SoundVoice* voice);
float Audio_VoiceComposedGain(const SoundVoice* voice);
float Audio_VoiceComposedPitch(const SoundVoice* voice);
// The layer source id a voice plays on.
uint32_t Audio_VoiceSource(const SoundVoice* voice);
// The layer source id of a pool index; 0 for none.
uint32_t Audio_PoolSource(int32_t index);
int32_t Audio_PoolSize();
// Seconds: the voice's own start offset, else its sound's default start position.
float Audio_VoiceStartOffset(const SoundVoice* voice);
