// The sound manager's record of a sound: its encoded data, the layer buffer that plays it, and
// the facts known about it.
#pragma once

#include "runner/audio/sounds/gain_fader.h"

#include <cstdint>
#include <string>

struct SoundVoice;

struct SoundAsset {
    std::string name;
    GainFader gain{1.0f};
    float pitch = 1.0f;
    double loopStart = 0.0;
    // Seconds; 0 means the end of the sound.
    double loopEnd = 0.0;
    // The stored image: a 32-bit little-endian byte count, then a WAV or Ogg Vorbis file. Not
    // owned.
    const uint8_t* encodedData = nullptr;
    // Position of the sound's data in its group's audio file.
    // The script buffer a buffer sound was made from.
    int32_t bufferId = 0;
    int32_t indexInGroup = 0;
    int32_t alBuffer = -1;
    uint8_t streamed = 0;
    uint8_t compressed = 0;
    uint8_t decompressOnLoad = 0;
    // A stream whose destroy waits for its channels to finish.
    uint8_t destroyPending = 0;
    // The Ogg Vorbis bytes inside the encoded data.
    const uint8_t* oggData = nullptr;
    uint32_t oggLength = 0;
    // The file a streamed sound is read from.
    std::string filePath;
    // Seconds, -1 when unknown.
    float length = 0.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    // Seconds; where a voice starts when its request gives no offset.
    float defaultStartPosition = 0.0f;
    int32_t groupId = 0;
    // Play queues: the sample type and channel code of their buffers, the voice that plays
    // them, and whether each finished buffer is reported.
    int32_t queueSampleType = 0;
    int32_t queueChannelCode = 0;
    SoundVoice* queueVoice = nullptr;
    uint8_t isQueue = 0;
    uint8_t queueNotify = 0;

    // Plays through the stream channels rather than a buffer of its own.
    bool PlaysThroughStreams() const { return streamed || compressed; }
};
