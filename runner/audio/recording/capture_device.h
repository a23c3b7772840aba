// Capture devices of the audio layer: the list of the system's capture devices by name, a device
// that converts each captured packet to 16-bit mono and keeps it in a ring, and the device-level
// string and integer queries.
#pragma once

#include "runner/audio/mixer/vval_device.h"

#include <atomic>
#include <cstdint>
#include <string>

struct AudioCaptureDevice;
struct CaptureRing;

enum : int32_t {
    ALC_CAPTURE_DEVICE_SPECIFIER = 0x310,
    ALC_CAPTURE_SAMPLES = 0x312,
    ALC_DEVICE_SPECIFIER = 0x1005,
    ALC_INVALID_DEVICE = 0xA001,
};

constexpr int32_t CAPTURE_PACKET_SAMPLES = 2048;
constexpr int32_t CAPTURE_OUTPUT_RATE = 16000;

struct ALCdevice_capture_system final : ALCdevice_struct {
    ~ALCdevice_capture_system() override;

    // Opens the capture at the frequency with a ring of bufferFrames 16-bit samples.
    void OpenCapture(int32_t frequency, int32_t bufferFrames);
    void StartCapture() { capturing = 1; }
    void StopCapture() { capturing = 0; }
    void CloseCapture();
    int32_t AvailableCaptureFrames();
    uint32_t ReadCapture(void* destination, int32_t frames);
    // Converts one packet of the stream format into the ring; on the device's thread.
    void TakePacket(const void* data, int32_t frames);

    std::string deviceName;
    CaptureRing* ring = nullptr;
    AudioCaptureDevice* endpoint = nullptr;
    int32_t captureFrequency = CAPTURE_OUTPUT_RATE;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    std::atomic<uint8_t> capturing = 0;
    float scratch[CAPTURE_PACKET_SAMPLES] = {};
    int16_t output[CAPTURE_PACKET_SAMPLES] = {};
};

// Converts float frames of the format (channels, bits) into 16-bit mono at 16000 Hz: mono and
// stereo 32-bit are handled. The samples written, or -1 for another format. The frames fit the
// packet limits (VVAL_CapturePacketFrames).
int32_t VVAL_ConvertCapturePacket(const float* packet, int32_t frames, int32_t channels,
                                  int32_t bitsPerSample, int32_t frequency, int16_t* output);

// The most frames of the format converted at once, so that input and output fit a packet.
int32_t VVAL_CapturePacketFrames(int32_t channels, int32_t bitsPerSample, int32_t frequency);

// Rebuilds the process-wide name list: names ended by a zero byte, the list by an empty name.
const char* VVAL_EnumerateCaptureDevices();
// A device opened on the named entry of the last list, or null.
ALCdevice_capture_system* VVAL_CaptureOpenByName(const char* name);

const char* vvalcGetString(ALCdevice_struct* device, int32_t param);
void vvalcGetIntegerv(ALCdevice_struct* device, int32_t param, int32_t size, int32_t* out);
// Opens the named capture device; the frequency, format and buffer size are not used. Null
// (and an error) when it cannot open.
ALCdevice_struct* vvalcCaptureOpenDevice(const char* name, int32_t frequency, int32_t format,
                                         int32_t bufferSize);
void vvalcCaptureStart(ALCdevice_struct* device);
// Reads up to samples 16-bit samples; the bytes read.
uint32_t vvalcCaptureSamples(ALCdevice_struct* device, void* destination, int32_t samples);
// Stops, closes and frees the device.
bool vvalcCaptureCloseDevice(ALCdevice_struct* device);
