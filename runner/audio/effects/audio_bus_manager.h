// The engine buses between the mixer and the device: every source is summed into its bus,
// each bus runs its eight effect slots and its gain, and all buses sum into the main bus.
#pragma once

#include "runner/audio/effects/audio_effect.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct AudioEmitter;

// Interleaved float samples, allocated through the audio layer's allocator hooks.
class AudioBuffer {
  public:
    AudioBuffer() = default;
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Shapes the buffer (each figure at least 1), growing the block when needed, and clears it.
    virtual void Resize(int32_t channels, int32_t frames);
    // Shapes the buffer like Resize but leaves the samples as they are, for a buffer that is
    // written before it is read.
    void Shape(int32_t channels, int32_t frames);
    float Get(int32_t channel, int32_t frame) const;
    void Set(int32_t channel, int32_t frame, float value);
    float* Data() { return m_data; }
    int32_t Channels() const { return m_channels; }
    int32_t Frames() const { return m_frames; }

  protected:
    float* m_data = nullptr;
    int32_t m_capacityChannels = 0;
    int32_t m_capacityFrames = 0;
    int32_t m_channels = 0;
    int32_t m_frames = 0;
};

struct MixBus {
    MixBus();

    int32_t GetId() const { return id; }
    void SetBypass(bool b) { bypass = b; }
    bool GetBypass() const { return bypass; }
    // Limited to [0, largest double]; heard at once.
    void SetGain(double g);
    double GetGain() const { return gain.Target(); }
    // Empty for a slot above 7.
    std::shared_ptr<AudioEffect> GetSlotEffect(int32_t slot) const;
    // Under the manager's lock; a slot above 7 changes nothing.
    void SetSlotEffect(int32_t slot, std::shared_ptr<AudioEffect> effect);
    std::vector<AudioEmitter*>& Emitters() { return emitters; }
    AudioBuffer& Buffer() { return buffer; }

    int32_t id;
    bool bypass = false;
    GainEffect gain;
    std::shared_ptr<AudioEffect> slots[8];
    AudioBuffer buffer;
    std::vector<AudioEmitter*> emitters;
};

class AudioBusManager {
  public:
    AudioBusManager();
    ~AudioBusManager();
    AudioBusManager(const AudioBusManager&) = delete;
    AudioBusManager& operator=(const AudioBusManager&) = delete;

    void Lock();
    void Unlock();

    // A new bus with the next id.
    int32_t CreateBus();
    MixBus* FindBus(int32_t id);
    // Moves the bus's emitters to the main bus and destroys it; nothing for a bus not listed.
    void DestroyBus(MixBus* bus);
    MixBus* MainBus() { return m_main.get(); }
    // Routes the emitter to the bus: it leaves its old bus's list and joins the new one.
    void AttachEmitter(AudioEmitter* emitter, MixBus* bus);
    void AttachEmitterToMain(AudioEmitter* emitter) { AttachEmitter(emitter, m_main.get()); }
    AudioBuffer& ScratchBuffer() { return m_scratch; }

    // Builds an effect for the open device's format and keeps it in the table; its id.
    int32_t CreateEffect(int32_t type, const double* params);
    void RemoveEffect(int32_t id);
    std::shared_ptr<AudioEffect> FindEffect(int32_t id) const;
    // Hands the new device format to every effect of the table.
    void NotifyDeviceChanged(AudioDeviceFormat format);

    // Mixing thread, lock held: the scratch for the sources, every bus buffer for the device.
    void PrepareBuffers(int32_t sourceChannels, int32_t deviceChannels, int32_t frames);
    // Mixing thread, lock held: runs the chains and adds the mix into the output.
    void ProcessBuses(float* output, int32_t channels, int32_t frames);

  private:
    void* m_mutex = nullptr;
    std::unique_ptr<MixBus> m_main;
    std::vector<std::unique_ptr<MixBus>> m_buses;
    AudioBuffer m_scratch;
    std::unordered_map<int32_t, std::shared_ptr<AudioEffect>> m_effects;
};

// The sample rate and channels of the open output device; {0, 0} without one.
AudioDeviceFormat Audio_CurrentDeviceFormat();

// The run's one bus manager, or null before the sound manager makes it.
AudioBusManager* Audio_BusManager();
void Audio_SetBusManager(AudioBusManager* manager);
