// Output devices: the system device on SDL's dummy driver, the null device when no device
// opens, and the default-device change signal.
#include "platform/audio/audio_output.h"
#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_output.h"
#include "runner/audio/sounds/sound_manager.h"
#include "tests/core/manual_clock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

class OutputDevice : public ::testing::Test {
  protected:
    void SetUp() override { Audio_SetBusManager(&buses); }

    void TearDown() override {
        if (VVAL_Context* context = vvalcGetCurrentContext()) {
            if (ALCdevice_struct* device = vvalcGetContextsDevice(context)) Audio_CloseDevice(device);
            vvalcMakeContextCurrent(nullptr);
            vvalcDestroyContext(context);
        }
        Audio_SetBusManager(nullptr);
        // The next test chooses its driver afresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Plays the samples, which the caller keeps, once on a new source.
    uint32_t Play(const std::vector<int16_t>& samples) {
        uint32_t buffer = 0, source = 0;
        vvalGenBuffers(1, &buffer);
        vvalBufferData(buffer, AL_FORMAT_MONO16, samples.data(), int32_t(samples.size() * 2),
                       48000);
        vvalGenSources(1, &source);
        vvalSourcei(source, AL_BUFFER, int32_t(buffer));
        vvalSourcePlay(source);
        return source;
    }

    // Polls in real time until the source stops; false after the limit.
    bool WaitForStop(uint32_t source, std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int32_t state = 0;
            vvalGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    AudioBusManager buses;
};

TEST_F(OutputDevice, WithoutADeviceTheNullDeviceKeepsTimeOnTheClock) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    ManualClock clock(1000000);
    ScopedClock scoped(&clock);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Audio_InitDevice());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not initialize audio output device.  Falling back to use dummy output.\n");
    EXPECT_FALSE(Audio_InitDevice());
    ALCdevice_struct* device = vvalcGetContextsDevice(vvalcGetCurrentContext());
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    EXPECT_EQ(device->frequency, 48000);
    EXPECT_EQ(device->outputChannels, 2);

    int64_t started = clock.Peek();
    std::vector<int16_t> second(48000, 1000);
    uint32_t source = Play(second);
    ASSERT_TRUE(WaitForStop(source, std::chrono::seconds(20)));
    // One second of sound took at least one second of the clock.
    EXPECT_GE(clock.Peek() - started, 1000000);
    // The device thread reads the clock, so it ends before the clock does.
    Audio_CloseDevice(device);
    vvalcSetContextsDevice(vvalcGetCurrentContext(), nullptr);
}

TEST_F(OutputDevice, TheDummyDriverPullsFramesInRealTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio_InitDevice());
    ALCdevice_struct* device = vvalcGetContextsDevice(vvalcGetCurrentContext());
    ASSERT_NE(dynamic_cast<ALCdevice_system*>(device), nullptr);
    EXPECT_EQ(device->format, AL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(device->outputChannels, 2);
    EXPECT_GT(device->frequency, 0);
    std::vector<int16_t> tenth(4800, 1000);
    uint32_t source = Play(tenth);
    EXPECT_TRUE(WaitForStop(source, std::chrono::seconds(20)));
}

TEST(OutputDeviceFirst, TheFirstDeviceOfTheProcessDoesNotCatchUp) {
    // Any device change of the process makes every later device catch up: a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            ALCdevice_struct* device = Audio_OpenDevice(nullptr);
            std::_Exit(dynamic_cast<ALCdevice_system*>(device) ? device->catchUp : 2);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(OutputDevice, ABurstOfDefaultDeviceChangesCausesOneSwitch) {
    EXPECT_FALSE(Audio_TakeDeviceChanged());
    VVAL_SignalDeviceChanged();
    VVAL_SignalDeviceChanged();
    EXPECT_TRUE(Audio_TakeDeviceChanged());
    EXPECT_FALSE(Audio_TakeDeviceChanged());
    // A device opened after a change catches up with the time lost in the switch.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    testing::internal::CaptureStdout();
    ALCdevice_struct* device = Audio_OpenDevice(nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(device->catchUp, 1);
    Audio_CloseDevice(device);
}

TEST_F(OutputDevice, OutputDevicesComingAndGoingSwitchTheDeviceAtTheNextUpdate) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio_InitDevice());
    VVAL_Context* context = vvalcGetCurrentContext();
    struct Case {
        const char* what;
        uint32_t type;
        uint8_t capture;
        bool switches;
    };
    const Case cases[] = {
        {"output added", SDL_AUDIODEVICEADDED, 0, true},
        {"output removed", SDL_AUDIODEVICEREMOVED, 0, true},
        {"capture added", SDL_AUDIODEVICEADDED, 1, false},
        {"capture removed", SDL_AUDIODEVICEREMOVED, 1, false},
    };
    // The system device never reads its null-device period, so it marks the device in use.
    constexpr uint32_t kMark = 7;
    for (const Case& c : cases) {
        vvalcGetContextsDevice(context)->updateSize = kMark;
        SDL_Event event{};
        event.adevice.type = c.type;
        event.adevice.iscapture = c.capture;
        SDL_PushEvent(&event);
        Audio_Update();
        ALCdevice_struct* device = vvalcGetContextsDevice(context);
        ASSERT_NE(dynamic_cast<ALCdevice_system*>(device), nullptr) << c.what;
        EXPECT_EQ(device->updateSize != kMark, c.switches) << c.what;
    }
}

TEST(AudioOutputList, ListingDevicesWorksWithoutHardware) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const std::string& name : AudioOutput_ListDevices())
        EXPECT_FALSE(name.empty());
    // Listing started SDL's audio on this driver; the next test chooses its driver afresh.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace
