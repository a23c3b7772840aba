// Capture devices: the name list kept from the last listing, opening by name through the
// platform's capture layer, the packet step that fills the ring, and the alc entry points.
#include "runner/audio/recording/capture_device.h"

#include "platform/audio/audio_capture.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/recording/capture_ring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lists the system's capture devices in one fixed text block, opens a device picked from that
// block by name, and turns its packets into 16-bit samples kept in a ring. The name block and the
// endpoint list are process-wide and filled together, and an open searches the last listing, so a
// listing has to come first. After an open the platform layer calls Push, which leads to
// TakePacket and the ring's write end. The vvalc calls that work on an open device check its
// pointer first, and samples leave through ReadCapture.
constexpr size_t kNameListBytes = 1024;
// At the output rate of 16000 Hz, 32000 samples are two seconds of sound.
constexpr int32_t kCaptureBufferFrames = 32000;
// The failure code printed when the system cannot open the endpoint.
constexpr uint32_t kOpenFailed = 0x80004005;

char g_CaptureNames[kNameListBytes];
// Entry n belongs to the n-th name in g_CaptureNames; VVAL_CaptureOpenByName counts names to find
// it.
std::vector<std::string> g_CaptureEndpoints;

// The user pointer is the device that OpenCapture hands over as this, so the cast must name that
// same type.
void Push(void* user, const void* data, int32_t frames) {
    static_cast<ALCdevice_capture_system*>(user)->TakePacket(data, frames);
}

// A null device and a device of another kind both come out as null, so callers need just one test.
ALCdevice_capture_system* AsCapture(ALCdevice_struct* device) {
    return dynamic_cast<ALCdevice_capture_system*>(device);
}

} // namespace

ALCdevice_capture_system::~ALCdevice_capture_system() {
    // The endpoint closes before the ring goes, because its packets are written into that ring.
    CloseCapture();
    CaptureRing_Destroy(ring);
}

void ALCdevice_capture_system::OpenCapture(int32_t frequency, int32_t bufferFrames) {
    AudioCaptureFormat format;
    // The ring is made before the endpoint opens, since TakePacket writes to it. After a failed
    // open it stays with the device until the destructor frees it.
    ring = CaptureRing_Create(uint64_t(bufferFrames) * 2);
    captureFrequency = frequency;
    endpoint = AudioCapture_Open(deviceName.c_str(), frequency, Push, this, &format);
    if (!endpoint) {
        std::printf("m_pDevice->Activate failed with return 0x%08x\n", kOpenFailed);
        return;
    }
    // The rate asked for gives way to the one reported by the open; TakePacket sizes its frames
    // and converts from these fields.
    captureFrequency = format.sampleRate;
    channels = format.channels;
    bitsPerSample = 32;
    std::printf("Using audio input with stream format: %d Hz - %d channel(s) - %d bits/sample\n",
                captureFrequency, channels, bitsPerSample);
    // Packets come once the stream format is known.
    AudioCapture_Run(endpoint);
}

void ALCdevice_capture_system::CloseCapture() {
    AudioCapture_Close(endpoint);
    endpoint = nullptr;
}

// Samples are mono and two bytes each, so 3200 readable bytes count as 1600 frames.
int32_t ALCdevice_capture_system::AvailableCaptureFrames() {
    return int32_t(CaptureRing_Available(ring) / 2);
}

// Takes frames but answers in bytes: 1600 frames ask the ring for 3200 bytes, and fewer come back
// when it holds less.
uint32_t ALCdevice_capture_system::ReadCapture(void* destination, int32_t frames) {
    return CaptureRing_Read(ring, static_cast<uint8_t*>(destination), uint32_t(frames) * 2);
}

void ALCdevice_capture_system::TakePacket(const void* data, int32_t frames) {
    // Stereo at 32 bits gives 2 * 32 / 8 = 8 bytes a frame.
    const int32_t frameBytes = channels * bitsPerSample / 8;
    const int32_t limit = VVAL_CapturePacketFrames(channels, bitsPerSample, captureFrequency);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A long packet is cut to suit the fixed scratch and output arrays: with a limit of 1000, 2500
    // frames pass as 1000, 1000 and 500.
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(limit, frames - done);
        // Before StartCapture and after StopCapture, zeros replace the packet but still go through
        // the conversion, so the ring receives silence.
        if (capturing && frameBytes > 0)
            std::memcpy(scratch, bytes + size_t(done) * frameBytes, size_t(n) * frameBytes);
        else
            std::memset(scratch, 0, sizeof scratch);
        int32_t count = VVAL_ConvertCapturePacket(scratch, n, channels, bitsPerSample,
                                                  captureFrequency, output);
        if (count < 0) {
            std::printf("Unhandled input format : %d channels, %d bits per sample\n", channels,
                        bitsPerSample);
            // Nothing fresh was converted: the packet's length goes in as silence.
            count = std::min(n, CAPTURE_PACKET_SAMPLES);
            std::memset(output, 0, size_t(count) * 2);
        }
        CaptureRing_Write(ring, reinterpret_cast<const uint8_t*>(output), uint32_t(count) * 2);
        done += n;
    }
}

const char* VVAL_EnumerateCaptureDevices() {
    std::memset(g_CaptureNames, 0, sizeof g_CaptureNames);
    g_CaptureEndpoints = AudioCapture_ListDevices();
    size_t used = 0;
    for (size_t i = 0; i < g_CaptureEndpoints.size(); ++i) {
        const std::string& name = g_CaptureEndpoints[i];
        // The name's zero byte must fit too: with 1000 bytes used, a name of 24 characters needs
        // 25 and is refused. The names already copied are still returned.
        if (used + name.size() >= kNameListBytes) {
            std::printf("out of space for device string %d\n", int32_t(i));
            return g_CaptureNames;
        }
        std::memcpy(g_CaptureNames + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    return g_CaptureNames;
}

// Walks the names of the last listing and opens the first exact match, so of two devices with
// equal names the earlier one is taken. The caller owns the device returned.
ALCdevice_capture_system* VVAL_CaptureOpenByName(const char* name) {
    int32_t n = 0;
    for (const char* entry = g_CaptureNames; *entry; entry += std::strlen(entry) + 1, ++n) {
        if (std::strcmp(entry, name) != 0) continue;
        if (size_t(n) >= g_CaptureEndpoints.size()) {
            std::printf("g_pCaptureDeviceCollection->Item %d\n", n);
            return nullptr;
        }
        auto* device = new ALCdevice_capture_system();
        // The name is set first because OpenCapture passes it to the platform layer.
        device->deviceName = g_CaptureEndpoints[size_t(n)];
        device->OpenCapture(CAPTURE_OUTPUT_RATE, kCaptureBufferFrames);
        if (device->endpoint) return device;
        delete device;
        return nullptr;
    }
    std::printf("could not find device %s\n", name);
    return nullptr;
}

const char* vvalcGetString(ALCdevice_struct* device, int32_t param) {
    if (param == ALC_CAPTURE_DEVICE_SPECIFIER) {
        // Each such query rebuilds the shared block, so text returned by an earlier query changes
        // with it.
        if (!device) return VVAL_EnumerateCaptureDevices();
        std::printf("VVOpenAl vvalcGetString currently does not support getting the name of a "
                    "device\n");
        return nullptr;
    }
    if (param == ALC_DEVICE_SPECIFIER && device) return "VVOpenAL Device";
    return nullptr;
}

void vvalcGetIntegerv(ALCdevice_struct* device, int32_t param, int32_t size, int32_t* out) {
    if (param != ALC_CAPTURE_SAMPLES) {
        std::printf("VVOpenAl vvalcGetIntegerv currently does not support parameter %d\n", param);
        return;
    }
    ALCdevice_capture_system* capture = AsCapture(device);
    if (!capture) {
        VVAL_SetError(ALC_INVALID_DEVICE);
        return;
    }
    if (out && size >= 1) *out = capture->AvailableCaptureFrames();
}

ALCdevice_struct* vvalcCaptureOpenDevice(const char* name, int32_t, int32_t, int32_t) {
    ALCdevice_capture_system* device = name ? VVAL_CaptureOpenByName(name) : nullptr;
    if (!device) VVAL_SetError(ALC_INVALID_DEVICE);
    return device;
}

void vvalcCaptureStart(ALCdevice_struct* device) {
    if (ALCdevice_capture_system* capture = AsCapture(device))
        capture->StartCapture();
    else
        VVAL_SetError(ALC_INVALID_DEVICE);
}

uint32_t vvalcCaptureSamples(ALCdevice_struct* device, void* destination, int32_t samples) {
    ALCdevice_capture_system* capture = AsCapture(device);
    if (!capture || !destination || samples < 0) {
        // A wrong device is reported ahead of a bad destination or a negative count.
        VVAL_SetError(capture ? int32_t(AL_INVALID_VALUE) : int32_t(ALC_INVALID_DEVICE));
        return 0;
    }
    return capture->ReadCapture(destination, samples);
}

bool vvalcCaptureCloseDevice(ALCdevice_struct* device) {
    ALCdevice_capture_system* capture = AsCapture(device);
    if (!capture) {
        VVAL_SetError(ALC_INVALID_DEVICE);
        return false;
    }
    capture->StopCapture();
    // The destructor closes the endpoint and frees the ring; the caller's pointer is dead
    // afterwards.
    delete capture;
    return true;
}
