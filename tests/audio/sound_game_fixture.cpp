// The sound-manager fixture on a writer-built game.
#include "tests/audio/sound_game_fixture.h"

#include "runner/audio/front/audio_host_hooks.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/mixer/vval_mix.h"
#include "runner/audio/mixer/vval_output.h"
#include "runner/audio/sounds/audio_chunks.h"
#include "runner/audio/sounds/audio_group_files.h"
#include "runner/audio/streams/audio_buffer_sound.h"
#include "tests/core/gc_test_world.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Threads start only when the test lets them: the device's thread then sees its stop request at
// once, and any other runs to its end.
struct PendingThread {
    VVAL_ThreadEntry entry;
    void* argument;
};
std::vector<PendingThread> g_pending;

void HeldCreate(void** handle, VVAL_ThreadEntry entry, void* argument) {
    static int token;
    *handle = &token;
    g_pending.push_back({entry, argument});
}
void HeldJoin(void*) {}
void HeldSleep(int32_t) {}
bool HeldShouldStop(void*) {
    return true;
}

} // namespace

void SoundGameTest::SetUp() {
    FileAreaTest::SetUp();
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // Held both in force and as the ones start-up installs.
    VVAL_ThreadHooks held{HeldCreate, HeldJoin, HeldSleep, HeldShouldStop};
    ASSERT_EQ(VVAL_SetThreadHooks(&held), 0);
    Audio_SetHostThreadHooks(&held);
    g_pending.clear();
}

void SoundGameTest::TearDown() {
    if (started) Audio_Shutdown();
    Audio_GroupFrameStep();
    Audio_FreeSoundChunks();
    // As a game change does: no struct outlives the variable names it was made with.
    if (g_GlobalObject) gc_test::EndWorld();
    std::vector<QueueEventRecord> unread;
    VVAL_QueueTakeEvents(&unread);
    // Start-up through the host hooks installs the runner's hooks; the next test starts without.
    VVAL_SetAllocatorHooks(nullptr);
    VVAL_SetFileHooks(nullptr);
    VVAL_SetMutexHooks(nullptr);
    VVAL_SetThreadHooks(nullptr);
    Audio_SetHostThreadHooks(nullptr);
    TestGame_Unload();
    FileAreaTest::TearDown();
}

StoredSound SoundGameTest::Wav(const std::string& name, const std::vector<int16_t>& samples) {
    return StoredSound_Wav(Root() + "/tmp", name, samples);
}

void SoundGameTest::Load(const datafile::DataFileWriter& file) {
    ASSERT_TRUE(TestGame_Load(file.Build(), TestGame_FillWithoutCode));
}

void SoundGameTest::Start(void (*startUp)()) {
    // No start delay carried over from an earlier test's frames.
    g_VVAL_MixerClock.store(0);
    g_VVAL_UpdateTime.store(0);
    testing::internal::CaptureStdout();
    startUp();
    testing::internal::GetCapturedStdout();
    started = true;
    context = vvalcGetCurrentContext();
    device = vvalcGetContextsDevice(context);
    // A system device would pull frames in real time beside the test's own mixing.
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr) << "SDL's audio is still running";
    device->format = AL_FORMAT_STEREO_FLOAT32;
    VVAL_SetupChannelLayout(device);
    threadsRun = threadsAtStart = g_pending.size();
}

std::vector<void*> SoundGameTest::StartedThreads() const {
    std::vector<void*> out;
    for (size_t i = threadsAtStart; i < g_pending.size(); ++i)
        out.push_back(g_pending[i].argument);
    return out;
}

void SoundGameTest::RunThreads() {
    for (; threadsRun < g_pending.size(); ++threadsRun)
        g_pending[threadsRun].entry(g_pending[threadsRun].argument);
}

std::string SoundGameTest::Update() {
    testing::internal::CaptureStdout();
    Audio_Update();
    return testing::internal::GetCapturedStdout();
}

int32_t SoundGameTest::Play(int32_t sound, float priority) {
    VoicePlayParams p;
    p.soundId = sound;
    p.priority = priority;
    return VVAL_SoundPlay(p);
}

std::vector<float> SoundGameTest::Mix(int32_t frames) {
    std::vector<float> out(size_t(frames) * 2);
    VVAL_MixDevice(device, out.data(), frames, true);
    VVAL_AdvanceSources(device, frames);
    std::vector<float> left;
    for (int32_t k = 0; k < frames; ++k)
        left.push_back(out[2 * size_t(k)]);
    return left;
}

VVAL_Source* SoundGameTest::SourceOf(int32_t voiceId) {
    SoundVoice* v = Audio_FindVoice(voiceId);
    return v ? VVAL_FindSource(context, Audio_VoiceSource(v)) : nullptr;
}
