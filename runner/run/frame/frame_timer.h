// Timer-driven frames, the live wallpaper's mode for desktop mouse input: a one-shot frame timer
// on the runner's clock runs each frame and is armed again for the next, and the main loop waits
// for input or the timer instead of ticking on its own.
#pragma once

// Switches the mode. On: the frame timer is made and armed, and frame sleep is off so that the
// timer alone paces the frames. Off: the timer is dropped and frame sleep is on again.
void Run_SetMouseHookMode(bool on);
// Whether frames follow the frame timer.
bool Run_TimerDriven();
// Arms the frame timer one frame period of the frame clock from now; nothing without a timer.
void Run_ArmFrameTimer();
// The frame timer's expiry: one frame tick, then the timer armed again.
void Run_TimerCallback();
// The main loop's wait in timer-driven mode: for a message or the frame timer, at most 33 ms;
// the timer's frame runs when it is due.
void Run_WaitForFrameTimer();
