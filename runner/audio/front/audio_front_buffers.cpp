// Buffer sounds, play queues and sync groups: the script buffer checks, the buffers' audio-use
// counts and the queue events.
#include "runner/audio/front/audio_front_buffers.h"

#include "runner/audio/streams/audio_buffer_sound.h"
#include "runner/audio/streams/ogg_audio.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"

#include <vector>

namespace {

// Checks script buffers, formats and ranges before handing them to the sound manager, and counts
// how many audio uses each buffer has. A successful buffer sound or queued region adds 1 to the
// buffer's refCount; freeing the sound, or posting the queue event for the region, takes it off
// again. Bad arguments raise an error and return -1 before a count is touched. The sync group
// calls at the end only test noAudio and forward.
constexpr int32_t ASYNC_EVENT_AUDIO_PLAYBACK = 74;
constexpr int32_t kBufferU8 = 1;
constexpr int32_t kBufferS16 = 4;

bool NoAudio() {
    return g_RunnerSettings.noAudio;
}

// The buffer checks shared by buffer sounds and queued regions; null after raising the error.
IBuffer* CheckedBuffer(const char* name, int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("%s: invalid buffer id: %d\n", name, index);
        return nullptr;
    }
    // The sound manager is handed the raw data pointer, and a growing buffer may move its data
    // when it is written to.
    if (buffer->type == BUFFER_GROW) {
        Error_Report("%s: unsupported buffer type (buffer_grow)\n", name);
        return nullptr;
    }
    if (buffer->usedSize == 0) {
        Error_Report("%s: buffer with index %d is empty\n", name, index);
        return nullptr;
    }
    return buffer;
}

bool RateSupported(int32_t rate) {
    // Both ends are included: 8000 and 48000 pass, 7999 and 48001 do not.
    return rate >= 8000 && rate <= 48000;
}

int32_t BytesPerSample(int32_t format) {
    // Whatever is not u8 counts as two bytes, so callers must have refused other formats first.
    return format == kBufferU8 ? 1 : 2;
}

// Widened so that offset + length never overflows.
bool Fits(const IBuffer* buffer, int32_t offset, int32_t length) {
    // With 1000 bytes used, offset 600 and length 400 just fit and length 401 does not. A negative
    // length passes, so callers test the length themselves.
    return int64_t(buffer->usedSize) >= int64_t(offset) + int64_t(length);
}

} // namespace

int32_t Audio_BufferSoundCreate(int32_t index, int32_t format, int32_t rate, int32_t offset,
                                int32_t length, int32_t channels) {
    if (NoAudio()) return -1;
    IBuffer* buffer = CheckedBuffer("audio_create_buffer_sound", index);
    if (!buffer) return -1;
    const char* error = nullptr;
    // The chain keeps only the first failure, so a call with a bad format and a bad rate reports
    // the format.
    if (format != kBufferU8 && format != kBufferS16)
        error = "audio_create_buffer_sound: unsupported format (use buffer_u8 or buffer_s16)\n";
    else if (!RateSupported(rate))
        error = "audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz "
                "and 48kHz)\n";
    else if (offset < 0)
        error = "audio_create_buffer_sound: offset cannot be a negative value\n";
    if (error) {
        Error_Report("%s", error);
        return -1;
    }
    if (!Fits(buffer, offset, length)) {
        Error_Report("audio_create_buffer_sound: not enough data in buffer to create sound with "
                     "offset %d length %d",
                     offset, length);
        return -1;
    }
    // The unsigned cast makes one test of two: -1 becomes 4294967295 and is refused along with 3
    // and above, leaving 0, 1 and 2.
    if (uint32_t(channels) >= 3) {
        Error_Report(
            "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    // Needed although the range was checked: offset 0 with length -4 satisfies Fits.
    if (length <= 0) {
        Error_Report("audio_create_buffer_sound: length must be greater than zero");
        return -1;
    }
    const int32_t handle = Audio_CreateBufferSound(buffer->data, index, BytesPerSample(format),
                                                   rate, offset, length, channels);
    // Counted only on success, so that the decrement in Audio_BufferSoundFree has exactly one
    // increment to undo.
    if (handle != -1) ++buffer->refCount;
    return handle;
}

bool Audio_BufferSoundFree(int32_t handle) {
    if (NoAudio()) return false;
    // The result is the id of the buffer behind the sound, not a status; -1 means nothing was
    // freed and no count may change.
    const int32_t index = VVAL_BufferSoundFree(handle);
    if (index == -1) return false;
    // The buffer itself may be gone by now; the sound was still freed, so the answer stays true.
    if (IBuffer* buffer = Buffer_Get(index)) --buffer->refCount;
    return true;
}

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels, bool notify) {
    if (NoAudio()) return -1;
    if (uint32_t(channels) >= 3) {
        Error_Report(
            "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    if (!RateSupported(rate)) {
        Error_Report("audio_create_play_queue: unsupported sample rate (use a value between 8kHz "
                     "and 48kHz)\n");
        return -1;
    }
    // Must come before BytesPerSample, which would take an unknown format for two bytes per
    // sample.
    if (format != kBufferU8 && format != kBufferS16) {
        Error_Report("audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)");
        return -1;
    }
    return VVAL_QueueCreate(BytesPerSample(format), rate, channels, notify);
}

int32_t Audio_QueueSound(int32_t queue, int32_t index, int32_t offset, int32_t length) {
    if (NoAudio()) return -1;
    IBuffer* buffer = CheckedBuffer("audio_queue_sound", index);
    if (!buffer) return -1;
    if (offset < 0) {
        Error_Report("audio_queue_sound: offset cannot be a negative value\n");
        return -1;
    }
    if (!Fits(buffer, offset, length)) {
        Error_Report("audio_queue_sound: not enough data in buffer to queue sound with offset %d "
                     "and length %d",
                     offset, length);
        return -1;
    }
    // As with buffer sounds, Fits lets zero and negative lengths through, so they are stopped
    // here.
    if (length <= 0) {
        Error_Report("audio_queue_sound: length must be greater than zero");
        return -1;
    }
    const int32_t voice = VVAL_QueueAddBuffer(queue, buffer->data, index, offset, length);
    // The count stays raised until Audio_PostQueueEvents handles the event carrying this buffer
    // id. Queueing the same buffer twice adds 2 and takes two events to undo.
    if (voice != -1) ++buffer->refCount;
    return voice;
}

bool Audio_FreePlayQueue(int32_t queue) {
    if (NoAudio()) return false;
    const bool freed = VVAL_QueueFree(queue);
    // Posts at once and does not wait for the next frame, so events already recorded by the
    // freeing go out, and the counts of their buffers drop, before this returns.
    Audio_PostQueueEvents();
    return freed;
}

void Audio_PostQueueEvents() {
    if (NoAudio() || VVAL_QueueEventCount() == 0) return;
    std::vector<QueueEventRecord> records;
    // The records move into a local list first, so the loop does not walk the sound manager's own
    // list while events are posted.
    VVAL_QueueTakeEvents(&records);
    for (const QueueEventRecord& r : records) {
        // A buffer that no longer exists has no count to lower, but its event is still posted with
        // the id.
        if (IBuffer* buffer = Buffer_Get(r.bufferId)) {
            // A count below zero means more releases than uses; it is logged and left as it is,
            // and the event still goes out.
            if (--buffer->refCount < 0)
                RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
        }
        Async_PostEvent(DsMap_Create(3, "queue_id", double(r.queueHandle), nullptr, "buffer_id",
                                     double(r.bufferId), nullptr, "queue_shutdown",
                                     double(r.queueShutdown), nullptr),
                        ASYNC_EVENT_AUDIO_PLAYBACK);
    }
}

// The index returned here names the group in the calls below; -1 means there is no audio or no
// group was made.
int32_t Audio_CreateSyncGroup(bool loop) {
    return NoAudio() ? -1 : VVAL_SyncGroupCreate(loop);
}

void Audio_DestroySyncGroup(int32_t index) {
    if (!NoAudio()) VVAL_SyncGroupDestroy(index);
}

int32_t Audio_PlayInSyncGroup(int32_t index, int32_t sound) {
    return NoAudio() ? -1 : VVAL_SyncGroupPlay(index, sound);
}

void Audio_StartSyncGroup(int32_t index) {
    if (!NoAudio()) VVAL_SyncGroupStart(index);
}

void Audio_PauseSyncGroup(int32_t index) {
    if (!NoAudio()) VVAL_SyncGroupPause(index);
}

void Audio_ResumeSyncGroup(int32_t index) {
    if (!NoAudio()) VVAL_SyncGroupResume(index);
}

void Audio_StopSyncGroup(int32_t index) {
    if (!NoAudio()) VVAL_SyncGroupStop(index);
}

double Audio_SyncGroupGetTrackPos(int32_t index) {
    return NoAudio() ? 0.0 : VVAL_SyncGroupGetTrackPos(index);
}

bool Audio_SyncGroupIsPlaying(int32_t index) {
    return !NoAudio() && VVAL_SyncGroupIsPlaying(index);
}

// Without audio both this and Audio_SyncGroupIsPlaying answer false, so not paused does not imply
// playing.
bool Audio_SyncGroupIsPaused(int32_t index) {
    return !NoAudio() && VVAL_SyncGroupIsPaused(index);
}
