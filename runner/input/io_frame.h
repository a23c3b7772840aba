// The input steps of the frame: the frame-level input state, the operating system's pause
// event, and the input event passes of the update.
#pragma once

// Fixes the frame's input state from the messages since the last frame.
void IO_UpdateFrame();
// Latches the operating system's pause event asked for since the last frame.
void OS_UpdatePauseEvent();
// Whether the last latch found a pause event.
bool OS_PauseEventLatched();
// The Keyboard, Key Press and Key Release passes.
void IO_DispatchKeyboardEvents();
// The legacy joystick pass.
void Event_DispatchJoystick();
// The gesture and Mouse passes.
void IO_DispatchMouseEvents();
