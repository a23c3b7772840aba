// Buffer sounds and play queues.
#include "runner/audio/streams/audio_buffer_sound.h"

#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"

#include <cstdio>

namespace {

// Makes sounds from caller-supplied samples and chains them into play queues. VVAL_QueueAddBuffer
// wraps each region in a buffer sound and queues its buffer on the source of the queue's voice,
// taking a voice when none is usable. Audio_QueuesStep later unqueues what has played, frees the
// matching buffer sounds and, for queues that notify, appends records to one shared event list
// until VVAL_QueueTakeEvents drains it. Handles are a table slot plus a base, so queue slot 3 is
// 200003.
std::vector<QueueEventRecord>& QueueEvents() {
    static std::vector<QueueEventRecord> events;
    return events;
}

int32_t BufferFormat(int32_t sampleType, int32_t channelCode) {
    if (channelCode == 1) return sampleType == 1 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    return sampleType == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
}

SoundAsset* FindQueue(int32_t handle) {
    auto& queues = Audio_Tables().queues;
    int32_t slot = handle - QUEUE_BASE;
    // Only the range is checked here; an emptied slot also yields null, through its empty pointer.
    if (slot < 0 || size_t(slot) >= queues.size()) return nullptr;
    return queues[size_t(slot)].get();
}

void FreeSound(SoundTable& table, size_t slot) {
    // The buffer is released first because that step still needs the asset that the reset
    // destroys.
    Audio_SoundReleaseBuffer(table[slot].get());
    table[slot].reset();
}

// Takes one played buffer off the source, frees its buffer sound and reports it.
void RecycleOne(uint32_t source, int32_t queueHandle, bool notify, bool released) {
    // The unqueue call fills in the buffer id, and the search below finds the owning buffer sound
    // by it, so that call has to come first. Freeing that sound hands back the script's own buffer
    // id, which is what the event reports.
    uint32_t buffer = 0;
    vvalSourceUnqueueBuffers(source, 1, &buffer);
    int32_t bufferId = -1;
    auto& sounds = Audio_Tables().bufferSounds;
    for (size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i] && sounds[i]->alBuffer == int32_t(buffer)) {
            bufferId = VVAL_BufferSoundFree(BUFFER_SOUND_BASE + int32_t(i));
            break;
        }
    if (notify) QueueEvents().push_back({queueHandle, bufferId, uint8_t(released)});
}

// The voice that plays the queue now: a voice that still carries the queue's handle.
SoundVoice* QueueVoice(SoundAsset* queue, int32_t handle) {
    // The remembered pointer can outlive the queue's use of the voice, so the voice counts only
    // while its soundId is still this queue's handle.
    SoundVoice* v = queue->queueVoice;
    return v && int32_t(v->soundId) == handle ? v : nullptr;
}

} // namespace

bool Audio_IsQueueHandle(int32_t handle) {
    return handle >= QUEUE_BASE && handle < STREAM_BASE;
}

int32_t Audio_CreateBufferSound(const void* data, int32_t bufferId, int32_t sampleType,
                                int32_t sampleRate, int32_t offset, int32_t length,
                                int32_t channelCode) {
    SoundTable& table = Audio_Tables().bufferSounds;
    size_t slot = Audio_TakeSlot(table);
    table[slot] = std::make_unique<SoundAsset>();
    SoundAsset* sound = table[slot].get();
    int32_t handle = BUFFER_SOUND_BASE + int32_t(slot);
    uint32_t buffer = 0;
    vvalGenBuffers(1, &buffer);
    // Each failure path empties the slot taken above, so that no half-made sound remains reachable
    // through its handle.
    if (Audio_CheckALError("Audio_CreateBufferSound(1)") != AL_NO_ERROR) {
        table[slot].reset();
        return -1;
    }
    int32_t format = BufferFormat(sampleType, channelCode);
    // The offset is in bytes whatever the sample type, since the pointer is stepped as uint8_t.
    vvalBufferData(buffer, format, static_cast<const uint8_t*>(data) + offset, length, sampleRate);
    if (Audio_CheckALError("Audio_CreateBufferSound(2)") != AL_NO_ERROR) {
        vvalDeleteBuffers(1, &buffer);
        table[slot].reset();
        std::printf("audio_create_buffer_sound: can't create buffer from this data - please "
                    "check the parameters");
        return -1;
    }
    sound->alBuffer = int32_t(buffer);
    sound->channels = channelCode == 1 ? 2 : 1;
    int32_t bytesPerSample = format == AL_FORMAT_MONO8 || format == AL_FORMAT_STEREO8 ? 1 : 2;
    // Length in seconds is whole frames over the rate: 44100 bytes of 16-bit stereo are 11025
    // frames, which at 44100 Hz last 0.25 s. A rate of zero or less divides by 1 instead.
    sound->length =
        float(length / (bytesPerSample * sound->channels)) / float(sampleRate > 0 ? sampleRate : 1);
    sound->bufferId = bufferId;
    char name[32];
    std::snprintf(name, sizeof name, "buffer sound: %d", handle);
    sound->name = name;
    return handle;
}

int32_t VVAL_BufferSoundFree(int32_t handle) {
    SoundTable& table = Audio_Tables().bufferSounds;
    int32_t slot = handle - BUFFER_SOUND_BASE;
    if (slot < 0 || size_t(slot) >= table.size() || !table[size_t(slot)]) return -1;
    // Voices playing the sound are stopped before its buffer and asset go away beneath them.
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == handle && v->active.load()) Audio_VoiceStop(v.get(), true);
    // Read before FreeSound, which destroys the asset holding it.
    int32_t bufferId = table[size_t(slot)]->bufferId;
    FreeSound(table, size_t(slot));
    return bufferId;
}

int32_t VVAL_QueueCreate(int32_t sampleType, int32_t sampleRate, int32_t channelCode, bool notify) {
    SoundTable& table = Audio_Tables().queues;
    size_t slot = Audio_TakeSlot(table);
    table[slot] = std::make_unique<SoundAsset>();
    SoundAsset* queue = table[slot].get();
    // A queue owns no sample buffer itself; its audio lives in the buffer sounds added later.
    queue->alBuffer = -1;
    queue->channels = 1;
    queue->sampleRate = sampleRate;
    queue->queueSampleType = sampleType;
    queue->queueChannelCode = channelCode;
    queue->isQueue = 1;
    queue->queueNotify = notify;
    int32_t handle = QUEUE_BASE + int32_t(slot);
    std::printf("create queue %d\n", handle);
    return handle;
}

int32_t VVAL_QueueAddBuffer(int32_t queueHandle, const void* data, int32_t bufferId, int32_t offset,
                            int32_t length) {
    SoundAsset* queue = FindQueue(queueHandle);
    if (!queue) {
        std::printf("audio_queue_buffer_sound: Invalid queue id: %d\n", queueHandle);
        return -1;
    }
    // Every region takes its sample type, rate and channel code from the queue, so the caller
    // passes only the data and its extent.
    int32_t handle =
        Audio_CreateBufferSound(data, bufferId, queue->queueSampleType, queue->sampleRate, offset,
                                length, queue->queueChannelCode);
    SoundAsset* buffer = handle >= 0 ? Audio_GetSound(handle) : nullptr;
    if (!buffer) {
        std::printf("audio_queue_buffer_sound: Invalid buffer sound id: %d\n", handle);
        return -1;
    }
    SoundVoice* voice = QueueVoice(queue, queueHandle);
    // A voice that is counting down to a stop is not reused; the queue moves to a newly allocated
    // one, which becomes its remembered voice.
    if (!voice || voice->stopCountdown > 0) {
        VoicePlayParams request;
        request.soundId = queueHandle;
        request.priority = 10.0f;
        voice = Audio_AllocVoice(queueHandle, request.priority);
        if (!voice) {
            std::printf("audio_queue_buffer_sound: Failed to find free voice\n");
            return -1;
        }
        Audio_VoiceInit(voice, queue, request, nullptr);
        queue->queueVoice = voice;
    }
    uint32_t source = Audio_VoiceSource(voice);
    uint32_t id = uint32_t(buffer->alBuffer);
    vvalSourceQueueBuffers(source, 1, &id);
    Audio_CheckALError("audio_queue_buffer_sound (queueing buffer)");
    // Looping must be off, because OpenAL does not count the buffers of a looping source as
    // processed, and recycling relies on that count.
    vvalSourcei(source, AL_LOOPING, 0);
    return int32_t(voice->voiceId);
}

void Audio_QueueRecycleBuffers(SoundVoice* voice, int32_t queueHandle, bool released) {
    if (!voice) return;
    SoundAsset* sound = Audio_GetSound(int32_t(voice->soundId));
    // Events are sent only if the voice still plays a queue and that queue asked for them.
    bool notify = sound && sound->queueNotify && Audio_IsQueueHandle(int32_t(voice->soundId));
    uint32_t source = Audio_VoiceSource(voice);
    // Starting at -1 means that a query which leaves the value untouched recycles nothing.
    int32_t processed = -1;
    vvalGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i)
        RecycleOne(source, queueHandle, notify, released);
}

bool VVAL_QueueFree(int32_t queueHandle) {
    SoundTable& table = Audio_Tables().queues;
    int32_t slot = queueHandle - QUEUE_BASE;
    if (slot < 0 || size_t(slot) >= table.size() || !table[size_t(slot)]) return false;
    SoundAsset* queue = table[size_t(slot)].get();
    // Without a current voice there is nothing to recycle, and the queue is simply freed.
    if (SoundVoice* voice = QueueVoice(queue, queueHandle)) {
        uint32_t source = Audio_VoiceSource(voice);
        // Playing and stopping the source marks every queued buffer as played.
        vvalSourcePlay(source);
        vvalSourceStop(source);
        int32_t processed = -1;
        vvalGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        // These records carry the shutdown flag, so a reader can tell buffers returned by freeing
        // the queue from those that finished in normal play.
        for (int32_t i = 0; i < processed; ++i)
            RecycleOne(source, queueHandle, queue->queueNotify, true);
        Audio_VoiceStop(voice, true);
    }
    // Freed last, since the recycling above still reads the queue's notify flag.
    FreeSound(table, size_t(slot));
    return true;
}

int32_t VVAL_QueueEventCount() {
    return int32_t(QueueEvents().size());
}

void VVAL_QueueTakeEvents(std::vector<QueueEventRecord>* out) {
    auto& events = QueueEvents();
    // Records are appended, so whatever the caller's vector already holds stays in front.
    out->insert(out->end(), events.begin(), events.end());
    events.clear();
}

void Audio_QueuesStep() {
    SoundTables& t = Audio_Tables();
    for (size_t slot = 0; slot < t.queues.size(); ++slot) {
        if (!t.queues[slot]) continue;
        int32_t handle = QUEUE_BASE + int32_t(slot);
        for (auto& v : t.voices)
            if (int32_t(v->soundId) == handle && v->stopCountdown == 0) {
                Audio_QueueRecycleBuffers(v.get(), handle, false);
                break;
            }
    }
}
