// The bus manager: bus buffers, effect slots and the per-pass processing of the buses.
#include "runner/audio/effects/audio_bus_manager.h"

#include "runner/audio/effects/audio_effects.h"
#include "runner/audio/mixer/float4.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/audio_emitter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace {

// Counts up for the whole run, so the id of a destroyed bus is not given out again. The first bus
// made gets 0, and a manager makes its main bus in its constructor.
std::atomic<int32_t> g_nextBusId{0};
std::atomic<AudioBusManager*> g_busManager{nullptr};

// Works in place: each filled slot processes what the slots before it left, and the bus gain comes
// last.
void RunChain(MixBus& bus, int32_t channels, int32_t frames) {
    float* data = bus.buffer.Data();
    for (auto& slot : bus.slots)
        if (slot) slot->Process(data, channels, frames);
    bus.gain.Process(data, channels, frames);
}

void AddInto(float* target, const float* source, int64_t count) {
    int64_t i = 0;
    // Four samples at a time, with the rest done singly below: a count of 10 takes two rounds here
    // and two there.
    for (; i + 4 <= count; i += 4) {
        Store4(target + i, Load4(target + i) + Load4(source + i));
    }
    for (; i < count; ++i)
        target[i] += source[i];
}

} // namespace

AudioBuffer::~AudioBuffer() {
    if (m_data) VVAL_Free(m_data);
}

void AudioBuffer::Resize(int32_t channels, int32_t frames) {
    Shape(channels, frames);
    // Shape leaves old or uninitialised samples behind, so a buffer that is summed into has to be
    // cleared here.
    std::memset(m_data, 0, sizeof(float) * size_t(m_channels) * size_t(m_frames));
}

// Sets the dimensions without keeping or clearing the samples; values below 1 are raised to 1, so
// there is always memory behind m_data afterwards.
void AudioBuffer::Shape(int32_t channels, int32_t frames) {
    channels = std::max(channels, 1);
    frames = std::max(frames, 1);
    // Channels and frames are compared separately, not as a product. With room for 2 by 512, a
    // request for 1 by 1024 allocates anew although the total is equal, and the capacity is then 1
    // by 1024.
    if (channels > m_capacityChannels || frames > m_capacityFrames) {
        if (m_data) VVAL_Free(m_data);
        m_data = static_cast<float*>(VVAL_Alloc(sizeof(float) * size_t(channels) * size_t(frames)));
        m_capacityChannels = channels;
        m_capacityFrames = frames;
    }
    m_channels = channels;
    m_frames = frames;
}

float AudioBuffer::Get(int32_t channel, int32_t frame) const {
    // As unsigned numbers negative indices become very large, so one comparison covers both ends
    // of the range.
    if (uint32_t(channel) >= uint32_t(m_channels) || uint32_t(frame) >= uint32_t(m_frames))
        return 0.0f;
    // Samples are interleaved by frame: in stereo, channel 1 of frame 3 is at 1 + 3 * 2 = 7.
    return m_data[channel + int64_t(frame) * m_channels];
}

void AudioBuffer::Set(int32_t channel, int32_t frame, float value) {
    if (uint32_t(channel) >= uint32_t(m_channels) || uint32_t(frame) >= uint32_t(m_frames)) return;
    m_data[channel + int64_t(frame) * m_channels] = value;
}

MixBus::MixBus() : id(g_nextBusId.fetch_add(1)) {}

void MixBus::SetGain(double g) {
    gain.SetGain(g);
}

std::shared_ptr<AudioEffect> MixBus::GetSlotEffect(int32_t slot) const {
    if (uint32_t(slot) > 7) return {};
    return slots[slot];
}

void MixBus::SetSlotEffect(int32_t slot, std::shared_ptr<AudioEffect> effect) {
    if (uint32_t(slot) > 7) return;
    AudioBusManager* manager = Audio_BusManager();
    if (manager) manager->Lock();
    // The swap leaves the old effect in the parameter, so its reference is dropped only after the
    // Unlock below.
    std::swap(slots[slot], effect);
    if (manager) manager->Unlock();
}

AudioBusManager::AudioBusManager() {
    VVAL_MutexCreate(&m_mutex);
    m_main = std::make_unique<MixBus>();
}

AudioBusManager::~AudioBusManager() {
    m_main.reset();
    m_buses.clear();
    m_effects.clear();
    VVAL_MutexDestroy(&m_mutex);
}

void AudioBusManager::Lock() {
    VVAL_MutexLock(&m_mutex);
}

void AudioBusManager::Unlock() {
    VVAL_MutexUnlock(&m_mutex);
}

int32_t AudioBusManager::CreateBus() {
    Lock();
    m_buses.push_back(std::make_unique<MixBus>());
    int32_t id = m_buses.back()->id;
    Unlock();
    return id;
}

// Takes no lock itself, so the caller has to hold it for as long as it uses the pointer, which
// DestroyBus makes invalid.
MixBus* AudioBusManager::FindBus(int32_t id) {
    if (m_main->id == id) return m_main.get();
    for (auto& bus : m_buses)
        if (bus->id == id) return bus.get();
    return nullptr;
}

void AudioBusManager::DestroyBus(MixBus* bus) {
    auto it = std::find_if(m_buses.begin(), m_buses.end(),
                           [bus](const std::unique_ptr<MixBus>& b) { return b.get() == bus; });
    if (it == m_buses.end()) return;
    Lock();
    // A copy, because attaching an emitter elsewhere erases it from the bus's own list during the
    // loop. All emitters have to move before the bus is erased, or they would keep a pointer to
    // it.
    std::vector<AudioEmitter*> emitters = bus->emitters;
    for (AudioEmitter* emitter : emitters)
        AttachEmitterToMain(emitter);
    m_buses.erase(it);
    Unlock();
}

void AudioBusManager::AttachEmitter(AudioEmitter* emitter, MixBus* bus) {
    if (!emitter || emitter->bus == bus) return;
    Lock();
    // Leaves the old bus's list before joining the new one, so that an emitter is in one list at a
    // time and that list agrees with its bus pointer.
    if (MixBus* old = emitter->bus) {
        auto& list = old->emitters;
        auto it = std::find(list.begin(), list.end(), emitter);
        if (it != list.end()) list.erase(it);
    }
    auto& list = bus->emitters;
    if (std::find(list.begin(), list.end(), emitter) == list.end()) list.push_back(emitter);
    emitter->SetBus(bus);
    Unlock();
}

int32_t AudioBusManager::CreateEffect(int32_t type, const double* params) {
    std::shared_ptr<AudioEffect> effect =
        AudioEffect_Create(type, params, Audio_CurrentDeviceFormat());
    // A failed creation uses up no table entry and returns -1, which callers get in place of an
    // id.
    if (!effect) return -1;
    int32_t id = effect->GetId();
    m_effects[id] = std::move(effect);
    return id;
}

void AudioBusManager::RemoveEffect(int32_t id) {
    m_effects.erase(id);
}

std::shared_ptr<AudioEffect> AudioBusManager::FindEffect(int32_t id) const {
    auto it = m_effects.find(id);
    return it == m_effects.end() ? nullptr : it->second;
}

void AudioBusManager::NotifyDeviceChanged(AudioDeviceFormat format) {
    Lock();
    for (auto& [id, effect] : m_effects)
        effect->OnSampleRateChanged(format);
    Unlock();
}

void AudioBusManager::PrepareBuffers(int32_t sourceChannels, int32_t deviceChannels,
                                     int32_t frames) {
    // The resamplers write every scratch frame the mix then reads; the buses are summed into.
    m_scratch.Shape(sourceChannels, frames);
    // The main bus and the others get the same shape, which lets ProcessBuses add them sample by
    // sample.
    m_main->buffer.Resize(deviceChannels, frames);
    for (auto& bus : m_buses)
        bus->buffer.Resize(deviceChannels, frames);
}

// Expects PrepareBuffers to have run with the same channels and frames and the sources to have
// been mixed into the bus buffers since then. The main bus comes last because its chain works on
// the sum of the others.
void AudioBusManager::ProcessBuses(float* output, int32_t channels, int32_t frames) {
    int64_t count = int64_t(channels) * frames;
    for (auto& bus : m_buses) {
        if (!bus->bypass && !bus->emitters.empty()) RunChain(*bus, channels, frames);
        // Outside the test above, so a bypassed bus is still heard, only without its effects and
        // gain.
        AddInto(m_main->buffer.Data(), bus->buffer.Data(), count);
    }
    if (!m_main->bypass) RunChain(*m_main, channels, frames);
    // Adds to the output and does not overwrite it, so whatever is already there stays in the mix.
    AddInto(output, m_main->buffer.Data(), count);
}

AudioDeviceFormat Audio_CurrentDeviceFormat() {
    VVAL_Context* context = vvalcGetCurrentContext();
    ALCdevice_struct* device = context ? vvalcGetContextsDevice(context) : nullptr;
    if (!device) return {};
    return {device->frequency, device->outputChannels};
}

AudioBusManager* Audio_BusManager() {
    return g_busManager.load();
}

void Audio_SetBusManager(AudioBusManager* manager) {
    g_busManager.store(manager);
}
