// Sound assets and voices on a started sound manager whose device thread stands still, so the
// test moves the sources itself: priorities and stealing, soft and hard stops, fades, pitch,
// pause, play positions and the reports of ended voices.
#include "runner/audio/front/audio_front.h"
#include "runner/audio/mixer/stopped_source_queue.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/mixer/vval_mix.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"
#include "tests/core/manual_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Threads that never run: the device keeps still and the test advances the sources.
void InertCreate(void** handle, VVAL_ThreadEntry, void*) {
    // No entry is kept or called, so no thread body runs. The handle only needs some non-null
    // address, and all threads share this one.
    static int token;
    *handle = &token;
}
void InertJoin(void*) {}
void InertSleep(int32_t) {}
bool InertShouldStop(void*) {
    return true;
}

// A stored sound image: its byte count, then a WAV file of 8-bit mono samples.
std::vector<uint8_t> StoredWav(uint32_t frames, uint32_t rate) {
    // Builds the WAV first, because the byte count in front of it is known only once the file is
    // complete.
    std::vector<uint8_t> wav;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        wav.push_back(uint8_t(v));
        wav.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes of form type, 24 of format chunk and
    // 8 of data header make 36. With 8000 frames that is 8036, in a file of 8044 bytes. No pad
    // byte is written, so the frame count has to be even.
    u32(36 + frames);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // The byte rate equals the sample rate because one mono 8-bit frame is one byte.
    u32(rate);
    u16(1);
    u16(8);
    tag("data");
    u32(frames);
    // 8-bit WAV samples are unsigned around 128, so 200 is a constant level above silence.
    wav.insert(wav.end(), frames, 200);
    std::vector<uint8_t> stored;
    // The count covers the WAV alone, not these four bytes, and is stored low byte first: 8044
    // becomes 6C 1F 00 00.
    uint32_t size = uint32_t(wav.size());
    for (int i = 0; i < 4; ++i)
        stored.push_back(uint8_t(size >> (8 * i)));
    stored.insert(stored.end(), wav.begin(), wav.end());
    return stored;
}

// Each test gets a freshly started sound manager with two prepared sounds. Nothing moves between
// calls: playback advances only through Advance and the manager's own bookkeeping only through
// Audio_Update, so the order of the two in a test is part of what it checks.
class SoundVoices : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        VVAL_ThreadHooks inert{InertCreate, InertJoin, InertSleep, InertShouldStop};
        // The hooks must be in place before Audio_Init, or the device's thread would really start
        // and move the sources beside the test.
        ASSERT_EQ(VVAL_SetThreadHooks(&inert), 0);
        // No start delay carried over from an earlier test's frames.
        g_VVAL_MixerClock.store(0);
        g_VVAL_UpdateTime.store(0);
        // Start-up output is caught and dropped, so it stays out of the test log.
        testing::internal::CaptureStdout();
        Audio_Init();
        testing::internal::GetCapturedStdout();
        context = vvalcGetCurrentContext();
        device = vvalcGetContextsDevice(context);
        // Three sounds of group 0 with their data: a second and a half second at 8000 Hz.
        long1 = StoredWav(8000, 8000);
        // Both images live in members, so the pointers handed over below stay valid for the whole
        // test.
        short1 = StoredWav(4000, 8000);
        bell = AddSound("snd_bell", 0, 1.0f, 0);
        chime = AddSound("snd_chime", 0, 0.5f, 1);
        // Data is addressed by group and index within the group, not by sound id, so these pairs
        // must match the ones given to AddSound.
        Audio_SetSoundData(0, 0, long1.data());
        Audio_SetSoundData(0, 1, short1.data());
        // Preparing makes the mixer buffer from the stored image; without it the sound has nothing
        // to play.
        Audio_SoundPrepareData(Audio_GetSound(bell));
        Audio_SoundPrepareData(Audio_GetSound(chime));
        // Voice ids keep rising over the process: earlier tests have taken some.
        firstVoiceId = int32_t(Audio_Tables().nextVoiceId);
    }

    // Shutdown runs while the inert hooks are still set, so a handle made by InertCreate is joined
    // by InertJoin.
    void TearDown() override {
        Audio_Shutdown();
        VVAL_SetThreadHooks(nullptr);
    }

    // Returns the sound's id in the asset table. The sound has no data until Audio_SetSoundData is
    // called for the same group and index.
    int32_t AddSound(const char* name, int32_t group, float length, int32_t index) {
        SoundEntry entry;
        entry.name = name;
        entry.kind = 0;
        entry.groupId = group;
        entry.indexInGroup = index;
        entry.length = length;
        return Audio_SoundCreateFromEntry(entry);
    }

    int32_t Play(int32_t sound, float priority = 0.0f) {
        VoicePlayParams p;
        p.soundId = sound;
        p.priority = priority;
        return VVAL_SoundPlay(p);
    }

    // Null once the voice has been released. Tests that watch a source past a stop fetch the
    // pointer while the voice still exists.
    VVAL_Source* SourceOf(int32_t voiceId) {
        SoundVoice* v = Audio_FindVoice(voiceId);
        return v ? VVAL_FindSource(context, Audio_VoiceSource(v)) : nullptr;
    }

    // What the device thread does over the seconds: one mix pass and its position step.
    void Advance(float seconds) {
        // The fraction of a frame is cut off, so tests keep clear of exact end times.
        int32_t frames = int32_t(seconds * float(device->frequency));
        // Eight bytes a frame hold two 32-bit floats. The mixed output itself is thrown away.
        std::vector<uint8_t> block(size_t(frames) * 8);
        VVAL_MixDevice(device, block.data(), frames, true);
        VVAL_AdvanceSources(device, frames);
    }

    std::vector<PlaybackEndedRecord> TakeEnded() {
        // The reference matters: the records are copied out and the queue itself is emptied, so
        // the next call returns only what was reported since.
        auto& ended = StoppedSourceQueue_Ended(Audio_StoppedSources());
        std::vector<PlaybackEndedRecord> out(ended.begin(), ended.end());
        ended.clear();
        return out;
    }

    VVAL_Context* context = nullptr;
    ALCdevice_struct* device = nullptr;
    std::vector<uint8_t> long1, short1;
    int32_t bell = -1, chime = -1;
    int32_t firstVoiceId = VOICE_ID_BASE + 1;
};

// Ids count up by one per started voice, and two voices of one sound get separate sources. The
// playing query takes either a voice id or a sound id; for a sound, one playing voice is enough.
TEST_F(SoundVoices, PlayingGivesRisingVoiceIdsOnTheirOwnSources) {
    int32_t a = Play(bell);
    int32_t b = Play(bell);
    EXPECT_GT(a, VOICE_ID_BASE);
    EXPECT_EQ(a, firstVoiceId);
    EXPECT_EQ(b, firstVoiceId + 1);
    EXPECT_TRUE(VVAL_SoundIsPlaying(a));
    EXPECT_TRUE(VVAL_SoundIsPlaying(bell));
    EXPECT_FALSE(VVAL_SoundIsPlaying(chime));
    EXPECT_EQ(VVAL_VoiceGetSound(b), bell);
    EXPECT_NE(SourceOf(a), SourceOf(b));
    EXPECT_EQ(SourceOf(a)->state, uint32_t(AL_PLAYING));
    EXPECT_EQ(SourceOf(a)->relative, 1);
    EXPECT_EQ(SourceOf(a)->maxDistance, 100000.0f);
    EXPECT_EQ(VVAL_FindBuffer(context, uint32_t(Audio_GetSound(bell)->alBuffer))->name, "snd_bell");
}

// The chime has 4000 frames at 8000 Hz, so it lasts 0.5 seconds: it still plays after 0.25 and has
// ended after 0.55. The playing query sees the end at once, while the report is collected after
// the next update.
TEST_F(SoundVoices, ANaturalEndReleasesTheVoiceAndIsReportedOnce) {
    int32_t v = Play(chime);
    Advance(0.25f);
    Audio_Update();
    EXPECT_TRUE(VVAL_SoundIsPlaying(v));
    Advance(0.3f);
    EXPECT_FALSE(VVAL_SoundIsPlaying(v));
    Audio_Update();
    auto ended = TakeEnded();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].voiceId, v);
    EXPECT_EQ(ended[0].soundId, chime);
    EXPECT_FALSE(PlaybackEndedRecord_WasStopped(ended[0]));
    EXPECT_EQ(Audio_FindVoice(v), nullptr);
    EXPECT_FALSE(VVAL_SoundExists(v));
}

// The gain drops to zero first and the source keeps running through one more update, so the voice
// already counts as not playing while its source is still in the playing state.
TEST_F(SoundVoices, ASoftStopSilencesAtOnceAndStopsTheSourceTwoUpdatesLater) {
    int32_t v = Play(bell);
    VVAL_Source* source = SourceOf(v);
    VVAL_SoundStop(v);
    EXPECT_EQ(source->gain, 0.0f);
    EXPECT_FALSE(VVAL_SoundIsPlaying(v));
    EXPECT_EQ(source->state, uint32_t(AL_PLAYING));
    Audio_Update();
    EXPECT_EQ(source->state, uint32_t(AL_PLAYING));
    Audio_Update();
    EXPECT_EQ(source->state, uint32_t(AL_STOPPED));
    Audio_Update();
    auto ended = TakeEnded();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(PlaybackEndedRecord_WasStopped(ended[0]));
    // Stopping again does nothing.
    VVAL_SoundStop(v);
    EXPECT_TRUE(TakeEnded().empty());
}

TEST_F(SoundVoices, AFullPoolStealsTheFirstVoiceOfLowerPriority) {
    std::vector<int32_t> voices;
    for (int i = 0; i < 128; ++i)
        voices.push_back(Play(bell, 5.0f));
    EXPECT_EQ(voices.back(), firstVoiceId + 127);
    // Equal priority steals nothing. The refused play takes no voice id either, which is why the
    // stealer below gets the very next one.
    EXPECT_EQ(Play(bell, 5.0f), -1);
    int32_t stealer = Play(chime, 6.0f);
    EXPECT_EQ(stealer, firstVoiceId + 128);
    EXPECT_EQ(Audio_FindVoice(voices[0]), nullptr);
    EXPECT_FALSE(VVAL_SoundIsPlaying(voices[0]));
    EXPECT_TRUE(VVAL_SoundIsPlaying(voices[1]));
    // A soft-stopped voice goes first, whatever its place.
    VVAL_SoundStop(voices[70]);
    // Priority 1 is below the 5 of all the live voices, so this play can only succeed by taking
    // the soft-stopped voice's place.
    int32_t next = Play(chime, 1.0f);
    EXPECT_NE(next, -1);
    EXPECT_TRUE(VVAL_SoundIsPlaying(voices[69]));
    EXPECT_TRUE(VVAL_SoundIsPlaying(voices[71]));
    // Source names start at 1, so the voice at index 70 sat on source 71. Seeing that name again
    // shows its source was reused.
    EXPECT_EQ(Audio_VoiceSource(Audio_FindVoice(next)), uint32_t(71));
}

TEST_F(SoundVoices, AChannelCountChangeRebuildsThePoolAndEndsEveryVoiceAsStopped) {
    int32_t a = Play(bell);
    int32_t b = Play(chime);
    // One voice is live and one is half-way through a soft stop, so the rebuild has to report
    // both, each once.
    VVAL_SoundStop(b);
    testing::internal::CaptureStdout();
    Audio_SetChannelCount(5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Audio setting channel count to 6\n");
    EXPECT_EQ(Audio_PoolSize(), 6);
    auto ended = TakeEnded();
    ASSERT_EQ(ended.size(), 2u);
    for (const PlaybackEndedRecord& r : ended)
        EXPECT_TRUE(PlaybackEndedRecord_WasStopped(r)) << r.voiceId;
    EXPECT_FALSE(VVAL_SoundIsPlaying(a));
    EXPECT_EQ(Audio_FindVoice(b), nullptr);
    Audio_Update();
    EXPECT_TRUE(TakeEnded().empty());

    // The new pool holds six voices at one priority.
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(Play(bell, 5.0f), -1) << i;
    EXPECT_EQ(Play(bell, 5.0f), -1);
    // The refused seventh play left no entry behind, and the last voice sits on a working source
    // of the new pool.
    ASSERT_EQ(Audio_Tables().voices.size(), 6u);
    EXPECT_EQ(SourceOf(int32_t(Audio_Tables().voices[5]->voiceId))->state, uint32_t(AL_PLAYING));

    // The pairs fit the count plus its remainder by 4, with a floor of 4: 7 gives 7 + 3 = 10, 130
    // gives 132, and 1 gives 2, raised to 4. The 128 case comes last so that the pool already has
    // that size for the check after the loop.
    const struct {
        int32_t count, pool;
    } cases[] = {{1, 4}, {2, 4}, {3, 6}, {4, 4}, {7, 10}, {130, 132}, {128, 128}};
    for (const auto& c : cases) {
        Audio_SetChannelCount(c.count);
        EXPECT_EQ(Audio_PoolSize(), c.pool) << c.count;
    }
    // The pool already has the size: nothing is printed and the voices play on.
    int32_t kept = Play(bell);
    testing::internal::CaptureStdout();
    Audio_SetChannelCount(128);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(VVAL_SoundIsPlaying(kept));
}

TEST_F(SoundVoices, FadesMoveOncePerUpdateUntilTheirEnd) {
    // The clock counts microseconds while fade times are in milliseconds. A quarter of the 1000 ms
    // fade from 0.5 to 1.0 gives 0.5 + 0.5 * 0.25 = 0.625; the second step passes the end and the
    // gain stays at 1.0.
    ManualClock clock(1000000);
    ScopedClock scoped(&clock);
    int32_t v = Play(bell);
    VVAL_Source* source = SourceOf(v);
    VVAL_SoundSetGain(v, 0.5f, 0);
    EXPECT_EQ(source->gain, 0.5f);
    VVAL_SoundSetGain(v, 1.0f, 1000);
    clock.Advance(250000);
    Audio_Update();
    EXPECT_FLOAT_EQ(VVAL_SoundGetGain(v), 0.625f);
    EXPECT_FLOAT_EQ(source->gain, 0.625f);
    clock.Advance(1000000);
    Audio_Update();
    EXPECT_FLOAT_EQ(source->gain, 1.0f);
    // A sound's gain multiplies its voices'; a negative time changes it at once and the
    // sources follow at the next update.
    VVAL_SoundSetGain(bell, 0.25f, -1);
    EXPECT_FLOAT_EQ(VVAL_SoundGetGain(bell), 0.25f);
    EXPECT_FLOAT_EQ(source->gain, 1.0f);
    Audio_Update();
    EXPECT_FLOAT_EQ(source->gain, 0.25f);
    // A negative gain ends up as silence on the source, and a time of 0 reaches it without waiting
    // for an update.
    VVAL_SoundSetGain(bell, -3.0f, 0);
    EXPECT_EQ(source->gain, 0.0f);
    EXPECT_EQ(VVAL_SoundGetGain(12345), 0.0f);
}

TEST_F(SoundVoices, PitchIsLimitedAndComposedWithTheSounds) {
    int32_t v = Play(bell);
    VVAL_Source* source = SourceOf(v);
    // Requests outside 0.0039 to 256 are pulled to the nearer limit. The source gets the voice's
    // pitch times the sound's, 2.0 * 1.5 = 3.0, with no update needed.
    VVAL_SoundSetPitch(v, 0.0f);
    EXPECT_FLOAT_EQ(VVAL_SoundGetPitch(v), 0.0039f);
    VVAL_SoundSetPitch(v, 1000.0f);
    EXPECT_FLOAT_EQ(VVAL_SoundGetPitch(v), 256.0f);
    VVAL_SoundSetPitch(v, 2.0f);
    VVAL_SoundSetPitch(bell, 1.5f);
    EXPECT_FLOAT_EQ(source->pitch, 3.0f);
    // An unknown handle reads as the neutral pitch 1, whereas an unknown handle's gain reads as 0.
    EXPECT_FLOAT_EQ(VVAL_SoundGetPitch(999999), 1.0f);
}

TEST_F(SoundVoices, PauseAndResumeBySoundOrVoice) {
    int32_t a = Play(bell);
    int32_t b = Play(bell);
    int32_t c = Play(chime);
    VVAL_SoundPause(bell);
    EXPECT_TRUE(VVAL_SoundIsPaused(a));
    EXPECT_TRUE(VVAL_SoundIsPaused(b));
    EXPECT_FALSE(VVAL_SoundIsPaused(c));
    // A paused voice still counts as playing.
    EXPECT_TRUE(VVAL_SoundIsPlaying(a));
    VVAL_SoundResume(b);
    EXPECT_FALSE(VVAL_SoundIsPaused(b));
    VVAL_SoundPauseAll();
    EXPECT_TRUE(VVAL_SoundIsPaused(chime));
    // Resuming everything also wakes the first bell voice, which had been paused through its sound
    // before the pause of all.
    VVAL_SoundResumeAll();
    EXPECT_FALSE(VVAL_SoundIsPaused(bell));
    EXPECT_FALSE(VVAL_SoundIsPaused(chime));
}

TEST_F(SoundVoices, PlayPositionsAndLoops) {
    // The bell is 1.0 second long, so a position equal to its length is refused and the old one
    // stays. A valid position set on the sound becomes the start of voices played later.
    VVAL_SoundSetTrackPosition(bell, 1.0f);
    EXPECT_EQ(VVAL_SoundGetTrackPosition(bell), 0.0f);
    VVAL_SoundSetTrackPosition(bell, 0.5f);
    EXPECT_EQ(VVAL_SoundGetTrackPosition(bell), 0.5f);
    int32_t v = Play(bell);
    EXPECT_FLOAT_EQ(VVAL_SoundGetTrackPosition(v), 0.5f);
    VVAL_SoundSetTrackPosition(v, 0.75f);
    EXPECT_FLOAT_EQ(VVAL_SoundGetTrackPosition(v), 0.75f);
    EXPECT_FALSE(VVAL_SoundGetLoop(v));
    EXPECT_FALSE(VVAL_SoundGetLoop(bell));
    VVAL_SoundSetLoop(v, true);
    EXPECT_TRUE(VVAL_SoundGetLoop(v));
    // From 0.75 an unlooped voice would end after another quarter second; only the loop keeps it
    // playing through two.
    Advance(2.0f);
    EXPECT_TRUE(VVAL_SoundIsPlaying(v));
}

TEST_F(SoundVoices, FailedPlaysPrintTheirReasonAndLeaveNoVoice) {
    int32_t grouped = AddSound("snd_far", 3, 1.0f, 0);
    int32_t empty = AddSound("snd_empty", 0, 1.0f, 9);
    // The byte count is honest but the image stops after its first tag, so no buffer can be made
    // from it.
    std::vector<uint8_t> broken = {4, 0, 0, 0, 'R', 'I', 'F', 'F'};
    Audio_SetSoundData(0, 9, broken.data());
    testing::internal::CaptureStdout();
    Audio_SoundPrepareData(Audio_GetSound(empty));
    EXPECT_EQ(Play(77), -1);
    EXPECT_EQ(Play(grouped), -1);
    VoicePlayParams onEmitter;
    onEmitter.soundId = bell;
    onEmitter.kind = 2;
    onEmitter.emitterIndex = 4;
    EXPECT_EQ(VVAL_SoundPlay(onEmitter), -1);
    // This play fails without printing: the two lines about the broken image came from preparing
    // it, ahead of the line for asset 77.
    EXPECT_EQ(Play(empty), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: Failed to create AL buffer from file image\n"
              "invalid vector subscript\n"
              "Error: No sound found for asset index 77\n"
              "Error: Audio group for snd_far (3) is not loaded\n"
              "Warning: Invalid audio emitter index (4)\n"
              "Error: No emitter found for index 4\n");
    EXPECT_FALSE(VVAL_SoundIsPlaying(empty));
    // The start that failed had already taken its voice id.
    EXPECT_EQ(Play(bell), firstVoiceId + 1);
}

TEST_F(SoundVoices, HandlesAndNames) {
    EXPECT_EQ(VVAL_SoundFind("snd_chime"), chime);
    EXPECT_EQ(VVAL_SoundFind("snd_none"), -1);
    // The hundred-thousands digit of a voice id falls to the asset table.
    EXPECT_EQ(Audio_GetSound(400000 + chime), Audio_GetSound(chime));
    EXPECT_EQ(Audio_GetSound(-5), nullptr);
    EXPECT_TRUE(VVAL_SoundExists(bell));
    EXPECT_FLOAT_EQ(VVAL_SoundGetLength(chime), 0.5f);
    int32_t v = Play(chime);
    EXPECT_FLOAT_EQ(VVAL_SoundGetLength(v), 0.5f);
    // With true the voice is gone at once, without the updates a soft stop needs, and its id then
    // has length -1.
    VVAL_SoundStopAll(true);
    EXPECT_FALSE(VVAL_SoundExists(v));
    EXPECT_EQ(VVAL_SoundGetLength(v), -1.0f);
}

} // namespace
