// Audio_ProcessAsyncEvents: the audio events of one frame, in their order.
#include "runner/audio/audio_async_events.h"

#include "runner/audio/recording_front.h"
#include "runner/run/runner_settings.h"

void Audio_ProcessAsyncEvents() {
    if (g_RunnerSettings.noAudio) return;
    Audio_PostRecordingEvents();
}
