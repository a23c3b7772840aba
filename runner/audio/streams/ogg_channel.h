// A stream channel: the Ogg Vorbis decoder open on a sound's data in memory or on a file, and
// for a channel of the stream threads its two alternating buffers on a pool source, its commands
// from the main thread and the position records of the buffers it queued.
#pragma once

#include <tremor/ivorbisfile.h>

#include <cstdint>
#include <deque>
#include <vector>

class COggThread;
struct SoundAsset;
struct SoundVoice;

enum : int32_t {
    OGG_CHANNEL_CLOSED = 0,
    OGG_CHANNEL_OPENING = 1,
    OGG_CHANNEL_OPENED = 2,
    OGG_CHANNEL_PLAYING = 3,
    OGG_CHANNEL_LOOPING = 4,
    // The data is exhausted; the queued buffers still play out.
    OGG_CHANNEL_EXHAUSTED = 5,
};

// Channel commands: bit 0 plays (bit 1 looping, bit 2 from the start offset); 4 alone seeks.
enum : uint8_t {
    OGG_COMMAND_PLAY = 1,
    OGG_COMMAND_LOOP = 2,
    OGG_COMMAND_OFFSET = 4,
    OGG_COMMAND_STOP = 8,
    OGG_COMMAND_PAUSE = 16,
    OGG_COMMAND_RESUME = 32,
};

constexpr int32_t OGG_BLOCK_BYTES = 16384;

// From this frame of a queued buffer on, the buffer holds the sound from this sample position.
struct SOggPositionRecord {
    int64_t frame = 0;
    int64_t position = 0;
};

struct SOggChannel {
    COggThread* owner = nullptr;
    OggVorbis_File decoder{};
    vorbis_info* info = nullptr;
    uint8_t* pcm = nullptr;
    uint8_t* halves[2] = {};
    int32_t currentHalf = 0;
    uint32_t buffers[2] = {};
    uint32_t sourceId = 0;
    int32_t channelIndex = -1;
    SoundAsset* sound = nullptr;
    SoundVoice* voice = nullptr;
    // Read position in the sound's data, for the memory callbacks.
    uint32_t readPosition = 0;
    int32_t state = OGG_CHANNEL_CLOSED;
    uint8_t loop = 0;
    int32_t playOffsetMs = 0;
    int64_t decodePosition = 0;
    int64_t totalLength = 0;
    int64_t loopStart = 0;
    // 0 or less: the total length.
    int64_t loopEnd = 0;
    // One list per buffer queued on the source, in queue order.
    std::deque<std::vector<SOggPositionRecord>> positions;
    uint8_t buffersMade = 0;
    uint8_t active = 0;
    // 0 stopped, 1 playing, 2 paused, as the thread last settled it.
    int32_t playState = 0;
    std::deque<uint8_t> commands;
    uint64_t commandsThisTick = 0;
    SoundAsset* pendingSound = nullptr;
    SoundVoice* pendingVoice = nullptr;
    uint32_t listenerMask = 1;
    int32_t startOffsetMs = 0;
    float startOffsetSeconds = 0.0f;
    // Sync-group tracks: the gain last mixed, the sample position and the length in samples.
    float gainLastMixed = 1.0f;
    int64_t trackPosition = 0;
    int64_t trackLength = INT64_MAX;

    // Copies the open stream's rate, channels and length into the sound.
    void ReadStreamInfo();
    // Binds the channel to a layer source: two buffers and the PCM block.
    void Init(uint32_t source);
    void Destroy();
    // Thread side: begins playing an opened stream.
    void Start();
    // Decodes the next block into the buffer; the bytes uploaded.
    int32_t Fill(uint32_t buffer, bool looping);
    // Refills played buffers and notices the end of the data.
    void Update(bool looping);
    void Stop();
    void SetLoopStartSeconds(double seconds);
    void SetLoopEndSeconds(double seconds);
    void SetLooping(bool flag);
    // Opening, opened or playing.
    bool IsBusy() const { return state >= OGG_CHANNEL_OPENING && state <= OGG_CHANNEL_LOOPING; }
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
