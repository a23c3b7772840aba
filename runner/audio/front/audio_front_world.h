// The audio front end's emitters, listener and audio groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Declares what script built-ins may do with emitters, the listener and audio groups by plain
// index. The bus struct is only passed by pointer here, so a forward declaration is enough.
// Without audio the calls do nothing or return a fixed default.
class AudioBusStruct;

// Returns -1 without audio.
int32_t Audio_EmitterCreate();
// Here and in the emitter calls below, an unknown index raises a script error when audio is on.
void Audio_EmitterFree(int32_t index);
void Audio_EmitterPosition(int32_t index, double x, double y, double z);
void Audio_EmitterVelocity(int32_t index, double x, double y, double z);
void Audio_EmitterFalloff(int32_t index, double reference, double maximum, double factor);
void Audio_EmitterGain(int32_t index, double gain);
void Audio_EmitterPitch(int32_t index, double pitch);
void Audio_EmitterSetListenerMask(int32_t index, uint32_t mask);
// Writes x, y and z; the array must have room for three floats.
void Audio_EmitterGetPosition(int32_t index, float out[3]);
void Audio_EmitterGetVelocity(int32_t index, float out[3]);
float Audio_EmitterGetGain(int32_t index);
float Audio_EmitterGetPitch(int32_t index);
// Routes the emitter and its playing voices to the struct's engine bus.
void Audio_EmitterSetBus(int32_t index, AudioBusStruct* bus);
// The struct of the emitter's bus; null without audio.
AudioBusStruct* Audio_EmitterGetBus(int32_t index);

// The three setters ignore any listener other than 0.
void Audio_ListenerPosition(int32_t listener, double x, double y, double z);
void Audio_ListenerVelocity(int32_t listener, double x, double y, double z);
void Audio_ListenerOrientation(int32_t listener, double atX, double atY, double atZ, double upX,
                               double upY, double upZ);
// A new ds_map, or -1.
int32_t Audio_ListenerGetData(int32_t listener);
// A new ds_map with the keys name, mask and index, or -1.
int32_t Audio_ListenerInfo(int32_t listener);
int32_t Audio_ListenerCount();
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);

// False without audio, as is the loaded test below.
bool Audio_GroupUnload(int32_t group);
bool Audio_GroupIsLoaded(int32_t group);
double Audio_GroupLoadProgress(int32_t group);
std::string Audio_GroupName(int32_t group);
float Audio_GroupGetGain(int32_t group);
void Audio_GroupSetGain(int32_t group, float gain, int32_t milliseconds);
void Audio_GroupStopAll(int32_t group);
// An empty list without audio.
std::vector<int32_t> Audio_GroupGetAssets(int32_t group);
