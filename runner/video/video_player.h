// The video player: one video at a time, decoded on the pipeline's thread into the grabber's
// frame buffer, its sound in the audio layer, and the "video_start" and "video_end" events.
#pragma once

#include <cstdint>

// The asynchronous event subtype of the video events.
constexpr int32_t ASYNC_EVENT_SOCIAL = 70;

enum VideoState : int32_t {
    VIDEO_STATE_NEW = 0,
    VIDEO_STATE_PREPARING = 1,
    VIDEO_STATE_PLAYING = 2,
    VIDEO_STATE_STOPPED = 4,
    VIDEO_STATE_PAUSED = 5,
    VIDEO_STATE_CLOSE_REQUESTED = 6,
    VIDEO_STATE_CLOSING = 7,
    VIDEO_STATE_CLOSED = 8,
    VIDEO_STATE_FINISHED = 9,
};

// Opens and starts the file at the readable path; nothing while another video is open.
void Video_Open(const char* path);
// A playing or paused video is asked to close; nothing otherwise.
void Video_RequestClose();
// The frame step: applies a requested volume, closes and finishes the video.
void Video_Update();
void Video_Pause();
void Video_Resume();
void Video_SeekTo(double milliseconds);
void Video_SetVolume(double volume);
double Video_GetVolume();
void Video_EnableLoop(double flag);
int32_t Video_IsLooping();
double Video_GetDuration();
double Video_GetPosition();
// 1 preparing, 2 playing, 3 paused, else 0.
int32_t Video_GetStatus();
int32_t Video_GetFormat();
int32_t Video_GetWidth();
int32_t Video_GetHeight();
// -1 without a player or once it has finished, else 0.
int32_t Video_GetErrorState();
// Copies up to width x height x 4 bytes of the latest frame; the bytes copied (0 before the
// first frame), or -1 without a player.
int32_t Video_CopyFrame(uint8_t* destination, int32_t width, int32_t height);
// The player's state; -1 without one.
int32_t Video_State();
// Releases the player at the end of the run.
void Video_Shutdown();
