// The output devices: the system's default device through the platform layer, or the null
// device that keeps time when none opens; opening, closing and switching them.
#pragma once

#include "runner/audio/mixer/vval_device.h"

#include <cstdint>

// Keeps sources moving in real time and throws the frames away.
struct ALCdevice_null final : ALCdevice_struct {
    ~ALCdevice_null() override;
    void StartThread() override;
    void StopThread() override;

    void* thread = nullptr;
    void* mixBuffer = nullptr;
};

// The machine's default output device; the platform layer's thread pulls the frames.
struct ALCdevice_system final : ALCdevice_struct {
    ~ALCdevice_system() override;
    void OpenPlayback(const char* name) override;
    void StopPlayback() override;
    void StartPlayback() override;
    void StopThread() override;

    bool open = false;
};

// Opens the output device and makes a current context on it; false while that context lives.
bool Audio_InitDevice();
// The system device when it opens, else the null device.
ALCdevice_struct* Audio_OpenDevice(const char* name);
bool Audio_CloseDevice(ALCdevice_struct* device);
// True once after the default device changed (one switch per burst of changes).
bool Audio_TakeDeviceChanged();
// From the system's notification: the default output device changed.
void VVAL_SignalDeviceChanged();
// After a switch: waits until a period is due since the last pass on the old device, then
// moves the sources on by the time lost. Returns the frames skipped.
int32_t VVAL_DeviceCatchUp(ALCdevice_struct* device, int32_t frames);
