// Reads what a sound entry needs from a sound file: its kind and its length in seconds. WAV
// files must hold PCM samples the runner plays (8 or 16 bits, one or two channels); Ogg files
// must carry a Vorbis stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

enum class SoundFileKind { Wav, OggVorbis };

struct SoundFileInfo {
    SoundFileKind kind = SoundFileKind::Wav;
    float length = 0; // seconds
};

// False with the reason in `error` when the bytes are no sound file of those kinds.
bool SoundProbe_Read(const std::vector<uint8_t>& bytes, SoundFileInfo& info, std::string& error);

} // namespace datafile
