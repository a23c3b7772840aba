// The recorder table: recorders by id, freed ids reused oldest first, at most one recorder per
// device name.
#include "runner/audio/recording/audio_recorder.h"

#include "runner/audio/mixer/vval.h"
#include "runner/audio/recording/capture_device.h"
#include "runner/audio/sounds/sound_manager.h"

#include <cstdio>
#include <deque>
#include <unordered_map>
#include <vector>

namespace {

// Keeps a table of recorders by id, each owning a capture device opened as 16-bit mono.
// VVAL_InputStart refreshes the device list, finds or creates the recorder for that device name
// and starts it. The caller then polls VVAL_InputGetAvailable and VVAL_InputGetData with the id
// until VVAL_InputStop closes the device, deletes the recorder and queues the id for reuse.
constexpr int32_t kCaptureRate = 16000;
constexpr int32_t kCaptureBufferSize = 32000;

std::vector<std::string> g_InputDevices;
std::unordered_map<int32_t, AudioRecorder*> g_Recorders;
std::deque<int32_t> g_FreedIds;
int32_t g_NextId = 0;

AudioRecorder* Find(int32_t id) {
    auto it = g_Recorders.find(id);
    return it == g_Recorders.end() ? nullptr : it->second;
}

int32_t NewId() {
    if (g_FreedIds.empty()) return g_NextId++;
    int32_t id = g_FreedIds.front();
    g_FreedIds.pop_front();
    return id;
}

// The id must be in the table: the lookup would insert an unknown one, and it would then be queued
// as free.
void Remove(int32_t id) {
    delete g_Recorders[id];
    g_Recorders.erase(id);
    g_FreedIds.push_back(id);
}

bool InList(int32_t index) {
    return index >= 0 && size_t(index) < g_InputDevices.size();
}

} // namespace

AudioRecorder::AudioRecorder(const std::string& name) : deviceName(name) {
    // Reading the error first discards an older one, so the check after opening concerns this call
    // alone.
    Audio_GetALError();
    captureDevice =
        vvalcCaptureOpenDevice(name.c_str(), kCaptureRate, AL_FORMAT_MONO16, kCaptureBufferSize);
    if (Audio_GetALError() != AL_NO_ERROR)
        std::printf("Error: Unable to open audio input device '%s'\n", name.c_str());
}

AudioRecorder::~AudioRecorder() {
    if (captureDevice) vvalcCaptureCloseDevice(captureDevice);
}

bool AudioRecorder::Start() {
    if (capturing)
        std::printf("Error: Audio input device '%s' is already capturing\n", deviceName.c_str());
    if (captureDevice) {
        Audio_GetALError();
        vvalcCaptureStart(captureDevice);
        if (Audio_GetALError() == AL_NO_ERROR) {
            capturing = 1;
            return true;
        }
    }
    std::printf("Error: Unable to capture from audio input device '%s'\n", deviceName.c_str());
    return false;
}

bool AudioRecorder::Stop() {
    if (!capturing) {
        std::printf("Error: Audio input device '%s' is not currently capturing\n",
                    deviceName.c_str());
        return false;
    }
    Audio_GetALError();
    vvalcCaptureCloseDevice(captureDevice);
    // On failure the device and the capturing flag are kept, so VVAL_InputStop leaves the recorder
    // in the table.
    if (Audio_GetALError() != AL_NO_ERROR) return false;
    // The layer has freed the closed device.
    captureDevice = nullptr;
    capturing = 0;
    return true;
}

int32_t VVAL_InputListDevices() {
    const char* list = vvalcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    if (!list) {
        g_InputDevices.clear();
        return 0;
    }
    std::vector<std::string> names;
    // Names follow one another, each ended by a zero byte, and an empty name ends the list. After
    // "Mic" the pointer moves 4 bytes.
    for (const char* name = list; *name; name += names.back().size() + 1)
        names.emplace_back(name);
    if (names != g_InputDevices) g_InputDevices = std::move(names);
    // The size comes from the global list because names may have been moved from.
    return int32_t(g_InputDevices.size());
}

int32_t VVAL_InputDeviceCount() {
    return VVAL_InputListDevices();
}

int32_t VVAL_InputGetDeviceName(int32_t index, std::string* name) {
    if (!name) return 1;
    // The list is rebuilt on each call, so an index kept from earlier may now mean another device.
    VVAL_InputListDevices();
    if (!InList(index)) {
        std::printf("audio_get_recorder_info: device %d does not exist\n", index);
        return 1;
    }
    *name = g_InputDevices[size_t(index)];
    return 0;
}

int32_t VVAL_InputStart(int32_t index) {
    VVAL_InputListDevices();
    if (!InList(index)) {
        std::printf("audio_start_recording: device %d does not exist\n", index);
        return -1;
    }
    const std::string& name = g_InputDevices[size_t(index)];
    // Matching by name gives a device that already has a recorder its existing id instead of
    // opening it twice.
    int32_t id = -1;
    for (const auto& [recorderId, recorder] : g_Recorders)
        if (recorder->deviceName == name) id = recorderId;
    if (id < 0) {
        id = NewId();
        g_Recorders[id] = new AudioRecorder(name);
        // A null device is how the constructor reports failure; removing the recorder puts its id
        // back in the queue.
        if (!g_Recorders[id]->captureDevice) {
            Remove(id);
            return -1;
        }
    }
    return g_Recorders[id]->Start() ? id : -1;
}

int32_t VVAL_InputStop(int32_t id) {
    AudioRecorder* recorder = Find(id);
    if (!recorder || !recorder->Stop()) return -1;
    Remove(id);
    return 0;
}

int32_t VVAL_InputIdBound() {
    // Ids are live or freed, so the sum is the number handed out: after starting 0, 1 and 2 and
    // stopping 1, it is 2 + 1 = 3.
    return int32_t(g_Recorders.size() + g_FreedIds.size());
}

int32_t VVAL_InputGetAvailable(int32_t id, int32_t* bytes) {
    AudioRecorder* recorder = Find(id);
    if (!recorder || !recorder->captureDevice || !bytes) return 1;
    // The device counts samples of two bytes each, so 800 samples are reported as 1600 bytes.
    int32_t samples = 0;
    vvalcGetIntegerv(recorder->captureDevice, ALC_CAPTURE_SAMPLES, 1, &samples);
    *bytes = samples * 2;
    return 0;
}

int32_t VVAL_InputGetData(int32_t id, void* destination, int32_t bytes) {
    AudioRecorder* recorder = Find(id);
    if (!recorder || !recorder->captureDevice || !destination || bytes < 0 || bytes % 2 != 0)
        return 1;
    vvalcCaptureSamples(recorder->captureDevice, destination, bytes / 2);
    return Audio_CheckALError("VVAL_InputGetData") != AL_NO_ERROR ? 1 : 0;
}

void VVAL_InputShutdown() {
    for (auto& [id, recorder] : g_Recorders) {
        // Calls the recorder's own Stop because VVAL_InputStop would erase the entry and
        // invalidate this loop's iterator.
        if (recorder->capturing) recorder->Stop();
        delete recorder;
    }
    g_Recorders.clear();
    g_FreedIds.clear();
    g_NextId = 0;
}
