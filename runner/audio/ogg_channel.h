// A stream channel's decoder side: the Ogg Vorbis decoder open on a sound's data in memory or
// on a file, with the facts of the stream.
#pragma once

#include <tremor/ivorbisfile.h>

#include <cstdint>

struct SoundAsset;

enum : int32_t { OGG_CHANNEL_CLOSED = 0, OGG_CHANNEL_OPENED = 2 };

struct SOggChannel {
    OggVorbis_File decoder{};
    vorbis_info* info = nullptr;
    SoundAsset* sound = nullptr;
    // Read position in the sound's data, for the memory callbacks.
    uint32_t readPosition = 0;
    int32_t state = OGG_CHANNEL_CLOSED;

    // Copies the open stream's rate, channels and length into the sound.
    void ReadStreamInfo();
};

// Decoder callbacks over the channel's sound data.
size_t OggMem_Read(void* destination, size_t size, size_t count, void* channel);
int OggMem_Seek(void* channel, ogg_int64_t offset, int origin);
int OggMem_Close(void* channel);
long OggMem_Tell(void* channel);
// The callbacks above as a set.
ov_callbacks OggMem_Callbacks();

// Opens the decoder on a file the file hook opened; the file is closed on failure.
int Ogg_OpenFile(void* file, SOggChannel* channel);
