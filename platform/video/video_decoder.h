// Video files: open one, read its pictures as packed YUY2 rows and its sound as 16-bit samples
// in presentation order, and seek.
#pragma once

#include <cstdint>

struct VideoDecoder;

struct VideoStreamInfo {
    // 0 x 0 without a video stream.
    int32_t width = 0;
    int32_t height = 0;
    // In 100-nanosecond units; 0 when the file does not say.
    uint64_t duration = 0;
    bool seekable = false;
    // 0 without a sound stream; one or two channels.
    int32_t audioRate = 0;
    int32_t audioChannels = 0;
};

enum VideoReadResult : int32_t {
    VIDEO_READ_PICTURE = 0,
    VIDEO_READ_AUDIO = 1,
    VIDEO_READ_END = 2,
    VIDEO_READ_ERROR = 3,
};

// What a read produced; the bytes belong to the decoder until its next read.
struct VideoSample {
    // Presentation time in 100-nanosecond units.
    int64_t time = 0;
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    // Pictures: the row stride in bytes (two bytes per pixel) and the size.
    int32_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Sound: interleaved frames of the stream's channels.
    int32_t frames = 0;
};

// Opens the file (or an http/https address); null when it cannot be read as a video.
VideoDecoder* VideoDecoder_Open(const char* path, VideoStreamInfo* info);
// Decodes on to the next picture or block of sound.
VideoReadResult VideoDecoder_Read(VideoDecoder* decoder, VideoSample* sample);
// Moves to the position (100-nanosecond units); false when the file cannot seek there.
bool VideoDecoder_Seek(VideoDecoder* decoder, uint64_t position);
void VideoDecoder_Close(VideoDecoder* decoder);
