// Audio buses as scripts see them: a struct per engine bus with its bypass flag, its gain and
// eight effect slots. The main bus has a struct of its own that lives for the whole run.
#pragma once

#include "runner/audio/effects/audio_param_tables.h"
#include "runner/core/objects/object_base.h"

#include <cstdint>
#include <vector>

class AudioEffectStruct;

constexpr int32_t AUDIO_BUS_SLOTS = 8;

class AudioBusStruct final : public VVObjectBase {
  public:
    explicit AudioBusStruct(int32_t engineBusId);
    // Releases the engine bus (never the main one) and leaves the bus-struct table.
    ~AudioBusStruct() override;

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;

    int32_t busId;
    // bypass, gain.
    std::vector<double> params;
    AudioEffectStruct* effects[AUDIO_BUS_SLOTS] = {};
};

// A new engine bus and its struct, entered in the bus-struct table.
AudioBusStruct* AudioBus_Create();
// At audio start-up: the main bus's struct, kept alive by the global object container.
void AudioBus_CreateMainStruct();
// At audio shut-down: the main bus's struct is no longer the value of audio_bus_main.
void AudioBus_ForgetMainStruct();
// The main bus's struct; null while audio is not started.
AudioBusStruct* Audio_GetMainBus();
// The main bus's struct for its id, else the table's struct of that id, else null.
AudioBusStruct* AudioBus_FindStructById(int32_t busId);
void AudioBus_Unregister(int32_t busId);
int32_t AudioBus_GetId(const AudioBusStruct* bus);
std::vector<double>& AudioBus_GetParams(AudioBusStruct* bus);
// Index 0 bypass, 1 gain: limited by the bus table, stored, and handed to the engine bus.
void AudioBus_SetParam(AudioBusStruct* bus, int32_t index, double value);
// Null for a slot above 7 (taken as unsigned).
AudioEffectStruct* AudioBus_GetEffect(const AudioBusStruct* bus, int32_t slot);
// Replaces the slot's effect; a struct gets a freshly built engine effect in the engine slot.
void AudioBus_SetEffect(AudioBusStruct* bus, int32_t slot, AudioEffectStruct* effect);
