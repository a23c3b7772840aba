// The buffer recorder: selected pointer devices and the keyboard recorded frame by frame into a
// compressed file in the save area, with the random generator's state, and played back.
#pragma once

#include <cstdint>

// Frame contents: bit 0 pointer device 0, bit 1 all ten (before bit 0), bit 2 the keyboard.
constexpr int32_t PLAYBACK_FLAG_DEVICE0 = 0x1;
constexpr int32_t PLAYBACK_FLAG_DEVICES = 0x2;
constexpr int32_t PLAYBACK_FLAG_KEYBOARD = 0x4;
constexpr int32_t INPUT_PLAYBACK_VERSION = 20817;

struct InputPlayback {
    char* name = nullptr; // from the last loaded file
    int32_t reserved = 0;
    int32_t recordBuffer = -1;
    int32_t playBuffer = -1;
    int32_t frameCount = 0;
    int32_t frameCountPosition = 0;
    int32_t size = 0;
    int32_t flags = 0;
    int32_t framesDone = 0;
    bool playing = false;
    bool recording = false;
};

extern InputPlayback g_InputPlayback;

// Reads a recording from the bundle or the save area into the play buffer; false when it is
// missing, unreadable or of another version (nothing is then changed).
bool InputPlayback_Load(const char* name);
void InputPlayback_StartPlayback();
void InputPlayback_StartRecording(int32_t flags);
// Per frame, after the frame level is complete.
void InputPlayback_RecordFrame();
void InputPlayback_PlayFrame();
// Stops recording and writes the compressed recording to the save area; a recording that
// cannot be written is reported and kept.
void InputPlayback_Save(const char* name);
// Frees the buffers and the name.
void InputPlayback_Free();
