// WAV files of given 16-bit mono samples at 48 kHz, written by Python's wave module, and Ogg
// Vorbis files oggenc makes of them, for sounds the tests put in data files and group files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StoredSound {
    // The file's bytes.
    std::vector<uint8_t> wav;
    std::vector<int16_t> samples;
};

// Writes <folder>/<name>.wav and returns its bytes with the samples.
StoredSound StoredSound_Wav(const std::string& folder, const std::string& name,
                            const std::vector<int16_t>& samples);
// Encodes the samples with oggenc into <folder>/<name>.ogg; the file's bytes, with the samples
// oggdec decodes from it.
StoredSound StoredSound_Ogg(const std::string& folder, const std::string& name,
                            const std::vector<int16_t>& samples);
