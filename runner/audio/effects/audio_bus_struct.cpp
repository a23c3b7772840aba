// The bus structs: their table by engine-bus id, the main bus's struct, slots and members.
#include "runner/audio/effects/audio_bus_struct.h"

#include "runner/audio/effects/audio_bus_entry.h"
#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/effects/audio_effect_struct.h"
#include "runner/audio/front/audio_front_buses.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {

// Puts a script object in front of each engine bus. Script reads and writes of bypass, gain and
// effects arrive through the member table; the writes run through AudioBus_SetParam and
// AudioBus_SetEffect, which update both the struct and the engine bus so the two stay in step.
// Created buses are found by id through a locked table, while the main bus is held in its own
// pointer and is not entered there. Slots hold plain pointers, so Mark has to report them to the
// collector.
VVObjectBase* g_prototype = nullptr;
AudioBusStruct* g_mainBus = nullptr;

// Bus structs by engine-bus id; the collector's thread erases from it.
std::mutex g_tableLock;
std::unordered_map<int32_t, AudioBusStruct*> g_table;

constexpr const char* kIndexError = "Invalid index %d for array of size %d.";

AudioBusStruct* Bus(VVObjectBase* self) {
    return static_cast<AudioBusStruct*>(self);
}

// The element index a member was used with (a setter's follows its value); ARRAY_INDEX_NONE for
// the whole member.
int32_t IndexOf(int32_t argc, RValue** args, int32_t at) {
    return argc > 0 && args[at] ? int32_t(args[at]->v64) : ARRAY_INDEX_NONE;
}

RValue* GetBypass(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    BoolResult(result, Audio_BusGetParam(Bus(self), 0) != 0.0);
    return result;
}

RValue* SetBypass(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue** args) {
    AudioBus_SetParam(Bus(self), 0, RValue_ToBool(args[0]) ? 1.0 : 0.0);
    return result;
}

RValue* GetGain(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    RealResult(result, Audio_BusGetParam(Bus(self), 1));
    return result;
}

RValue* SetGain(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue** args) {
    AudioBus_SetParam(Bus(self), 1, RValue_ToReal(args[0]));
    return result;
}

// Overwrites the kind without freeing what the cell held, so the cell has to be empty on entry.
void SetSlotValue(RValue* cell, AudioEffectStruct* effect) {
    if (effect)
        RValue_SetObject(cell, effect);
    else
        cell->kind = VALUE_UNDEFINED;
}

RValue* GetEffects(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    const int32_t index = IndexOf(argc, args, 0);
    AudioBusStruct* bus = Bus(self);
    // Reading the whole member builds a new array of eight cells; storing into that array later
    // does not change the bus's slots.
    if (index == ARRAY_INDEX_NONE) {
        RValueArray* array = ArrayResult_Make(result, AUDIO_BUS_SLOTS);
        for (int32_t i = 0; i < AUDIO_BUS_SLOTS; ++i) {
            RValue v{};
            SetSlotValue(&v, bus->effects[i]);
            ArrayResult_Store(array, i, &v);
        }
        return result;
    }
    // Only the upper bound is an error here. A negative index goes on and reads as undefined.
    if (index > 7) {
        Error_Report(kIndexError, index, AUDIO_BUS_SLOTS);
        return result;
    }
    // The old content is released before the fields are overwritten, which SetSlotValue relies on.
    RValue_Free(result);
    result->v64 = 0;
    result->flags = 0;
    SetSlotValue(result, index < 0 ? nullptr : bus->effects[index]);
    return result;
}

RValue* SetEffects(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    const int32_t index = IndexOf(argc, args, 1);
    // A whole array is refused because a slot change must also reach the engine slot, which
    // AudioBus_SetEffect does for one slot at a time.
    if (index == ARRAY_INDEX_NONE) {
        Error_Report("Cannot overwrite Struct.AudioBus.effects - access elements by index.");
        return result;
    }
    if (index > 7) {
        Error_Report(kIndexError, index, AUDIO_BUS_SLOTS);
        return result;
    }
    const RValue* value = args[0];
    // The order matters: the kind must be known before pObj is read, and pObj must be non-null
    // before its own kind is read.
    const bool effect = value->Kind() == VALUE_OBJECT && value->pObj &&
                        value->pObj->kind == OBJECT_KIND_AUDIO_EFFECT;
    if (!effect && value->Kind() != VALUE_UNDEFINED) {
        Error_Report("Elements in AudioBus.effects must be either of type Struct.AudioEffect or "
                     "undefined.");
        return result;
    }
    // A negative index is dropped without an error, but only after the value's type was checked,
    // so a wrong type is still reported.
    if (index < 0) return result;
    AudioBus_SetEffect(Bus(self), index,
                       effect ? static_cast<AudioEffectStruct*>(value->pObj) : nullptr);
    return result;
}

const NativeClassMember kMembers[] = {
    {"bypass", GetBypass, SetBypass},
    {"gain", GetGain, SetGain},
    {"effects", GetEffects, SetEffects},
};

} // namespace

AudioBusStruct::AudioBusStruct(int32_t engineBusId)
    : VVObjectBase(0, VALUE_UNSET), busId(engineBusId) {
    // One default per table row, in row order, so that params[i] belongs to rows[i];
    // AudioBus_SetParam indexes both with the same number.
    const AudioParamTable& table = AudioBus_GetParamTable();
    for (int32_t i = 0; i < table.count; ++i)
        params.push_back(table.rows[i].defaultValue);
    RegisterWithCollector();
    kind = OBJECT_KIND_AUDIO_BUS;
    InitNativeClass(&g_prototype, "AudioBus", "AudioBusPrototype", kMembers,
                    int32_t(sizeof kMembers / sizeof kMembers[0]));
}

AudioBusStruct::~AudioBusStruct() {
    // Without this Audio_GetMainBus would go on handing out the deleted struct.
    if (g_mainBus == this) g_mainBus = nullptr;
    Audio_BusRelease(this);
}

bool AudioBusStruct::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    // The slots are not script variables, so an effect that only this bus refers to is kept alive
    // by being pushed here.
    for (AudioEffectStruct* effect : effects)
        if (effect) GC_MarkListPush(effect, false);
    return true;
}

void AudioBusStruct::Free(bool compact) {
    // Variables go first, while the object still exists; after the delete nothing may touch it.
    FreeVariables(compact, nullptr);
    delete this;
}

void AudioBusStruct::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

AudioBusStruct* AudioBus_Create() {
    // The engine bus is made first because its id becomes the struct's key in the table.
    auto* bus = new AudioBusStruct(VVAL_BusCreate());
    std::lock_guard<std::mutex> lock(g_tableLock);
    g_table[bus->busId] = bus;
    return bus;
}

void AudioBus_CreateMainStruct() {
    AudioBusManager* buses = Audio_BusManager();
    // Without a manager the struct takes id 0.
    g_mainBus = new AudioBusStruct(buses ? buses->MainBus()->GetId() : 0);
    ObjectContainer_Add(g_mainBus);
}

void AudioBus_ForgetMainStruct() {
    // Only the pointer is dropped; the struct itself is not deleted here.
    g_mainBus = nullptr;
}

AudioBusStruct* Audio_GetMainBus() {
    return g_mainBus;
}

AudioBusStruct* AudioBus_FindStructById(int32_t busId) {
    // The main struct is compared first since the table has no entry for it.
    if (g_mainBus && g_mainBus->busId == busId) return g_mainBus;
    std::lock_guard<std::mutex> lock(g_tableLock);
    auto it = g_table.find(busId);
    return it == g_table.end() ? nullptr : it->second;
}

void AudioBus_Unregister(int32_t busId) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    g_table.erase(busId);
}

int32_t AudioBus_GetId(const AudioBusStruct* bus) {
    return bus->busId;
}

std::vector<double>& AudioBus_GetParams(AudioBusStruct* bus) {
    return bus->params;
}

void AudioBus_SetParam(AudioBusStruct* bus, int32_t index, double x) {
    const AudioParamTable& table = AudioBus_GetParamTable();
    if (index < 0 || index >= table.count) return;
    // Limiting comes before rounding down: on an integer row, 2.7 within the limits is kept as 2.
    double v = AudioParamRow_Limit(table.rows[index], x);
    if (table.rows[index].integer) v = std::floor(v);
    bus->params[size_t(index)] = v;
    // The engine gets the gain rounded to single precision while params keeps the full double: 0.1
    // is stored as 0.1 but handed on as about 0.1000000015.
    Audio_BusSetParam(bus, index, index == 1 ? double(float(v)) : v);
}

AudioEffectStruct* AudioBus_GetEffect(const AudioBusStruct* bus, int32_t slot) {
    // As unsigned, -1 becomes 4294967295, so one comparison rejects negative slots too.
    return uint32_t(slot) > 7 ? nullptr : bus->effects[slot];
}

void AudioBus_SetEffect(AudioBusStruct* bus, int32_t slot, AudioEffectStruct* effect) {
    if (uint32_t(slot) > 7) return;
    // The old engine effect leaves the engine slot before its struct is told to drop it, and both
    // happen before the new one is built. Setting the same struct again therefore removes its
    // former engine effect and creates another.
    const int32_t taken = VVAL_BusTakeEffect(bus->busId, slot);
    if (taken != -1 && bus->effects[slot]) bus->effects[slot]->RemoveEngineEffect(taken);
    bus->effects[slot] = effect;
    if (!effect) return;
    // The collector must learn of the new reference from bus to effect, as the slot is a raw
    // pointer store.
    GC_WriteBarrier(bus, effect);
    VVAL_BusSetEffect(bus->busId, slot, effect->CreateEngineEffect());
}
