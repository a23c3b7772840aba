// Sound data into audio-layer buffers: RIFF WAVE images played in place, and Ogg Vorbis data
// decoded whole; and the facts of Ogg Vorbis sounds.
#pragma once

#include <cstdint>

struct SoundAsset;

struct WAVReader {
    uint64_t remaining = 0;
    const uint8_t* cursor = nullptr;
};

// A buffer over the samples of the WAV image (not copied); 0 on any failure.
int32_t Audio_BufferFromWAV(const void* image, uint64_t length);
int32_t Audio_WAVParse(WAVReader* reader);
// A buffer over the PCM samples; 0 for a layout the layer cannot play.
int32_t Audio_ALFormatFor(const void* samples, uint32_t bytes, int32_t channels, int32_t bits,
                          int32_t sampleRate);

// The text of a decoder result code.
const char* Ogg_ErrorText(int code);
// Decodes the sound's Ogg Vorbis data into one 16-bit buffer, which takes the block; 0 on failure.
int32_t DecompressOgg(SoundAsset* sound);
// Reads the sound's rate, channels and length without playing it.
void Audio_ReadOggInfo(SoundAsset* sound);
