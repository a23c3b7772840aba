// Streamed and compressed sounds on the stream channels: Ogg Vorbis files from oggenc in a
// writer-built game and in the game folder, decoded by the stream threads (ticked by the test)
// into buffers the mix plays, compared with what oggdec decodes; ends, loops, positions, pauses,
// damaged data and destroyed streams; plays from the main thread while the thread ticks.
#include "runner/audio/front/audio_front.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/streams/ogg_audio.h"
#include "tests/audio/sound_game_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

// Tremor's integer decoder against oggdec's.
constexpr float kTolerance = 4.0f / 32768.0f;

class Streams : public SoundGameTest {
  protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        std::vector<int16_t> wave(20000);
        for (size_t i = 0; i < wave.size(); ++i)
            wave[i] = int16_t(10000 * std::sin(double(i) * 0.05));
        tune = StoredSound_Ogg(Root() + "/tmp", "tune", wave);
        short_ = StoredSound_Ogg(Root() + "/tmp", "short",
                                 std::vector<int16_t>(wave.begin(), wave.begin() + 3000));
        std::ofstream(GameFolder() + "tune.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(tune.wav.data()),
                   std::streamsize(tune.wav.size()));
        datafile::DataFileWriter file;
        auto sound = [&](const char* name, uint32_t index) {
            datafile::SoundRecord r;
            r.name = name;
            r.kind = 102;
            r.dataIndex = index;
            r.length = 1.0f;
            file.AddSound(r);
        };
        sound("snd_tune", 0);
        sound("snd_short", 1);
        sound("snd_broken", 2);
        file.AddAudioGroup("audiogroup_default");
        file.AddAudioData(tune.wav);
        file.AddAudioData(short_.wav);
        std::vector<uint8_t> broken = tune.wav;
        broken.resize(200);
        file.AddAudioData(broken);
        Load(file);
        Start();
    }

    // One period of every stream thread made so far.
    void Tick() {
        for (void* thread : StartedThreads())
            static_cast<COggThread*>(thread)->Tick();
    }

    // Mixes the frames and checks them against the decoded samples from `from` on.
    void ExpectMix(const StoredSound& sound, size_t from, int32_t frames, bool wraps = false) {
        std::vector<float> left = Mix(frames);
        for (size_t k = 0; k < left.size(); ++k) {
            size_t at = from + k;
            if (wraps) at %= sound.samples.size();
            ASSERT_NEAR(left[k], kSpread * float(sound.samples[at]) / 32768.0f, kTolerance)
                << from + k;
        }
    }

    // Mixes the frames and checks them against the decoded samples at(0), at(1), ...
    template <typename At> void ExpectMixAt(const StoredSound& sound, At at, int32_t frames) {
        std::vector<float> left = Mix(frames);
        for (size_t k = 0; k < left.size(); ++k)
            ASSERT_NEAR(left[k], kSpread * float(sound.samples[at(k)]) / 32768.0f, kTolerance) << k;
    }

    int32_t PlayLooping(int32_t sound) {
        VoicePlayParams p;
        p.soundId = sound;
        p.loop = true;
        return VVAL_SoundPlay(p);
    }

    StoredSound tune, short_;
};

TEST_F(Streams, ACompressedSoundPlaysWhatOggdecDecodesAcrossItsBlocks) {
    int32_t voice = Play(0);
    ASSERT_GE(voice, VOICE_ID_BASE);
    EXPECT_TRUE(VVAL_SoundIsPlaying(voice));
    Tick();
    // Two blocks of 8192 mono frames are queued; the third is decoded once one has played.
    EXPECT_EQ(SourceOf(voice)->buffersQueued, 2u);
    ExpectMix(tune, 0, 9000);
    EXPECT_NEAR(VVAL_SoundGetTrackPosition(voice), 9000.0f / 48000.0f, 1e-4f);
    Tick();
    ExpectMix(tune, 9000, 9000);
    EXPECT_NEAR(VVAL_SoundGetTrackPosition(voice), 18000.0f / 48000.0f, 1e-4f);
    EXPECT_EQ(Audio_GetSound(0)->sampleRate, 48000);
    EXPECT_EQ(Audio_GetSound(0)->channels, 1);
}

TEST_F(Streams, AStreamThatEndsReleasesItsVoice) {
    int32_t voice = Play(1);
    ASSERT_GE(voice, VOICE_ID_BASE);
    Tick();
    ExpectMix(short_, 0, 2999);
    Mix(10);
    Tick();
    EXPECT_FALSE(VVAL_SoundIsPlaying(voice));
    Update();
    EXPECT_EQ(Audio_FindVoice(voice), nullptr);
}

TEST_F(Streams, ALoopingStreamWrapsToItsStart) {
    int32_t voice = PlayLooping(1);
    ASSERT_GE(voice, VOICE_ID_BASE);
    Tick();
    // The loop fits in one block: 3000 frames, wrapping to the start within it.
    ExpectMix(short_, 0, 8000, true);
    Tick();
    ExpectMix(short_, 8000, 8000, true);
    EXPECT_NEAR(VVAL_SoundGetTrackPosition(voice), float(16000 % 3000) / 48000.0f, 1e-4f);
    EXPECT_TRUE(VVAL_SoundIsPlaying(voice));
}

TEST_F(Streams, LoopPointsOfAStreamVoiceSetBeforeItsStartHoldFromTheStart) {
    // The thread's start of the channel takes them from the voice.
    int32_t voice = PlayLooping(0);
    Audio_SoundLoopStart(voice, 0.1);
    Audio_SoundLoopEnd(voice, 0.2);
    EXPECT_DOUBLE_EQ(Audio_SoundGetLoopStart(voice), 0.1);
    EXPECT_DOUBLE_EQ(Audio_SoundGetLoopEnd(voice), 0.2);
    Tick();
    ExpectMixAt(
        tune, [](size_t k) { return k < 9600 ? k : 4800 + (k - 9600) % 4800; }, 15000);
}

TEST_F(Streams, LoopPointsOfAPlayingStreamVoiceHoldFromTheNextBlock) {
    // The two blocks decoded already play out; the third loops.
    int32_t voice = PlayLooping(0);
    Tick();
    Audio_SoundLoopStart(voice, 0.25);
    Audio_SoundLoopEnd(voice, 0.375);
    auto at = [](size_t k) { return k < 18000 ? k : 12000 + (k - 18000) % 6000; };
    for (size_t from = 0; from < 27000; from += 9000) {
        ExpectMixAt(
            tune, [&](size_t k) { return at(from + k); }, 9000);
        Tick();
    }
    EXPECT_TRUE(VVAL_SoundIsPlaying(voice));
}

TEST_F(Streams, PauseResumeAndStopAreCarriedOutAtTheNextTick) {
    int32_t voice = Play(0);
    // Before the thread has started the source, the commands answer for the channel.
    VVAL_SoundPause(voice);
    EXPECT_TRUE(VVAL_SoundIsPaused(voice));
    Tick();
    EXPECT_EQ(SourceOf(voice)->state, uint32_t(AL_PAUSED));
    // The paused source is resumed directly, and the channel counts as playing again.
    VVAL_SoundResume(voice);
    EXPECT_EQ(SourceOf(voice)->state, uint32_t(AL_PLAYING));
    EXPECT_FALSE(VVAL_SoundIsPaused(voice));
    ExpectMix(tune, 0, 100);
    // A playing source is paused directly.
    VVAL_SoundPause(voice);
    EXPECT_EQ(SourceOf(voice)->state, uint32_t(AL_PAUSED));
    EXPECT_TRUE(VVAL_SoundIsPaused(voice));
    VVAL_SoundResume(voice);
    EXPECT_FALSE(VVAL_SoundIsPaused(voice));
    ExpectMix(tune, 100, 100);
    Tick();
    EXPECT_FALSE(VVAL_SoundIsPaused(voice));
    EXPECT_TRUE(VVAL_SoundIsPlaying(voice));

    VVAL_SoundStopAll(true);
    Tick();
    Update();
    EXPECT_EQ(Audio_FindVoice(voice), nullptr);
}

// A voice played on the channel of one whose stop the thread is carrying out: the thread has
// stopped the source, so the frame releases the voice, but has not yet marked the channel
// stopped when the new voice is played on it. The new voice keeps playing.
TEST_F(Streams, APlayOnAChannelWhoseStopIsUnderWayKeepsPlaying) {
    const int32_t first = Play(0);
    Tick();
    VVAL_SoundStop(first);
    for (int i = 0; i < 3; ++i)
        Update();
    const SoundVoice* stopping = Audio_FindVoice(first);
    ASSERT_NE(stopping, nullptr) << "the stop waits for the thread";
    vvalSourceStop(Audio_VoiceSource(stopping));
    Update();
    ASSERT_EQ(Audio_FindVoice(first), nullptr);
    const int32_t second = Play(1);
    Tick();
    Update();
    EXPECT_TRUE(VVAL_SoundIsPlaying(second));
}

TEST_F(Streams, ASeekStartsDecodingAtTheNewPlace) {
    int32_t voice = Play(0);
    Tick();
    ExpectMix(tune, 0, 500);
    VVAL_SoundSetTrackPosition(voice, 0.25f);
    Tick();
    ExpectMix(tune, 12000, 500);
    EXPECT_NEAR(VVAL_SoundGetTrackPosition(voice), 12500.0f / 48000.0f, 1e-4f);
}

TEST_F(Streams, DamagedDataFailsOnTheThreadAndTheErrorIsPrintedAtTheFrame) {
    int32_t voice = Play(2);
    ASSERT_GE(voice, VOICE_ID_BASE);
    Tick();
    std::string printed = Update();
    EXPECT_EQ(printed.rfind("Error (thread index 0): ov_open_callbacks returned ", 0), 0u)
        << printed;
    EXPECT_EQ(Audio_FindVoice(voice), nullptr);
}

TEST_F(Streams, AStreamFromAFileLivesUntilItsChannelsFinish) {
    int32_t stream = VVAL_StreamCreate((GameFolder() + "tune.ogg").c_str());
    EXPECT_EQ(stream, 300000);
    SoundAsset* sound = Audio_GetSound(stream);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->sampleRate, 48000);
    EXPECT_NEAR(sound->length, 20000.0f / 48000.0f, 1e-4f);

    int32_t voice = Play(stream);
    ASSERT_GE(voice, VOICE_ID_BASE);
    Tick();
    ExpectMix(tune, 0, 1000);
    EXPECT_EQ(VVAL_StreamDestroy(stream), 1);
    EXPECT_EQ(VVAL_StreamDestroy(stream), -1);
    EXPECT_EQ(Audio_GetSound(stream), nullptr);
    // The stop waits for the thread; until then the slot stays taken.
    Update();
    EXPECT_EQ(VVAL_StreamCreate((GameFolder() + "tune.ogg").c_str()), 300001);
    Tick();
    Update();
    EXPECT_EQ(VVAL_StreamCreate((GameFolder() + "tune.ogg").c_str()), 300000);

    testing::internal::CaptureStdout();
    EXPECT_EQ(VVAL_StreamDestroy(299999), -1);
    EXPECT_EQ(VVAL_StreamDestroy(VOICE_ID_BASE), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "audio_destroy_stream : Invalid stream id: 299999\n"
              "audio_destroy_stream : Invalid stream id: 400000\n");
}

// The stream thread ticking on a thread of its own while the main thread plays and stops: the
// thread check watches the channel's commands, which both sides read and write.
using StreamThreads = Streams;

TEST_F(StreamThreads, PlaysAndStopsFromTheMainThreadWhileTheThreadTicks) {
    VVAL_SoundStop(Play(0));
    std::vector<void*> threads = StartedThreads();
    ASSERT_EQ(threads.size(), 1u);
    auto* stream = static_cast<COggThread*>(threads[0]);
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done.load()) {
            stream->Tick();
            std::this_thread::yield();
        }
    });
    // The frames go on meanwhile, as the main loop's do.
    int32_t voice = -1;
    for (int i = 0; i < 100 && !HasFailure(); ++i) {
        voice = Play(i % 2);
        EXPECT_GE(voice, VOICE_ID_BASE);
        if (i < 99) VVAL_SoundStop(voice);
        Update();
    }
    done.store(true);
    ticker.join();
    // Every command left is carried out by the next ticks.
    for (int i = 0; i < 3; ++i)
        stream->Tick();
    EXPECT_TRUE(VVAL_SoundIsPlaying(voice));
}

} // namespace
