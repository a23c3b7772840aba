// Capture devices and audio recording: the ring, packet conversion, the alc queries, recorders
// on SDL's disk driver fed from a file of known samples, the recording built-ins and the Audio
// Recording event.
#include "runner/audio/front/sound_functions.h"
#include "runner/audio/recording/audio_recorder.h"
#include "runner/audio/recording/capture_device.h"
#include "runner/audio/recording/capture_ring.h"
#include "runner/audio/recording/recording_front.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "tests/data/builtin_fixture.h"
#include "tests/data/map_snapshot.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A ring of 8 bytes holds at most 7, because a completely full ring would have equal read and
// write positions, just like an empty one. Writes and reads are cut short to what fits or is
// there, and return the number of bytes moved.
TEST(CaptureRing, KeepsOneByteFreeWrapsAndReadsOnlyWhatIsThere) {
    CaptureRing* ring = CaptureRing_Create(8);
    const uint8_t in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint8_t out[10] = {};
    EXPECT_EQ(CaptureRing_Write(ring, in, 10), 7u);
    EXPECT_EQ(CaptureRing_Available(ring), 7u);
    EXPECT_EQ(CaptureRing_Read(ring, out, 5), 5u);
    // Four bytes go in past the end of the storage.
    EXPECT_EQ(CaptureRing_Write(ring, in + 7, 3), 3u);
    // Bytes 6 and 7 are left from the first write and 8, 9 and 10 follow from the second, so a
    // request for ten returns five, in order across the wrap.
    EXPECT_EQ(CaptureRing_Read(ring, out, 10), 5u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{6, 7, 8, 9, 10}));
    EXPECT_EQ(CaptureRing_Read(ring, out, 10), 0u);
    CaptureRing_Destroy(ring);
}

// One input format and packet length, with the number of 16000 Hz samples it should yield.
struct ConvertCase {
    int32_t channels;
    int32_t frequency;
    int32_t frames;
    int32_t expected;
};

// The test redoes the converter's fixed-point walk over the packet and compares the samples one by
// one. Frames are picked, not interpolated, so the results must match exactly.
TEST(CapturePacket, FloatInputIsSteppedTo16000HzAndScaled) {
    const ConvertCase cases[] = {
        {2, 48000, 480, 160}, // every third frame, the last one inside the packet counted
        {1, 16000, 512, 512},
        {1, 8000, 100, 200}, // each frame twice
        {1, 44100, 441, 161},
    };
    for (const ConvertCase& c : cases) {
        std::vector<float> packet(size_t(c.frames * c.channels));
        // A peak of 0.9 keeps the input within range, so clamping plays no part here.
        for (size_t i = 0; i < packet.size(); ++i)
            packet[i] = float(std::sin(double(i) * 0.01) * 0.9);
        std::vector<int16_t> out(CAPTURE_PACKET_SAMPLES);
        ASSERT_EQ(VVAL_ConvertCapturePacket(packet.data(), c.frames, c.channels, 32, c.frequency,
                                            out.data()),
                  c.expected)
            << c.channels << " " << c.frequency;
        // The step is in input frames with 14 fraction bits, cut to a whole number. 48000 Hz gives
        // 49152, exactly 3 frames. 44100 Hz gives 45158.4, cut to 45158; after 160 steps the
        // position is 440.996, still inside the 441 frames, and that is why 161 samples come out
        // instead of 160.
        const uint32_t step = uint32_t(c.frequency / 16000.0 * 16384);
        uint32_t position = 0, fraction = 0;
        for (int32_t i = 0; i < c.expected; ++i) {
            const float* frame = &packet[position * uint32_t(c.channels)];
            // Stereo frames are averaged after scaling, and the cast cuts toward zero; rounding
            // instead would change many samples by one.
            int16_t want = c.channels == 1 ? int16_t(frame[0] * 32767)
                                           : int16_t((frame[0] * 32767 + frame[1] * 32767) * 0.5f);
            ASSERT_EQ(out[size_t(i)], want) << c.frequency << " sample " << i;
            // The bits above the lower 14 are whole frames and move the position; the mask keeps
            // the rest for the next sample. At 8000 Hz the step is 8192, so the position moves on
            // every second sample.
            fraction += step;
            position += fraction >> 14;
            fraction &= 0x3FFF;
        }
    }
}

TEST(CapturePacket, OutOfRangeInputIsHeldAndOtherFormatsAreRefused) {
    // The input has one value too high, one too low and one that is not a number.
    const float loud[3] = {4.0f, -4.0f, NAN};
    int16_t out[CAPTURE_PACKET_SAMPLES];
    ASSERT_EQ(VVAL_ConvertCapturePacket(loud, 3, 1, 32, 16000, out), 3);
    EXPECT_EQ(out[0], 32767);
    // The input is held to -1..1 before scaling by 32767, so the lowest result is -32767 and not
    // -32768. NaN ends up at the same low limit.
    EXPECT_EQ(out[1], -32767);
    EXPECT_EQ(out[2], -32767);
    // Four channels are refused with -1.
    EXPECT_EQ(VVAL_ConvertCapturePacket(loud, 1, 4, 32, 16000, out), -1);
}

// At 4 bytes per sample, 1024 stereo frames take 8192 bytes; six channels fit 341 frames, 8184
// bytes, and one more would make 8208. At 8000 Hz each frame yields two output samples, so the
// limit drops from 2047 to 1023.
TEST(CapturePacket, PacketLimitsKeepInputAndOutputInsideTheBlocks) {
    EXPECT_EQ(VVAL_CapturePacketFrames(1, 32, 16000), 2047);
    EXPECT_EQ(VVAL_CapturePacketFrames(2, 32, 48000), 1024);
    EXPECT_EQ(VVAL_CapturePacketFrames(1, 32, 8000), 1023);
    EXPECT_EQ(VVAL_CapturePacketFrames(6, 32, 48000), 341);
}

// The recorders on SDL's disk driver, which captures from a file of float samples; each test
// starts SDL's audio afresh on its driver.
class Recording : public BuiltinTest {
  protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        // SDL reads its driver variable when its audio starts, so audio left running by an earlier
        // test would keep the old driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        DS_FreeAll();
        RequestList = nullptr;
        InitSoundFunctions();
        // This capture stays open for the whole test; Stdout reads and reopens it, and TearDown
        // closes it.
        testing::internal::CaptureStdout();
    }

    void TearDown() override {
        // The recorders are shut down before SDL's audio, on which their devices depend.
        VVAL_InputShutdown();
        VVAL_InputListDevices();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Events a test posted but did not deliver are dropped here, so the next test does not
        // find them.
        while (RequestList)
            RequestList_Remove(RequestList);
        // The settings are global and would otherwise carry over into later tests.
        g_RunnerSettings.wallpaper = false;
        g_RunnerSettings.noAudio = false;
        testing::internal::GetCapturedStdout();
        BuiltinTest::TearDown();
    }

    // Returns what was printed since the last call and starts a new capture, so each check sees
    // just its own messages.
    static std::string Stdout() {
        std::string text = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return text;
    }

    // The disk driver captures the samples, sample k being (k % 20000 + 1.5) / 32767 so that
    // it becomes k % 20000 + 1 in 16 bits.
    void UseDiskInput(int32_t samples) {
        const std::string path = Root() + "/tmp/capture.raw";
        std::ofstream file(path, std::ios::binary);
        for (int32_t k = 0; k < samples; ++k) {
            // The extra half keeps float rounding from slipping below the whole number: k = 0
            // scales to about 1.5 and is cut to 1, k = 19999 gives 20000, and k = 20000 starts
            // again at 1. Zero is left out, so it can mean silence.
            float v = float((k % 20000 + 1.5) / 32767.0);
            file.write(reinterpret_cast<const char*>(&v), 4);
        }
        // Closing flushes the samples to disk before SDL opens the file.
        file.close();
        // The variables must be set before anything starts SDL's audio; they select the disk
        // driver and name its input and output files.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (Root() + "/tmp/capture.out").c_str(), 1);
    }

    // Delivers the posted events; the maps of the Audio Recording ones, with the bytes of
    // their buffers while the event runs.
    struct RecordingEvent {
        MapSnapshot map;
        std::vector<int16_t> samples;
        int32_t buffer;
    };
    static std::vector<RecordingEvent> Deliver() {
        // The callback has no captures, so it reaches the result through these statics. The
        // pointer is set anew on each call and is valid just while the local vector lives.
        static std::vector<RecordingEvent>* events;
        static int32_t asyncLoad = -1;
        std::vector<RecordingEvent> delivered;
        events = &delivered;
        RequestList_Deliver(&asyncLoad, [](int32_t subtype) {
            // Other async events in the list are delivered as well, but not collected.
            if (subtype != ASYNC_EVENT_AUDIO_RECORDING) return;
            RecordingEvent e{Map_Snapshot(asyncLoad), {}, -1};
            e.buffer = int32_t(e.map["buffer_id"].real);
            IBuffer* buffer = Buffer_Get(e.buffer);
            const auto* at = reinterpret_cast<const int16_t*>(buffer->data);
            // The samples are copied now because the buffer does not outlive the event; usedSize
            // is in bytes, two per sample.
            e.samples.assign(at, at + buffer->usedSize / 2);
            events->push_back(e);
        });
        return delivered;
    }
};

TEST_F(Recording, WithoutCaptureDevicesEveryStartFails) {
    // SDL cannot start audio on a driver it does not know, so there are no capture devices.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_EQ(Number(Call("audio_get_recorder_count", {})), 0);
    TV zero = Real(0);
    EXPECT_EQ(Number(Call("audio_start_recording", {&zero})), -1);
    EXPECT_EQ(Stdout(), "audio_start_recording: device 0 does not exist\n");
    auto info = Call("audio_get_recorder_info", {&zero});
    // The failed query still returns a reference value, with -1 as its number, instead of a plain
    // real.
    EXPECT_EQ(info->v.Kind(), VALUE_REF);
    EXPECT_EQ(Number(info), -1);
    EXPECT_EQ(Stdout(), "audio_get_recorder_info: device 0 does not exist\n");
}

TEST_F(Recording, DeviceQueriesOfTheLayer) {
    UseDiskInput(16000);
    ASSERT_EQ(VVAL_InputDeviceCount(), 1);
    std::string name;
    ASSERT_EQ(VVAL_InputGetDeviceName(0, &name), 0);
    EXPECT_EQ(VVAL_InputGetDeviceName(0, nullptr), 1);
    EXPECT_EQ(vvalcCaptureOpenDevice("no such device", 16000, 0x1101, 32000), nullptr);
    EXPECT_EQ(Stdout(), "could not find device no such device\n");

    ALCdevice_struct* device = vvalcCaptureOpenDevice(name.c_str(), 16000, 0x1101, 32000);
    ASSERT_NE(device, nullptr);
    // The stream is opened with 32-bit samples, the width the packet converter takes.
    EXPECT_EQ(Stdout(),
              "Using audio input with stream format: 16000 Hz - 1 channel(s) - 32 bits/sample\n");
    EXPECT_EQ(vvalcGetString(device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_STREQ(vvalcGetString(device, ALC_DEVICE_SPECIFIER), "VVOpenAL Device");
    EXPECT_EQ(vvalcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    // The value is a marker: a query with size 0 must leave it untouched.
    int32_t out = 1234;
    vvalcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 0, &out);
    EXPECT_EQ(out, 1234);
    vvalcGetIntegerv(device, 0x1234, 1, &out);
    // Two messages are expected from all the queries above, the second naming 0x1234 in decimal.
    EXPECT_EQ(Stdout(), "VVOpenAl vvalcGetString currently does not support getting the name of "
                        "a device\nVVOpenAl vvalcGetIntegerv currently does not support parameter "
                        "4660\n");
    EXPECT_TRUE(vvalcCaptureCloseDevice(device));
}

TEST_F(Recording, RecordersAreSharedPerDeviceAndTheirIdsReused) {
    UseDiskInput(16000);
    TV zero = Real(0), one = Real(1);
    EXPECT_EQ(Number(Call("audio_get_recorder_count", {})), 1);
    auto info = Call("audio_get_recorder_info", {&zero});
    MapSnapshot map = Map_Snapshot(int32_t(Number(info)));
    EXPECT_EQ(map["name"].text, "System audio capture device");
    EXPECT_EQ(map["index"].real, 0);
    EXPECT_EQ(map["data_format"].real, 4);
    EXPECT_EQ(map["sample_rate"].real, 16000);
    EXPECT_EQ(map["channels"].real, 0);
    // The disk driver offers one device, so index 1 does not exist.
    EXPECT_EQ(Number(Call("audio_start_recording", {&one})), -1);
    Stdout();

    EXPECT_EQ(Number(Call("audio_start_recording", {&zero})), 0);
    Stdout();
    // A second start on the same device returns the recorder already running and prints an error
    // instead of failing.
    EXPECT_EQ(Number(Call("audio_start_recording", {&zero})), 0);
    EXPECT_EQ(Stdout(), "Error: Audio input device 'System audio capture device' is already "
                        "capturing\n");
    EXPECT_EQ(VVAL_InputIdBound(), 1);
    EXPECT_EQ(Number(Call("audio_stop_recording", {&zero})), 0);
    // Stopping a stopped recorder gives -1 without a message.
    EXPECT_EQ(Number(Call("audio_stop_recording", {&zero})), -1);
    EXPECT_EQ(Stdout(), "");
    // Stopping does not lower the id bound; the next start takes id 0 again instead of adding a
    // new one.
    EXPECT_EQ(VVAL_InputIdBound(), 1);
    EXPECT_EQ(Number(Call("audio_start_recording", {&zero})), 0);
}

TEST_F(Recording, CapturedSamplesArriveInOrderThroughTheRecordingEvent) {
    UseDiskInput(48000);
    TV zero = Real(0);
    ASSERT_EQ(Number(Call("audio_start_recording", {&zero})), 0);
    std::vector<int16_t> recorded;
    // The time limit makes a stalled capture fail at the sample count below instead of hanging the
    // test.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorded.size() < 8000 && std::chrono::steady_clock::now() < until) {
        // Posting puts the captured data in the request list and Deliver runs the event right
        // after, in this same thread.
        Audio_PostRecordingEvents();
        for (const RecordingEvent& e : Deliver()) {
            EXPECT_EQ(e.map.at("channel_index").real, 0);
            // The length in the map is in bytes, two per sample.
            EXPECT_EQ(e.map.at("data_len").real, double(e.samples.size() * 2));
            recorded.insert(recorded.end(), e.samples.begin(), e.samples.end());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The event's buffer is gone once the event has run.
    EXPECT_EQ(Buffer_Get(0), nullptr);
    // Silence until the start, then the file's samples in order without a gap.
    size_t first = 0;
    // The file holds no zero samples, so the first nonzero one is the start of its data.
    while (first < recorded.size() && recorded[first] == 0)
        ++first;
    // Without a minimum, the loop below could pass on an almost empty recording.
    ASSERT_GE(recorded.size() - first, 4000u);
    // Each sample follows from the one before: 5 is followed by 6, and 20000 by 20000 % 20000 + 1
    // = 1. A lost or repeated sample breaks the chain.
    for (size_t i = first + 1; i < recorded.size(); ++i)
        ASSERT_EQ(recorded[i], recorded[i - 1] % 20000 + 1) << "sample " << i;
}

TEST_F(Recording, GetDataRefusesOddAndNegativeCountsAndUnknownRecorders) {
    UseDiskInput(16000);
    ASSERT_EQ(VVAL_InputStart(0), 0);
    // The sevens show whether a refused read wrote anything.
    int16_t data[4] = {7, 7, 7, 7};
    // The count is in bytes, so an odd one would split a 16-bit sample.
    EXPECT_EQ(VVAL_InputGetData(0, data, 3), 1);
    EXPECT_EQ(VVAL_InputGetData(0, data, -2), 1);
    EXPECT_EQ(VVAL_InputGetData(0, nullptr, 2), 1);
    EXPECT_EQ(VVAL_InputGetData(5, data, 2), 1);
    EXPECT_EQ(data[0], 7);
    int32_t bytes = -1;
    EXPECT_EQ(VVAL_InputGetAvailable(5, &bytes), 1);
    EXPECT_EQ(VVAL_InputGetAvailable(0, nullptr), 1);
    EXPECT_EQ(VVAL_InputGetAvailable(0, &bytes), 0);
    EXPECT_GE(bytes, 0);
    // A count of zero is a valid request and succeeds.
    EXPECT_EQ(VVAL_InputGetData(0, data, 0), 0);
}

TEST_F(Recording, WallpaperAndNoAudioModes) {
    UseDiskInput(16000);
    TV zero = Real(0);
    g_RunnerSettings.wallpaper = true;
    // The count gives 0 without an error in this mode, while the other three calls report one.
    EXPECT_EQ(Number(Call("audio_get_recorder_count", {})), 0);
    EXPECT_EQ(TakeError(), "");
    for (const char* name :
         {"audio_start_recording", "audio_stop_recording", "audio_get_recorder_info"}) {
        Call(name, {&zero});
        EXPECT_EQ(TakeError(), std::string("Error :: ") + name + " invalid in a Live Wallpaper\n");
    }
    // The first mode is switched off so that the second is tested alone.
    g_RunnerSettings.wallpaper = false;
    g_RunnerSettings.noAudio = true;
    EXPECT_EQ(Number(Call("audio_get_recorder_count", {})), 0);
    EXPECT_EQ(Number(Call("audio_start_recording", {&zero})), -1);
    EXPECT_EQ(Number(Call("audio_get_recorder_info", {&zero})), -1);
    // With audio off the calls fail silently, unlike the messages printed for a device that does
    // not exist.
    EXPECT_EQ(Stdout(), "");
}

} // namespace
