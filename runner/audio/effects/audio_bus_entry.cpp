// Thin entry points over the bus manager, the effect table, the emitter table and the layer.
#include "runner/audio/effects/audio_bus_entry.h"

#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/effects/audio_effects.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/sounds/audio_emitter.h"

#include <cmath>

namespace {

// Holds the bus manager's lock for one entry point: the collector's thread destroys the buses
// and effects of freed structs while the main thread looks them up.
class ManagerLock {
  public:
    // Keeps the manager it locked, so the destructor unlocks that same one; without a manager both
    // do nothing. Manager methods such as CreateBus lock again inside this lock, so the mutex has
    // to allow the same thread to lock it twice.
    ManagerLock() : m_manager(Audio_BusManager()) {
        if (m_manager) m_manager->Lock();
    }
    ~ManagerLock() {
        if (m_manager) m_manager->Unlock();
    }
    // A copy would unlock the mutex a second time.
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;

  private:
    AudioBusManager* m_manager;
};

// The manager owns the bus, so the pointer may be used only while the caller's ManagerLock is
// held.
MixBus* FindBus(int32_t busId) {
    AudioBusManager* buses = Audio_BusManager();
    return buses ? buses->FindBus(busId) : nullptr;
}

std::shared_ptr<AudioEffect> FindEffect(int32_t effectId) {
    AudioBusManager* buses = Audio_BusManager();
    return buses ? buses->FindEffect(effectId) : nullptr;
}

// Active emitters routed to the bus, in table order.
template <typename Body> void ForEmittersOf(const MixBus* bus, Body body) {
    int32_t highest = -1, slots = 0;
    VVAL_EmitterCounts(&highest, &slots);
    // Walks the emitter table and not the bus's own list, because VVAL_BusClearEmitters moves
    // emitters to another bus from inside the body, which changes that list.
    for (int32_t i = 0; i < slots; ++i) {
        AudioEmitter* e = Audio_EmitterAt(i);
        if (e && e->active && e->bus == bus) body(i, e);
    }
}

int32_t StateCode(uint32_t state) {
    switch (state) {
    case AL_PLAYING:
        return 1;
    case AL_PAUSED:
        return 2;
    case AL_STOPPED:
        return 3;
    default:
        return 0;
    }
}

} // namespace

int32_t VVAL_BusCreate() {
    ManagerLock lock;
    AudioBusManager* buses = Audio_BusManager();
    return buses ? buses->CreateBus() : -1;
}

void VVAL_BusDestroy(int32_t busId) {
    ManagerLock lock;
    MixBus* bus = FindBus(busId);
    // Id 0 is the first one the bus counter gives out and is refused here. DestroyBus also ignores
    // any bus that is not in its list, which the main bus never is.
    if (busId == 0 || !bus) return;
    Audio_BusManager()->DestroyBus(bus);
}

void VVAL_BusClearEmitters(int32_t busId) {
    ManagerLock lock;
    MixBus* bus = FindBus(busId);
    // Emitters of the main bus are already where this function would send them.
    if (!bus || bus == Audio_BusManager()->MainBus()) return;
    ForEmittersOf(bus,
                  [](int32_t, AudioEmitter* e) { Audio_BusManager()->AttachEmitterToMain(e); });
}

void VVAL_BusGetEmitters(int32_t busId, std::vector<int32_t>* out) {
    ManagerLock lock;
    MixBus* bus = FindBus(busId);
    if (!bus) return;
    ForEmittersOf(bus, [out](int32_t index, AudioEmitter*) { out->push_back(index); });
}

// Takes the size of the bus's own list without testing the active flag, so it can differ from the
// number of indices VVAL_BusGetEmitters returns.
int32_t VVAL_BusGetEmitterCount(int32_t busId) {
    ManagerLock lock;
    MixBus* bus = FindBus(busId);
    return bus ? int32_t(bus->Emitters().size()) : 0;
}

int32_t VVAL_BusGetParam(int32_t busId, int32_t param, double* out) {
    ManagerLock lock;
    MixBus* bus = FindBus(busId);
    if (!bus) return 1;
    // An unknown parameter leaves out untouched and still returns 0.
    if (param == 0) *out = bus->GetBypass() ? 1.0 : 0.0;
    if (param == 1) *out = bus->GetGain();
    return 0;
}

void VVAL_BusSetParam(int32_t busId, int32_t param, double value) {
    ManagerLock lock;
    MixBus* bus = FindBus(busId);
    if (!bus) return;
    if (param == 0) bus->SetBypass(value != 0.0);
    if (param == 1) bus->SetGain(value);
}

int32_t VVAL_BusSetEffect(int32_t busId, int32_t slot, int32_t effectId) {
    ManagerLock lock;
    MixBus* bus = FindBus(busId);
    if (!bus) return 1;
    std::shared_ptr<AudioEffect> effect = FindEffect(effectId);
    if (!effect) return 1;
    bus->SetSlotEffect(slot, std::move(effect));
    return 0;
}

int32_t VVAL_BusTakeEffect(int32_t busId, int32_t slot) {
    ManagerLock lock;
    MixBus* bus = FindBus(busId);
    if (!bus) return -1;
    // Taken before the slot is emptied, so this reference keeps the effect alive until its id has
    // been read. The effect stays in the manager's table and can be put into a slot again by that
    // id.
    std::shared_ptr<AudioEffect> effect = bus->GetSlotEffect(slot);
    bus->SetSlotEffect(slot, nullptr);
    return effect ? effect->GetId() : -1;
}

int32_t VVAL_EffectCreate(int32_t type, const double* params) {
    ManagerLock lock;
    AudioBusManager* buses = Audio_BusManager();
    return buses ? buses->CreateEffect(type, params) : -1;
}

void VVAL_EffectDestroy(int32_t effectId) {
    ManagerLock lock;
    // Drops only the table's reference: a bus slot that holds the effect keeps it alive and goes
    // on using it, but its id can no longer be found.
    if (AudioBusManager* buses = Audio_BusManager()) buses->RemoveEffect(effectId);
}

void VVAL_EffectSetParam(int32_t effectId, int32_t index, double value) {
    ManagerLock lock;
    if (std::shared_ptr<AudioEffect> effect = FindEffect(effectId)) effect->SetParam(index, value);
}

void VVAL_EffectSetBand(int32_t effectId, int32_t slot, int32_t bandId) {
    ManagerLock lock;
    // Null both for an unknown id and for an effect of another kind, and then nothing happens. An
    // unknown band id, in contrast, reaches SetBand as null.
    auto eq = std::dynamic_pointer_cast<EQEffect>(FindEffect(effectId));
    if (eq) eq->SetBand(slot, FindEffect(bandId));
}

int32_t VVAL_GetDeviceSampleRate() {
    return Audio_CurrentDeviceFormat().sampleRate;
}

int64_t Audio_GetDeviceFormat() {
    AudioDeviceFormat format = Audio_CurrentDeviceFormat();
    // Two channels at 48000 Hz give 2 * 2^32 + 48000 = 8589982592. The casts to unsigned keep a
    // sign bit in the rate from spreading into the channel half.
    return int64_t(uint64_t(uint32_t(format.channels)) << 32 | uint32_t(format.sampleRate));
}

// Amplitude decibels: 0 gives 1, 20 gives 10 and -20 gives 0.1.
double VVAL_DbToLin(double x) {
    return std::pow(10.0, x / 20.0);
}

// The inverse of VVAL_DbToLin; an input of 0 gives minus infinity and a negative one NaN.
double VVAL_LinToDb(double x) {
    return 20.0 * std::log10(x);
}

int32_t VVAL_GetSourceCount() {
    VVAL_Context* context = vvalcGetCurrentContext();
    if (!context) return 0;
    VVAL_ContextLock lock(context);
    int32_t count = 0;
    for (VVAL_Source* s = context->sourceHead; s; s = s->next)
        ++count;
    return count;
}

int32_t VVAL_GetSourceDebugInfo(std::vector<SourceDebugRow>* rows) {
    VVAL_Context* context = vvalcGetCurrentContext();
    if (!context) return 1;
    // Held for the whole walk, since the source list and the buffers' data are read directly. Rows
    // are appended, so whatever the vector already holds stays.
    VVAL_ContextLock lock(context);
    for (VVAL_Source* s = context->sourceHead; s; s = s->next) {
        SourceDebugRow row;
        row.sourceId = int32_t(s->id);
        VVAL_Buffer* b = s->currentBuffer;
        row.bufferId = b ? int32_t(b->id) : -1;
        row.bufferName = b && !b->name.empty() ? b->name : "none";
        row.buffersProcessed = int32_t(s->buffersProcessed);
        row.buffersQueued = int32_t(s->buffersQueued);
        // Scales a gain of 1.0 to 65535 and cuts off the fraction, so 0.5 becomes 32767.
        row.gain = int32_t(s->appliedGain * 65535.0f);
        row.position = int32_t(s->sampleOffset);
        // The share of the current buffer already played: offset 12000 of 48000 gives 0.25. The
        // length test avoids a division by zero.
        row.fraction = b && b->length > 0 ? float(s->sampleOffset) / float(b->length) : 0.0f;
        row.state = StateCode(s->state);
        rows->push_back(std::move(row));
    }
    return 0;
}
