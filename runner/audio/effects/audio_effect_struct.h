// Audio effects as scripts see them: a struct of one of twelve classes that holds an effect
// type's parameter values. Putting it into a bus slot builds a fresh engine effect from them;
// every later parameter write reaches every engine effect built from the struct.
#pragma once

#include "runner/audio/effects/audio_param_tables.h"
#include "runner/core/objects/object_base.h"

#include <cstdint>
#include <vector>

class AudioEffectStruct : public VVObjectBase {
  public:
    explicit AudioEffectStruct(int32_t effectType);
    // Removes every engine effect built from the struct that is still listed.
    ~AudioEffectStruct() override;

    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;

    // Builds an engine effect from the params; its id.
    virtual int32_t CreateEngineEffect();
    // Limits, stores and forwards to the engine effects.
    void SetParam(int32_t index, double value);
    const AudioParamTable& GetParamTable() const { return AudioEffect_GetParamTable(type); }
    // Removes the engine effect when it was built from this struct; else nothing.
    void RemoveEngineEffect(int32_t engineId);
    std::vector<double>& Params() { return params; }

    int32_t type;
    std::vector<double> params;
    // Engine effects built from the struct and not yet removed, in creation order.
    std::vector<int32_t> engineIds;
};

constexpr int32_t EQ_BAND_COUNT = 8;

class EQEffectStruct final : public AudioEffectStruct {
  public:
    EQEffectStruct();

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // The EQ's engine effect, then one per band, each band set into the EQ's band slot.
    int32_t CreateEngineEffect() override;

    // locut, loshelf, eq1..eq4, hishelf, hicut.
    AudioEffectStruct* bands[EQ_BAND_COUNT] = {};
};

// A new effect struct of the type with its members taken from init (null: the defaults);
// null for a type outside 0..11.
AudioEffectStruct* AudioEffectStruct_Create(int32_t type, VVObjectBase* init);
AudioEffectStruct* AudioEffectStruct_New(int32_t type, VVObjectBase* init);
