// Capture devices of the machine: list them by name, open one with a push callback that hands
// over each captured packet, start, stop and close it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What an opened capture device delivers: interleaved 32-bit float samples of this shape.
struct AudioCaptureFormat {
    int32_t sampleRate = 0;
    int32_t channels = 0;
};

// Receives one packet of frames x channels samples; on the device's own thread.
using AudioCapturePush = void (*)(void* user, const void* data, int32_t frames);

struct AudioCaptureDevice;

// The names of the capture devices the system lists, in its order.
std::vector<std::string> AudioCapture_ListDevices();
// Opens the named device paused, asking for mono at the rate; the rate and channels the device
// keeps go to *format. Null when it cannot open.
AudioCaptureDevice* AudioCapture_Open(const char* name, int32_t sampleRate, AudioCapturePush push,
                                      void* user, AudioCaptureFormat* format);
// Lets the device push its packets.
void AudioCapture_Run(AudioCaptureDevice* device);
// Waits for a running push to return, then closes the device; false when it was not open.
bool AudioCapture_Close(AudioCaptureDevice* device);
