// Start-up and shut-down of the input state, and the live devices run after the message copy.
#include "runner/core/threads/game_clock.h"
#include "runner/input/gamepad_mapping.h"
#include "runner/input/gamepad_slots.h"
#include "runner/input/gesture.h"
#include "runner/input/input_playback.h"
#include "runner/input/io_frame.h"
#include "runner/input/io_record_file.h"
#include "runner/input/io_state.h"
#include "runner/input/virtual_keys.h"

// Resets the input state at start-up, releases what hangs on it at shut-down, and runs the live
// devices each frame after the message copy.
void IO_Init() {
    g_IOState = InputState();
    for (TouchSlot& slot : g_PointerSlots)
        slot = TouchSlot();
    // Each key starts mapped to itself; a zeroed map would turn every key into key 0.
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
        g_IOState.keyMap[k] = k;
    IO_OpenRecordFile();
    GameClock_FollowFrames(IO_PlaybackFileOn());
    VirtualKey_CreateTable();
}

void IO_Shutdown() {
    Gamepad_Shutdown();
    Gesture_DeleteAll();
    Gamepad_FreeMappings();
    IO_CloseRecordFile();
    InputPlayback_Free();
    VirtualKey_CreateTable();
}

void IO_ReadOptions(const char*) {}

void IO_UpdateLiveDevices() {
    XInput_Poll();
    VirtualKey_Update();
    // Comes after the gamepads and virtual keys have been updated. Recording wins if both flags
    // are set.
    if (g_InputPlayback.recording)
        InputPlayback_RecordFrame();
    else if (g_InputPlayback.playing)
        InputPlayback_PlayFrame();
}
