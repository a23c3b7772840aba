// Opening, closing and switching the output device, and the system device's pull callback.
#include "runner/audio/mixer/vval_output.h"

#include "platform/audio/audio_output.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/mixer/vval_mix.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

// Opens the system output, or the null device when that fails, and puts a context on it. With the
// system device, the platform calls SystemPull for each block, which mixes and then advances the
// sources. A device change signal leaves a flag for Audio_TakeDeviceChanged to collect and makes
// devices opened later start with catchUp set, so that their first pull skips the time lost in
// between.
std::atomic<int32_t> g_deviceCurrent{1};
std::atomic<bool> g_firstDevice{true};
VVAL_Context* g_initContext = nullptr;
// The fraction of a frame the last catch-up dropped.
double g_catchUpCarry = 0.0;

int32_t FloatFormat(int32_t channels) {
    switch (channels) {
    case 2:
        return AL_FORMAT_STEREO_FLOAT32;
    case 4:
        return AL_FORMAT_QUAD32;
    case 6:
        return AL_FORMAT_51CHN32;
    case 7:
        return AL_FORMAT_61CHN32;
    case 8:
        return AL_FORMAT_71CHN32;
    default:
        return AL_FORMAT_MONO_FLOAT32;
    }
}

void SystemPull(void* user, void* block, int32_t frames) {
    auto* d = static_cast<ALCdevice_system*>(user);
    // The skip comes before the mix, so the block starts at the caught-up position; advancing
    // comes last because the mix reads the sources where they stand.
    if (d->catchUp) VVAL_DeviceCatchUp(d, frames);
    VVAL_MixDevice(d, block, frames, true);
    VVAL_AdvanceSources(d, frames);
}

} // namespace

ALCdevice_system::~ALCdevice_system() {
    StopThread();
}

void ALCdevice_system::OpenPlayback(const char*) {
    AudioOutputFormat format;
    if (!AudioOutput_Open(SystemPull, this, &format)) {
        VVAL_SetError(AL_INVALID_VALUE);
        return;
    }
    open = true;
    frequency = format.sampleRate;
    // The local variable hides the member of the same name, hence this->.
    this->format = FloatFormat(format.channels);
    outputChannels = format.channels;
}

void ALCdevice_system::StopPlayback() {
    if (open) AudioOutput_Stop();
}

void ALCdevice_system::StartPlayback() {
    if (open) AudioOutput_Start();
}

// The platform's own thread calls the mixer; closing waits for it to finish.
void ALCdevice_system::StopThread() {
    if (!open) return;
    AudioOutput_Close();
    open = false;
}

ALCdevice_struct* Audio_OpenDevice(const char*) {
    AudioOutput_SetChangeListener(VVAL_SignalDeviceChanged);
    auto* system = new ALCdevice_system;
    system->catchUp = !g_firstDevice.load();
    system->OpenPlayback("null");
    if (Audio_GetALError() == AL_NO_ERROR) {
        VVAL_SetupChannelLayout(system);
        system->StartPlayback();
        if (Audio_GetALError() == AL_NO_ERROR) return system;
    }
    // The destructor closes the output if it did open, so the pull callback cannot run on a freed
    // device.
    delete system;
    std::printf("Could not initialize audio output device.  Falling back to use dummy output.\n");
    auto* null = new ALCdevice_null;
    null->catchUp = !g_firstDevice.load();
    null->OpenPlayback("null");
    VVAL_SetupChannelLayout(null);
    null->StartPlayback();
    null->StartThread();
    return null;
}

bool Audio_CloseDevice(ALCdevice_struct* device) {
    // Mixing has to end before the delete. For the system device this also clears open, so
    // StopPlayback then does nothing.
    device->StopThread();
    device->StopPlayback();
    delete device;
    return true;
}

bool Audio_InitDevice() {
    if (g_initContext && vvalcGetCurrentContext() == g_initContext) return false;
    ALCdevice_struct* device = Audio_OpenDevice(nullptr);
    VVAL_Context* context = vvalcCreateContext(device);
    if (context && vvalcMakeContextCurrent(context)) {
        g_initContext = context;
        return true;
    }
    vvalcDestroyContext(context);
    Audio_CloseDevice(device);
    return false;
}

bool Audio_TakeDeviceChanged() {
    // 0 means a change is waiting; the exchange collects it and rearms in one step, so several
    // signals before a call count once.
    return g_deviceCurrent.exchange(1) == 0;
}

void VVAL_SignalDeviceChanged() {
    g_deviceCurrent.exchange(0);
    g_firstDevice.store(false);
}

int32_t VVAL_DeviceCatchUp(ALCdevice_struct* d, int32_t frames) {
    int64_t due = 0;
    while (true) {
        double exact =
            double(VVAL_NowNs() - VVAL_CatchUpReference()) / 1e9 * d->frequency + g_catchUpCarry;
        due = int64_t(std::trunc(exact));
        if (due >= frames) {
            // Keeps the part of a frame that truncation drops: 1000.6 frames due gives 1000 now
            // and carries 0.6 into the next catch-up.
            g_catchUpCarry = exact - double(due);
            break;
        }
        VVAL_ThreadSleep(1);
    }
    // The block about to be mixed covers the last frames due, so only the rest is skipped: 1000
    // due with a block of 480 skips 520.
    int64_t skipped = due - frames;
    d->catchUp = 0;
    if (skipped <= 0) return frames;
    VVAL_AdvanceSources(d, int32_t(skipped));
    return int32_t(skipped);
}
