// The audio front end's buffer sounds, play queues, streams and sync groups.
#pragma once

#include <cstdint>

// Checks the buffer region; a script error and -1 for the first check that fails.
int32_t Audio_BufferSoundCreate(int32_t buffer, int32_t format, int32_t rate, int32_t offset,
                                int32_t length, int32_t channels);
bool Audio_BufferSoundFree(int32_t handle);
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels, bool notify);
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
bool Audio_FreePlayQueue(int32_t queue);
// An Audio Playback event per finished or dropped queue region.
void Audio_PostQueueEvents();
int32_t Audio_CreateStream(const char* name);
int32_t Audio_DestroyStream(int32_t handle);
int32_t Audio_CreateSyncGroup(bool loop);
void Audio_DestroySyncGroup(int32_t index);
int32_t Audio_PlayInSyncGroup(int32_t index, int32_t sound);
void Audio_StartSyncGroup(int32_t index);
void Audio_PauseSyncGroup(int32_t index);
void Audio_ResumeSyncGroup(int32_t index);
void Audio_StopSyncGroup(int32_t index);
double Audio_SyncGroupGetTrackPos(int32_t index);
bool Audio_SyncGroupIsPlaying(int32_t index);
bool Audio_SyncGroupIsPaused(int32_t index);
