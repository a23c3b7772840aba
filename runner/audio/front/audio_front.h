// The audio front end: the one door from the rest of the runner into the sound manager. Every
// operation does nothing and answers its fixed value when the process runs without audio.
#pragma once

#include "runner/audio/sounds/sound_manager.h"

#include <cstdint>
#include <string>
#include <vector>

// Start-up, frame, end.
void Audio_SetupHostHooks();
void Audio_PostSystemStatus();
void Audio_StopAll(bool immediate);
void Audio_Quit();
// Rebuilds the voice pool for the count; every playing voice ends.
void Audio_SetChannelCount(int32_t count);

// A play request with its defaults.
VoicePlayParams PlaySoundParams_Init();
// The new voice id, or -1.
int32_t Audio_PlaySound(const VoicePlayParams& params);
void Audio_StopSound(int32_t handle);
void Audio_PauseSound(int32_t handle);
void Audio_ResumeSound(int32_t handle);
void Audio_PauseAll();
void Audio_ResumeAll();
void Audio_SoundGain(int32_t handle, float gain, int32_t milliseconds);
void Audio_SoundPitch(int32_t handle, float pitch);
void Audio_SetTrackPosition(int32_t handle, float seconds);
void Audio_SoundLoop(int32_t handle, bool loop);
void Audio_SoundLoopStart(int32_t handle, double seconds);
void Audio_SoundLoopEnd(int32_t handle, double seconds);
double Audio_SoundGetLoopStart(int32_t handle);
double Audio_SoundGetLoopEnd(int32_t handle);
bool Audio_IsPlaying(int32_t handle);
bool Audio_IsPaused(int32_t handle);
float Audio_SoundGetGain(int32_t handle);
float Audio_SoundGetPitch(int32_t handle);
float Audio_SoundGetTrackPosition(int32_t handle);
bool Audio_SoundGetLoop(int32_t handle);
int32_t Audio_SoundGetAsset(int32_t voiceId);
bool Audio_SoundExists(int32_t handle);
int32_t Audio_FindSoundByName(const char* name);
std::string Audio_GetSoundName(int32_t handle);
// Every sound's handle: assets, then buffer sounds, play queues and streams.
std::vector<int32_t> Audio_GetSoundIds();
float Audio_SoundLength(int32_t handle);
// 1 streamed from its own file, 0 other, -1 none.
int32_t Audio_GetType(int32_t handle);
int32_t Audio_SoundGetGroup(int32_t handle);
bool Audio_IsAvailable();
int32_t Audio_GetSystem();
void Audio_SetMasterGain(int32_t listener, float gain);
float Audio_GetMasterGain(int32_t listener);
void Audio_SetFalloffModel(int32_t model);
bool Audio_EmitterExists(int32_t index);
// The emitter's mask; raises the emitter error for an emitter that does not exist.
uint32_t Audio_EmitterGetListenerMask(int32_t index);
void Audio_SoundSetListenerMask(int32_t handle, uint32_t mask);
uint32_t Audio_SoundGetListenerMask(int32_t handle);
// A stream of a file of the save or bundle area; a script error and -1 when neither has it.
int32_t Audio_CreateStream(const char* name);
// 1, or -1 for a handle that names no stream.
int32_t Audio_DestroyStream(int32_t handle);
double Audio_LinToDb(double x);
double Audio_DbToLin(double x);
