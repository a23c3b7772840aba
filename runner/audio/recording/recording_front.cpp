// Recording front end: the manager's recorders behind the no-audio switch, and the recording
// step of the frame.
#include "runner/audio/recording/recording_front.h"

#include "runner/audio/recording/audio_recorder.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"

#include <algorithm>
#include <string>

namespace {

// Answers recording requests from the input manager, or with 0 or -1 when audio is switched off,
// and turns captured bytes into events. Audio_PostRecordingEvents goes over the channel ids,
// copies what each has waiting into a new buffer, and posts a map that names the buffer, the
// channel and the length.
constexpr int32_t kFastBuffer = 3;
// 16-bit samples at 16000 Hz, mono.
constexpr double kDataFormat = 4;
constexpr double kSampleRate = 16000;
constexpr double kChannels = 0;

} // namespace

int32_t Audio_RecorderCount() {
    return g_RunnerSettings.noAudio ? 0 : VVAL_InputDeviceCount();
}

int32_t Audio_RecorderInfo(int32_t device) {
    if (g_RunnerSettings.noAudio) return -1;
    std::string name;
    // The name is fetched before the map is made, so a failed lookup leaves no map behind.
    if (VVAL_InputGetDeviceName(device, &name) != 0) return -1;
    int32_t map = DsMap_Create(0);
    DsMap_AddString(map, "name", name.c_str());
    DsMap_AddReal(map, "index", device);
    // The format entries are the same constants for every device; just the name and index differ.
    DsMap_AddReal(map, "data_format", kDataFormat);
    DsMap_AddReal(map, "sample_rate", kSampleRate);
    DsMap_AddReal(map, "channels", kChannels);
    return map;
}

int32_t Audio_StartRecording(int32_t device) {
    return g_RunnerSettings.noAudio ? -1 : VVAL_InputStart(device);
}

int32_t Audio_StopRecording(int32_t channel) {
    return g_RunnerSettings.noAudio ? -1 : VVAL_InputStop(channel);
}

void Audio_PostRecordingEvents() {
    // The bound is an upper limit on ids, not a count of open channels; ids that fail the query or
    // hold no bytes are skipped.
    const int32_t bound = VVAL_InputIdBound();
    for (int32_t channel = 0; channel < bound; ++channel) {
        int32_t bytes = 0;
        if (VVAL_InputGetAvailable(channel, &bytes) != 0 || bytes <= 0) continue;
        const int32_t index = Buffer_Create(bytes, kFastBuffer, 0);
        IBuffer* buffer = Buffer_Get(index);
        if (!buffer) return;
        if (VVAL_InputGetData(channel, buffer->data, bytes) != 0) {
            DebugConsole->Output("Error: Failed to fetch data for audio input handle %d\n",
                                 channel);
            // The buffer has not been posted yet, so it is deleted here. The step ends, and later
            // channels wait for the next call.
            Buffer_Delete(index);
            return;
        }
        buffer->usedSize = std::min(bytes, buffer->size);
        int32_t map = DsMap_Create(0);
        DsMap_AddReal(map, "buffer_id", index);
        DsMap_AddReal(map, "channel_index", channel);
        DsMap_AddReal(map, "data_len", bytes);
        Async_PostEventWithBuffer(map, ASYNC_EVENT_AUDIO_RECORDING, index);
    }
}
