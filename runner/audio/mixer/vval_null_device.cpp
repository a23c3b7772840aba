// The null output device: mixes one period whenever a period of time has passed.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/mixer/vval_mix.h"
#include "runner/audio/mixer/vval_output.h"

#include <cmath>

namespace {

void NullMixThread(void* argument) {
    auto* d = static_cast<ALCdevice_null*>(argument);
    int32_t frameBytes = VVAL_FormatBytes(d->format) * d->outputChannels;
    d->mixBuffer = VVAL_Alloc(size_t(frameBytes) * d->updateSize);
    int64_t start = VVAL_NowNs();
    double period = double(d->updateSize) / double(d->frequency);
    int64_t periodNs = int64_t(std::trunc(period * 1e6)) * 1000;
    while (!VVAL_ThreadShouldStop(&d->thread)) {
        int64_t due = int64_t(std::trunc(double(VVAL_NowNs() - start) / 1e9 * d->frequency));
        if (due < int64_t(d->updateSize)) {
            VVAL_ThreadSleep(1);
            continue;
        }
        while (due >= int64_t(d->updateSize)) {
            VVAL_MixDevice(d, d->mixBuffer, int32_t(d->updateSize), true);
            VVAL_AdvanceSources(d, int32_t(d->updateSize));
            due -= d->updateSize;
            start += periodNs;
        }
    }
}

} // namespace

ALCdevice_null::~ALCdevice_null() {
    StopThread();
    if (mixBuffer) VVAL_Free(mixBuffer);
}

// Any earlier thread is joined first; the new one is made straight into the device's holder,
// which the hook fills before the thread runs, so the thread never reads a holder being written.
void ALCdevice_null::StartThread() {
    VVAL_ThreadHandleRelease(&thread);
    VVAL_ThreadCreate(&thread, NullMixThread, this);
}

void ALCdevice_null::StopThread() {
    VVAL_ThreadJoin(&thread);
}
