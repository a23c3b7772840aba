// Fuzzes the Ogg Vorbis entry: whole-sound decoding and the stream facts of arbitrary data.
// A decoded buffer holds whole 16-bit frames of the channel count the stream gave.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/sounds/audio_decode.h"
#include "runner/audio/sounds/sound_asset.h"

namespace {

VVAL_Context* Setup() {
    static ALCdevice_struct device;
    VVAL_Context* context = vvalcCreateContext(&device);
    vvalcMakeContextCurrent(context);
    // The decoder's progress lines are not wanted on the fuzzer's output.
    std::freopen("/dev/null", "w", stdout);
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VVAL_Context* context = Setup();
    std::vector<uint8_t> bytes(data, data + size);
    SoundAsset sound;
    sound.name = "fuzz";
    sound.oggData = bytes.data();
    sound.oggLength = uint32_t(bytes.size());
    Audio_ReadOggInfo(&sound);
    int32_t id = DecompressOgg(&sound);
    if (id != 0) {
        uint32_t buffer = uint32_t(id);
        vvalBufferOwnData(buffer);
        VVAL_Buffer* b = VVAL_FindBuffer(context, buffer);
        if (b->data) {
            int32_t frameBytes = VVAL_FormatBytes(b->format) * VVAL_FormatChannels(b->format);
            if (b->size <= 0 || b->size % frameBytes != 0) std::abort();
        }
        vvalDeleteBuffers(1, &buffer);
    }
    Audio_GetALError();
    return 0;
}
