// The stream channel manager: the four stream threads over the source pool, voice operations
// turned into channel commands, the play position of stream voices, and the frame update that
// releases finished voices and frees destroyed streams.
#pragma once

#include "runner/audio/streams/ogg_sync_group.h"
#include "runner/audio/streams/ogg_thread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SoundAsset;
struct SoundVoice;

class COggAudio {
  public:
    // Four threads over the first n − (n mod 4) sources; none starts before it is needed.
    void Setup(int32_t threadCount, int32_t sourceCount);
    void Shutdown();

    // Hands the voice's sound to the channel of its source; the channel's row, or -1.
    int32_t Play(SoundAsset* sound, SoundVoice* voice);
    void Stop(int32_t sourceIndex);
    void Pause(int32_t sourceIndex);
    void Resume(int32_t sourceIndex, SoundVoice* voice);
    void Seek(int32_t sourceIndex, float seconds);
    void SetLoopStart(int32_t sourceIndex, double seconds);
    void SetLoopEnd(int32_t sourceIndex, double seconds);
    void SetLooping(int32_t sourceIndex, bool flag);
    // 0 stopped, 1 playing, 2 paused.
    int32_t ChannelState(int32_t sourceIndex);
    // Seconds into the sound.
    float Position(SoundVoice* voice);
    // Reads the sample rate, channels and length of a compressed or streamed sound.
    void ReadSoundInfo(SoundAsset* sound);
    void FrameUpdate();

    // A new sync group in the last empty slot or a new one; its index.
    int32_t CreateSyncGroup(bool loop);
    // The sync group of an index, or null.
    COggSyncGroup* SyncGroup(int32_t index);
    // Adds the sound as a track; the track's number, -1 when full, 0 without a group.
    int32_t PlayInSyncGroup(SoundAsset* sound, int32_t index);
    void DestroySyncGroup(int32_t index);
    // Seconds into the group's play, or -1.
    double SyncGroupPosition(int32_t index);
    int32_t SyncGroupSlots() const { return int32_t(m_syncGroups.size()); }
    // The sync group the audio debug view shows.
    int32_t debugSyncGroup = -1;

  private:
    // The made thread of a source index, or null.
    COggThread* ThreadOf(int32_t sourceIndex);

    std::unique_ptr<COggThread[]> m_threads;
    int32_t m_threadCount = 0;
    int32_t m_streamSources = 0;
    std::vector<std::unique_ptr<COggSyncGroup>> m_syncGroups;
};

COggAudio& Audio_OggAudio();

// A stream sound for the Ogg Vorbis file at the path; its handle.
int32_t VVAL_StreamCreate(const char* path);
// Stops its voices; the stream is freed once no channel plays it. 1, or -1.
int32_t VVAL_StreamDestroy(int32_t handle);

// The sound's sample rate and channel count, read from its data or the layer when not yet known.
int32_t Audio_SoundGetFrequency(SoundAsset* sound);
int32_t Audio_SoundGetChannels(SoundAsset* sound);

struct SyncTrackDebugRow {
    int32_t index = 0;
    std::string name;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    bool silent = false;
    int64_t position = 0;
    int64_t length = 0;
};

// The audio debug view's report of the shown sync group.
struct SyncGroupDebugInfo {
    int32_t slots = 0;
    int32_t index = -1;
    // 0 initial, 1 playing, 2 paused, 3 stopped.
    int32_t sourceState = 0;
    int32_t trackCount = 0;
    int32_t buffersQueued = 0;
    int64_t played = 0;
    float fraction = 0.0f;
    int32_t restarts = 0;
    std::vector<SyncTrackDebugRow> tracks;
};

int32_t VVAL_SyncGroupCreate(bool loop);
// Adds the sound to the group as a track; the track's number, or -1.
int32_t VVAL_SyncGroupPlay(int32_t index, int32_t handle);
void VVAL_SyncGroupStart(int32_t index);
void VVAL_SyncGroupPause(int32_t index);
void VVAL_SyncGroupResume(int32_t index);
void VVAL_SyncGroupStop(int32_t index);
bool VVAL_SyncGroupIsPlaying(int32_t index);
bool VVAL_SyncGroupIsPaused(int32_t index);
double VVAL_SyncGroupGetTrackPos(int32_t index);
void VVAL_SyncGroupDestroy(int32_t index);
void VVAL_SyncGroupSetDebug(int32_t index);
// 1 when the shown index names no group.
int32_t VVAL_SyncGroupGetDebugInfo(SyncGroupDebugInfo* out);
int32_t VVAL_SyncGroupGetDebugTrackCount();
