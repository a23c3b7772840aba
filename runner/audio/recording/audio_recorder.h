// Audio recording: the capture device list, recorders opened on its devices by index, their
// start and stop, and the captured bytes they hold.
#pragma once

#include <cstdint>
#include <string>

struct ALCdevice_struct;

struct AudioRecorder {
    // Opens capture on the device; capture device stays null when that fails.
    explicit AudioRecorder(const std::string& name);
    // Closes a capture device still open.
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;
    bool Start();
    // Stops and closes the capture device.
    bool Stop();

    std::string deviceName;
    ALCdevice_struct* captureDevice = nullptr;
    uint8_t capturing = 0;
};

// Rebuilds the device name list; its size.
int32_t VVAL_InputListDevices();
int32_t VVAL_InputDeviceCount();
// 0 and the name; 1 without an output or for an index not in the list.
int32_t VVAL_InputGetDeviceName(int32_t index, std::string* name);
// The recorder id capturing from the device, or -1.
int32_t VVAL_InputStart(int32_t index);
// Stops and removes the recorder: 0, or -1.
int32_t VVAL_InputStop(int32_t id);
// Every live recorder id is below it.
int32_t VVAL_InputIdBound();
// 0 and the captured bytes ready; 1 for an unknown recorder, one without a device or no output.
int32_t VVAL_InputGetAvailable(int32_t id, int32_t* bytes);
// Reads the bytes (even, not negative) into the destination: 0, or 1 on failure.
int32_t VVAL_InputGetData(int32_t id, void* destination, int32_t bytes);
// Stops every capturing recorder and empties the table (shut-down).
void VVAL_InputShutdown();
