// Fixture of the sound-manager tests on a writer-built game: WAV sounds from Python's wave module
// through the real loader, a started sound manager on the null device, threads that run only
// when the test lets them, and the left channel of mixed passes.
#pragma once

#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/sounds/sound_manager.h"
#include "tests/audio/stored_sound.h"
#include "tests/data/file_area_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace datafile {
class DataFileWriter;
}

// A voice at the listener spreads evenly over the two speakers.
inline const float kSpread = 1.0f / std::sqrt(2.0f);

class SoundGameTest : public FileAreaTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A WAV of the samples in the test's scratch folder.
    static StoredSound Wav(const std::string& name, const std::vector<int16_t>& samples);
    // Loads the writer's file through the real loader.
    static void Load(const datafile::DataFileWriter& file);
    // Starts the sound manager on the null device through the start-up routine, mixing stereo
    // floats.
    void Start(void (*startUp)() = Audio_Init);
    // Runs the threads started since the last run (never the device's).
    void RunThreads();
    // The arguments of the threads started since start-up, without running them.
    std::vector<void*> StartedThreads() const;
    // One frame update; what it printed.
    static std::string Update();
    static int32_t Play(int32_t sound, float priority = 0.0f);
    // The left channel of the next frames. A sound's last frame is never mixed, so the tests
    // mix one frame fewer than the sound has.
    std::vector<float> Mix(int32_t frames);
    // The layer source of a voice, read without the context lock (the device stands still).
    VVAL_Source* SourceOf(int32_t voiceId);

    VVAL_Context* context = nullptr;
    ALCdevice_struct* device = nullptr;
    size_t threadsRun = 0;
    size_t threadsAtStart = 0;
    bool started = false;
};
