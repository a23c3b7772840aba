// The RIFF WAVE and Ogg page walkers behind a sound entry's kind and length.
#include "tools/datafile/sound_probe.h"

#include <cstring>

namespace datafile {

namespace {

// Finds a sound's kind and playing time by stepping through its container, with no audio decoded.
// SoundProbe_Read picks a walker by the first four bytes, and each walker checks that a chunk or
// page fits in the bytes left before it reads or steps over it. Both write info only at the point
// of success, so a failed probe leaves it as it was and puts the reason in error.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

bool ProbeWav(const std::vector<uint8_t>& b, SoundFileInfo& info, std::string& error) {
    if (b.size() < 12 || std::memcmp(&b[8], "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = U32(&b[at + 4]);
        const uint8_t* body = &b[at + 8];
        // The loop condition keeps at + 8 within the file, so this subtraction cannot wrap,
        // whereas adding a huge size to at could.
        if (size > b.size() - at - 8) return Fail(error, "a chunk runs past the end of the file");
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            if (size < 16) return Fail(error, "the format chunk is too short");
            if (U16(body) != 1) return Fail(error, "the samples are not PCM");
            channels = U16(body + 2);
            rate = U32(body + 4);
            bits = U16(body + 14);
            if (channels < 1 || channels > 2) return Fail(error, "not one or two channels");
            if (bits != 8 && bits != 16) return Fail(error, "samples are not 8 or 16 bits");
            if (rate == 0) return Fail(error, "the sample rate is 0");
            haveFormat = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            // The length is worked out from the format fields, so they must be known by now; the
            // walk ends at the first data chunk.
            if (!haveFormat) return Fail(error, "the data chunk comes before the format chunk");
            info.kind = SoundFileKind::Wav;
            // The integer division drops a partial last frame. For 16-bit stereo at 44100 Hz,
            // 176400 bytes make 44100 frames of 4 bytes, or 1.0 second.
            info.length = float(double(size / (channels * (bits / 8u))) / double(rate));
            return true;
        }
        // RIFF pads an odd-sized chunk to an even length without counting the pad byte: a size of
        // 5 advances by 14.
        at += 8 + uint64_t(size) + (size & 1);
    }
    return Fail(error, "no data chunk");
}

// Walks the pages: the first packet must be the Vorbis identification header, and the last
// page's granule position counts the samples.
bool ProbeOgg(const std::vector<uint8_t>& b, SoundFileInfo& info, std::string& error) {
    uint32_t rate = 0;
    int64_t samples = -1;
    for (size_t at = 0; at < b.size();) {
        if (b.size() - at < 27 || std::memcmp(&b[at], "OggS", 4) != 0)
            return Fail(error, "a page is cut short or malformed");
        // The page body has no length field of its own; it is the sum of the segment table that
        // follows the 27-byte header.
        const size_t segments = b[at + 26];
        if (b.size() - at - 27 < segments) return Fail(error, "a page is cut short");
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += b[at + 27 + i];
        const size_t start = at + 27 + segments;
        if (b.size() - start < body) return Fail(error, "a page is cut short");
        if (at == 0) {
            // Sixteen bytes reach just past the sample rate, which sits at bytes 12 to 15 of the
            // identification header.
            if (body < 16 || b[start] != 1 || std::memcmp(&b[start + 1], "vorbis", 6) != 0)
                return Fail(error, "not an Ogg Vorbis stream");
            rate = U32(&b[start + 12]);
            if (rate == 0) return Fail(error, "the sample rate is 0");
        }
        int64_t granule;
        std::memcpy(&granule, &b[at + 6], 8);
        // A position of -1 marks a page on which no packet ends, so the last usable value is kept:
        // 96000 at 48000 Hz gives 2.0 seconds.
        if (granule >= 0) samples = granule;
        at = start + body;
    }
    if (samples < 0) return Fail(error, "no page gives the sample count");
    info.kind = SoundFileKind::OggVorbis;
    info.length = float(double(samples) / double(rate));
    return true;
}

} // namespace

bool SoundProbe_Read(const std::vector<uint8_t>& bytes, SoundFileInfo& info, std::string& error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return ProbeWav(bytes, info, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return ProbeOgg(bytes, info, error);
    return Fail(error, "neither a WAV nor an Ogg Vorbis file");
}

} // namespace datafile
