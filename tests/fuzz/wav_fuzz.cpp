// Fuzzes the WAV parser: an accepted image becomes a buffer whose samples lie inside the image,
// in a whole number of frames of the format it names.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/sounds/audio_decode.h"

namespace {

VVAL_Context* Setup() {
    static ALCdevice_struct device;
    VVAL_Context* context = vvalcCreateContext(&device);
    vvalcMakeContextCurrent(context);
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VVAL_Context* context = Setup();
    // An exact-size copy, so a read past the image is caught.
    std::vector<uint8_t> image(data, data + size);
    int32_t id = Audio_BufferFromWAV(image.data(), image.size());
    if (id == 0) {
        if (context->bufferHead) std::abort();
        return 0;
    }
    VVAL_Buffer* b = VVAL_FindBuffer(context, uint32_t(id));
    const auto* samples = static_cast<const uint8_t*>(b->data);
    int32_t frameBytes = VVAL_FormatBytes(b->format) * VVAL_FormatChannels(b->format);
    if (b->size <= 0 || frameBytes == 0 || b->size % frameBytes != 0) std::abort();
    if (samples < image.data() || samples + b->size > image.data() + image.size()) std::abort();
    uint32_t sum = 0;
    for (int32_t i = 0; i < b->size; ++i)
        sum += samples[i];
    volatile uint32_t sink = sum;
    (void)sink;
    uint32_t buffer = uint32_t(id);
    vvalDeleteBuffers(1, &buffer);
    Audio_GetALError();
    return 0;
}
