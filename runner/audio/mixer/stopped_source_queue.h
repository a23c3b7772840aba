// The hand-off of ended voices from the device thread to the main thread: the mixer pushes the
// ids of sources that stopped, the main thread drains them into playback-ended records.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

struct PlaybackEndedRecord {
    int32_t voiceId = 0;
    int32_t soundId = 0;
    uint8_t wasStopped = 0;
};

struct StoppedSourceQueue {
    std::map<int32_t, std::deque<PlaybackEndedRecord>> recordsBySource;
    std::deque<int32_t> stoppedIds;
    std::deque<PlaybackEndedRecord> ended;
    void* lock = nullptr;
};

StoppedSourceQueue* Audio_StoppedSourceQueueCreate();
void Audio_StoppedSourceQueueDestroy(StoppedSourceQueue* queue);
// A voice started on the source: one record to report when that start ends.
void Audio_StoppedSourceQueueRegister(StoppedSourceQueue* queue, int32_t sourceId, int32_t voiceId,
                                      int32_t soundId);
// The main thread stopped the voice on the source itself.
void Audio_StoppedSourceQueueMarkStopped(StoppedSourceQueue* queue, int32_t sourceId);
// The device thread found these sources stopped (in source-list order).
void Audio_StoppedSourceQueuePush(StoppedSourceQueue* queue, const int32_t* ids, int32_t count);
// Moves the record of every stop reported so far to the ended list.
void Audio_StoppedSourceQueueDrain(StoppedSourceQueue* queue);
// Ends every pending record as stopped, in source id order.
void Audio_StoppedSourceQueueReset(StoppedSourceQueue* queue);
// The ended list; main thread only.
std::deque<PlaybackEndedRecord>& StoppedSourceQueue_Ended(StoppedSourceQueue* queue);

inline int32_t PlaybackEndedRecord_VoiceId(const PlaybackEndedRecord& r) {
    return r.voiceId;
}
inline int32_t PlaybackEndedRecord_SoundId(const PlaybackEndedRecord& r) {
    return r.soundId;
}
inline bool PlaybackEndedRecord_WasStopped(const PlaybackEndedRecord& r) {
    return r.wasStopped != 0;
}
