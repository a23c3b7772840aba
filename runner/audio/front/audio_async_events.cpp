// Audio_ProcessAsyncEvents: the audio events of one frame, in their order.
#include "runner/audio/front/audio_async_events.h"

#include "runner/audio/front/audio_front_buffers.h"
#include "runner/audio/mixer/stopped_source_queue.h"
#include "runner/audio/recording/recording_front.h"
#include "runner/audio/sounds/audio_group_files.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map_api.h"

namespace {

// Runs the audio update and then posts what has gathered: ended playbacks, play queue events,
// group loads and recording. The update comes first, so whatever it adds to those queues goes out
// in the same frame.
constexpr int32_t ASYNC_EVENT_PLAYBACK_ENDED = 80;

void PostPlaybackEnded() {
    StoppedSourceQueue* queue = Audio_StoppedSources();
    if (!queue) return;
    auto& ended = StoppedSourceQueue_Ended(queue);
    while (!ended.empty()) {
        // Copied, then popped before the post, so the record outlives its queue slot and the queue
        // is already consistent when the event is made.
        const PlaybackEndedRecord r = ended.front();
        ended.pop_front();
        Async_PostEvent(DsMap_Create(3, "sound_id", double(r.voiceId), nullptr, "asset_id",
                                     double(r.soundId), nullptr, "was_stopped",
                                     r.wasStopped ? 1.0 : 0.0, nullptr),
                        ASYNC_EVENT_PLAYBACK_ENDED);
    }
}

} // namespace

void Audio_ProcessAsyncEvents() {
    if (g_RunnerSettings.noAudio) return;
    Audio_Update();
    PostPlaybackEnded();
    Audio_PostQueueEvents();
    Audio_GroupFrameStep();
    Audio_PostRecordingEvents();
}
