// Sounds made at run time from script memory: buffer sounds over PCM samples, and play queues
// whose one voice plays a growing chain of buffer sounds, each reported once played.
#pragma once

#include <cstdint>
#include <vector>

struct SoundVoice;

struct QueueEventRecord {
    int32_t queueHandle = 0;
    // -1 when the finished buffer belonged to no buffer sound.
    int32_t bufferId = -1;
    uint8_t queueShutdown = 0;
};

constexpr int32_t BUFFER_SOUND_BASE = 100000;
constexpr int32_t QUEUE_BASE = 200000;
constexpr int32_t STREAM_BASE = 300000;

bool Audio_IsQueueHandle(int32_t handle);

// Sample type 1 is unsigned 8-bit, any other signed 16-bit; channel code 1 is stereo, any other
// mono. The samples stay the caller's. The handle, or -1.
int32_t Audio_CreateBufferSound(const void* data, int32_t bufferId, int32_t sampleType,
                                int32_t sampleRate, int32_t offset, int32_t length,
                                int32_t channelCode);
// Stops its voices and frees it; the script buffer id, or -1.
int32_t VVAL_BufferSoundFree(int32_t handle);

int32_t VVAL_QueueCreate(int32_t sampleType, int32_t sampleRate, int32_t channelCode, bool notify);
// Queues a region of the samples on the queue's voice; the voice id, or -1.
int32_t VVAL_QueueAddBuffer(int32_t queueHandle, const void* data, int32_t bufferId, int32_t offset,
                            int32_t length);
bool VVAL_QueueFree(int32_t queueHandle);
int32_t VVAL_QueueEventCount();
// Every pending record in order; the list is emptied.
void VVAL_QueueTakeEvents(std::vector<QueueEventRecord>* out);
// Takes the voice's played buffers off its source and frees their buffer sounds.
void Audio_QueueRecycleBuffers(SoundVoice* voice, int32_t queueHandle, bool released);
// Once per frame: the played buffers of every queue's voice.
void Audio_QueuesStep();
