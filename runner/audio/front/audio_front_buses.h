// The audio front end's buses and effects, the channel count and the audio debug switches.
#pragma once

#include <cstdint>
#include <vector>

class AudioBusStruct;
class AudioEffectStruct;
class VVObjectBase;

// Null without audio.
AudioBusStruct* Audio_BusCreate();
// From a bus struct being freed: its engine bus goes (never the main one), and its table entry.
void Audio_BusRelease(AudioBusStruct* bus);
// Parameter 0 bypass, 1 gain; 0 for a bus that no longer exists and without audio.
double Audio_BusGetParam(AudioBusStruct* bus, int32_t param);
void Audio_BusSetParam(AudioBusStruct* bus, int32_t param, double value);
// The emitters routed to the bus, in slot order.
std::vector<int32_t> Audio_BusGetEmitters(AudioBusStruct* bus);
// Sends every emitter of the bus back to the main bus; the main bus is left alone.
void Audio_BusClearEmitters(AudioBusStruct* bus);
// A new effect struct; null without audio or for an unknown type.
AudioEffectStruct* Audio_EffectCreate(int32_t type, VVObjectBase* init);

// Shows the overlay's audio window, or closes the overlay.
void Audio_SetDebug(bool on);
// -1 closes the overlay; any other index shows that sync group's report.
void Audio_SyncGroupDebug(int32_t index);
