// The input steps of the frame: the frame-level input state and the input event passes of the
// update.
#pragma once

// Collects the modeless dialogs' answers; fixes the frame's input state from the messages since
// the last frame, or from the -playback file; writes it to the -record file.
void IO_UpdateFrame();
// Copies the message level into the frame level (from IO_UpdateFrame only).
void IO_CopyMessageState();
// The devices read after the message copy: gamepads, virtual keys and the buffer recorder.
void IO_UpdateLiveDevices();
// The Keyboard, Key Press and Key Release passes.
void IO_DispatchKeyboardEvents();
// The legacy joystick pass.
void Event_DispatchJoystick();
// The gesture and Mouse passes.
void IO_DispatchMouseEvents();
