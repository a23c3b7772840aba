// The RIFF WAVE parser: finds the format and data chunks, never reading past the image.
#include "runner/audio/sounds/audio_decode.h"

#include "runner/audio/mixer/vval.h"

#include <cstring>

namespace {

// Turns a WAV image held in memory into a filled mixer buffer. Audio_BufferFromWAV wraps the image
// in a reader, Audio_WAVParse walks its chunks to collect the format, and the first data chunk
// goes to Audio_ALFormatFor, which makes the buffer and returns its id. Each failure along the way
// ends in 0.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Moves the cursor and the remaining count together, or changes neither when too few bytes are
// left.
bool Take(WAVReader* r, uint64_t bytes) {
    if (r->remaining < bytes) return false;
    r->cursor += bytes;
    r->remaining -= bytes;
    return true;
}

} // namespace

int32_t Audio_BufferFromWAV(const void* image, uint64_t length) {
    WAVReader reader{length, static_cast<const uint8_t*>(image)};
    return Audio_WAVParse(&reader);
}

int32_t Audio_WAVParse(WAVReader* r) {
    if (r->remaining < 12) return 0;
    if (std::memcmp(r->cursor, "RIFF", 4) != 0 || std::memcmp(r->cursor + 8, "WAVE", 4) != 0)
        return 0;
    Take(r, 12);
    bool haveFormat = false;
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    while (r->remaining >= 8) {
        const uint8_t* header = r->cursor;
        uint32_t size = ReadU32(header + 4);
        Take(r, 8);
        // Checked before the body is read, so the format fields and the sample data handed on lie
        // inside the image.
        if (r->remaining < size) return 0;
        const uint8_t* body = r->cursor;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            haveFormat = true;
            if (size < 16) return 0;
            tag = ReadU16(body);
            channels = ReadU16(body + 2);
            rate = ReadU32(body + 4);
            bits = ReadU16(body + 14);
            if (tag != 1) return 0;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // The sample layout comes from the format chunk, so data that precedes it is refused.
            if (!haveFormat) return 0;
            return Audio_ALFormatFor(body, size, channels, bits, int32_t(rate));
        }
        Take(r, size);
        // RIFF pads odd chunks to an even length: a chunk of 5 bytes advances the cursor by 6. At
        // the very end a missing pad byte is harmless, because the loop then stops.
        if (size & 1) Take(r, 1);
    }
    return 0;
}

int32_t Audio_ALFormatFor(const void* samples, uint32_t bytes, int32_t channels, int32_t bits,
                          int32_t sampleRate) {
    uint32_t id = 0;
    vvalGenBuffers(1, &id);
    if (Audio_GetALError() != AL_NO_ERROR || id == 0) return 0;
    int32_t format = 0;
    if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
    if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
    if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
    if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;
    // Sizes beyond the layer's 32-bit range are refused like any other bad size.
    int32_t size = bytes > uint32_t(INT32_MAX) ? -1 : int32_t(bytes);
    vvalBufferData(id, format, samples, size, sampleRate);
    if (Audio_GetALError() != AL_NO_ERROR) {
        // The generated buffer has no other owner yet, so it must be deleted here before reporting
        // failure.
        vvalDeleteBuffers(1, &id);
        return 0;
    }
    return int32_t(id);
}
