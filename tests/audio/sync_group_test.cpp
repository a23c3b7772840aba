// Sync groups on a writer-built game: compressed sounds from oggenc mixed by the group's thread
// (run pass by pass by the test) into one 16-bit stream, compared with the sum of what oggdec
// decodes; refused tracks, states, the play position and a group whose track cannot open.
#include "runner/audio/front/sound_functions.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/streams/ogg_audio.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/lib/assets/asset_names.h"
#include "tests/audio/sound_game_fixture.h"
#include "tests/data/builtin_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Builds a small game with four sounds and drives sync groups over them without real threads or an
// audio device's clock. Commands such as play, start and pause go to the group first; Pass then
// stands in for the group's thread, mixing the tracks and queueing blocks on the group's source,
// and Mix plays those blocks so that the position moves. Tests therefore choose exactly when a
// command is only recorded and when it has been carried out. Sound handles follow the order of the
// records added in SetUp, so 0 to 3 are used as literals throughout.
class SyncGroups : public SoundGameTest {
  protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        // The two sines are close in phase and add up to a peak of about 37500, past the 16-bit
        // range, so the mix has to clamp. The soft one is only 6000 samples long and ends inside
        // the first mixed block.
        std::vector<int16_t> loud(40000), soft(6000);
        for (size_t i = 0; i < loud.size(); ++i)
            loud[i] = int16_t(20000 * std::sin(double(i) * 0.02));
        for (size_t i = 0; i < soft.size(); ++i)
            soft[i] = int16_t(18000 * std::sin(double(i) * 0.02 + 0.3));
        // The local vectors hide the members of the same names, hence this-> here and at the later
        // uses of the encoded files.
        this->loud = StoredSound_Ogg(Root() + "/tmp", "loud", loud);
        this->soft = StoredSound_Ogg(Root() + "/tmp", "soft", soft);
        click = Wav("click", {1, 2, 3});
        datafile::DataFileWriter file;
        // The index must match the order of the AddAudioData calls below, while the order of the
        // sound calls gives each sound its handle.
        auto sound = [&](const char* name, int32_t kind, uint32_t index) {
            datafile::SoundRecord r;
            r.name = name;
            r.kind = kind;
            r.dataIndex = index;
            r.length = 1.0f;
            file.AddSound(r);
        };
        sound("snd_loud", 102, 0);
        sound("snd_soft", 102, 1);
        sound("snd_click", 101, 2);
        sound("snd_broken", 102, 3);
        file.AddAudioGroup("audiogroup_default");
        file.AddAudioData(this->loud.wav);
        file.AddAudioData(this->soft.wav);
        file.AddAudioData(click.wav);
        // Keeps only the first 100 bytes of a good file, so the sound exists and can be added to a
        // group but fails once its stream is opened.
        std::vector<uint8_t> broken = this->loud.wav;
        broken.resize(100);
        file.AddAudioData(broken);
        Load(file);
        Start();
    }

    // One pass of every sync group's thread made so far.
    void Pass() {
        // Each thread argument is cast without a check, so the tests here may start no threads
        // other than those of sync groups.
        for (void* group : StartedThreads()) {
            bool replayed = false;
            static_cast<COggSyncGroup*>(group)->Pass(&replayed);
        }
    }

    // The 16-bit samples of the group source's first queued buffer.
    std::vector<int16_t> FirstBlock(int32_t index) {
        // Needs a Pass beforehand, because the head of the queue is read directly. The buffer's
        // size is in bytes, so half of it is the number of samples.
        VVAL_Source* s = VVAL_FindSource(context, Audio_OggAudio().SyncGroup(index)->Source());
        const VVAL_Buffer* b = s->queueHead;
        auto* data = static_cast<const int16_t*>(b->data);
        return std::vector<int16_t>(data, data + b->size / 2);
    }

    StoredSound loud, soft, click;
};

TEST_F(SyncGroups, TracksAreMixedIntoOneClampedStream) {
    int32_t group = VVAL_SyncGroupCreate(false);
    // Play answers the track's number within the group, counted from 0, not the sound's handle.
    EXPECT_EQ(VVAL_SyncGroupPlay(group, 0), 0);
    EXPECT_EQ(VVAL_SyncGroupPlay(group, 1), 1);
    VVAL_SyncGroupStart(group);
    EXPECT_TRUE(VVAL_SyncGroupIsPlaying(group));
    Pass();
    std::vector<int16_t> block = FirstBlock(group);
    ASSERT_EQ(block.size(), 8192u);
    for (size_t i = 0; i < block.size(); ++i) {
        // Summed in 32 bits so that the expected value can't wrap before it is clamped. From
        // sample 6000 on the soft track adds nothing and the loud one goes on alone.
        int32_t sum = int32_t(loud.samples[i]) + (i < soft.samples.size() ? soft.samples[i] : 0);
        // The lower limit is -32767, not -32768: a sum of -37000 has to come out as -32767.
        int32_t expected = std::clamp(sum, -32767, 32767);
        // Tremor's integer decoding against oggdec's, for two tracks.
        ASSERT_LE(std::abs(block[i] - expected), 8) << i;
    }
    EXPECT_EQ(*std::min_element(block.begin(), block.end()), -32767);
    EXPECT_EQ(*std::max_element(block.begin(), block.end()), 32767);

    // The group's source plays it: the position follows the mixed frames.
    EXPECT_NEAR(VVAL_SyncGroupGetTrackPos(group), 0.0, 1e-9);
    // 1000 mixed frames at 48000 Hz are about 0.0208 s.
    Mix(1000);
    EXPECT_NEAR(VVAL_SyncGroupGetTrackPos(group), 1000.0 / 48000.0, 1e-9);

    SyncGroupDebugInfo info;
    // With no group chosen for debugging the answer is 1, yet the number of slots is still filled
    // in. After SetDebug the same call answers 0 and fills in the rest.
    EXPECT_EQ(VVAL_SyncGroupGetDebugInfo(&info), 1);
    EXPECT_EQ(info.slots, 1);
    VVAL_SyncGroupSetDebug(group);
    EXPECT_EQ(VVAL_SyncGroupGetDebugTrackCount(), 2);
    ASSERT_EQ(VVAL_SyncGroupGetDebugInfo(&info), 0);
    EXPECT_EQ(info.sourceState, 1);
    EXPECT_EQ(info.buffersQueued, 2);
    EXPECT_EQ(info.played, 16384);
    // Played bytes over the bytes of one block: 1000 samples of 2 bytes are 2000, and 8192 samples
    // are 16384, giving about 0.122.
    EXPECT_FLOAT_EQ(info.fraction, 1000.0f * 2.0f / 16384.0f);
    ASSERT_EQ(info.tracks.size(), 2u);
    EXPECT_EQ(info.tracks[1].name, "snd_soft");
    EXPECT_EQ(info.tracks[1].sampleRate, 48000);
    EXPECT_EQ(info.tracks[1].length, 6000);
    // One pass filled both queued buffers, so the track has been read 2 x 8192 samples ahead,
    // although only 1000 have been heard.
    EXPECT_EQ(info.tracks[0].position, 16384);
}

// The state queries are asked both before and after a pass: they must answer by the last command
// at once, and the thread catching up must not change that answer.
TEST_F(SyncGroups, PauseResumeAndStopFollowTheNewestCommand) {
    int32_t group = VVAL_SyncGroupCreate(true);
    VVAL_SyncGroupPlay(group, 0);
    VVAL_SyncGroupStart(group);
    Pass();
    VVAL_SyncGroupPause(group);
    EXPECT_TRUE(VVAL_SyncGroupIsPaused(group));
    Pass();
    EXPECT_TRUE(VVAL_SyncGroupIsPaused(group));
    VVAL_SyncGroupResume(group);
    EXPECT_FALSE(VVAL_SyncGroupIsPaused(group));
    EXPECT_TRUE(VVAL_SyncGroupIsPlaying(group));
    VVAL_SyncGroupStop(group);
    EXPECT_FALSE(VVAL_SyncGroupIsPlaying(group));
    // Passes after the stop must not set the group playing again.
    Pass();
    Pass();
    EXPECT_FALSE(VVAL_SyncGroupIsPlaying(group));
    EXPECT_EQ(VVAL_SyncGroupGetTrackPos(group), 0.0);
}

TEST_F(SyncGroups, TracksThatCannotJoinAreRefused) {
    int32_t group = VVAL_SyncGroupCreate(false);
    struct Row {
        int32_t handle;
        const char* printed;
    };
    const Row rows[] = {
        {77, "invalid vector subscript\nError: no sound exists for soundid 77\n"},
        {2, "Error: cannot play uncompressed sounds in a sync group\n"},
    };
    for (const Row& row : rows) {
        // Capturing starts right before the call and ends right after it, so each row sees only
        // its own message.
        testing::internal::CaptureStdout();
        EXPECT_EQ(VVAL_SyncGroupPlay(group, row.handle), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed) << row.handle;
    }
    // Numbering starts at 0, which shows that the two refused sounds took up no track. The same
    // sound may join many times over.
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(VVAL_SyncGroupPlay(group, 1), i);
    testing::internal::CaptureStdout();
    EXPECT_EQ(VVAL_SyncGroupPlay(group, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Audio sync groups cannot contain more than 32 tracks.\n");
    // An index that names no group adds nothing.
    EXPECT_EQ(VVAL_SyncGroupPlay(group + 5, 1), 0);
    // Position -1 marks a group that doesn't exist, whereas a stopped group answers 0. Play's 0
    // for such an index looks just like a first track's number, so it can't be used to tell the
    // two apart.
    EXPECT_FALSE(VVAL_SyncGroupIsPlaying(group + 5));
    EXPECT_EQ(VVAL_SyncGroupGetTrackPos(group + 5), -1.0);
}

TEST_F(SyncGroups, AGroupWhoseTrackCannotOpenIsDestroyedAtTheNextFrame) {
    int32_t group = VVAL_SyncGroupCreate(false);
    // Adding the track succeeds because the file isn't opened yet; the failure arises in the pass,
    // and the next Update reports it and removes the group.
    ASSERT_EQ(VVAL_SyncGroupPlay(group, 3), 0);
    VVAL_SyncGroupStart(group);
    Pass();
    EXPECT_EQ(Update(), "Error (thread index 0): failed to open stream file!");
    EXPECT_EQ(Audio_OggAudio().SyncGroup(group), nullptr);
    // The slot is taken again.
    EXPECT_EQ(VVAL_SyncGroupCreate(false), group);
}

TEST_F(SyncGroups, TheBuiltinsPlayAGroupFromItsStartToItsEnd) {
    // Clears the function table and registers the sound functions anew, so the lookups by name
    // below find them; the table is emptied again at the end.
    Function_FreeAll();
    InitSoundFunctions();
    const auto call = [](const char* name, std::vector<RValue*> args) {
        return BuiltinTest::Number(BuiltinTest::Call(name, std::move(args)));
    };
    // The commands answer nothing.
    const auto run = [](const char* name, TV& group) { BuiltinTest::Call(name, {&group.v}); };
    TV noLoop = Real(0);
    TV group = Real(call("audio_create_sync_group", {&noLoop.v}));
    // One sound is passed as an asset reference and the other as a plain number, since the builtin
    // has to take both.
    TV loud = Ref(REF_TAG_ASSET | ASSET_SOUND, 0), soft = Real(1), unused = Real(0);
    EXPECT_EQ(call("audio_play_in_sync_group", {&group.v, &loud.v, &unused.v, &unused.v}), 0);
    EXPECT_EQ(call("audio_play_in_sync_group", {&group.v, &soft.v, &unused.v, &unused.v}), 1);
    EXPECT_EQ(call("audio_sync_group_is_playing", {&group.v}), 0);
    run("audio_start_sync_group", group);
    EXPECT_EQ(call("audio_sync_group_is_playing", {&group.v}), 1);
    Pass();
    Mix(1000);
    EXPECT_NEAR(call("audio_sync_group_get_track_pos", {&group.v}), 1000.0 / 48000.0, 1e-9);

    run("audio_pause_sync_group", group);
    EXPECT_EQ(call("audio_sync_group_is_paused", {&group.v}), 1);
    run("audio_resume_sync_group", group);
    EXPECT_EQ(call("audio_sync_group_is_paused", {&group.v}), 0);
    EXPECT_EQ(call("audio_sync_group_is_playing", {&group.v}), 1);
    run("audio_stop_sync_group", group);
    EXPECT_EQ(call("audio_sync_group_is_playing", {&group.v}), 0);

    run("audio_destroy_sync_group", group);
    // Destroying through the builtin empties the slot at once, with no pass or Update in between.
    EXPECT_EQ(Audio_OggAudio().SyncGroup(int32_t(group.v.val)), nullptr);
    EXPECT_EQ(call("audio_sync_group_get_track_pos", {&group.v}), -1);
    Function_FreeAll();
}

} // namespace
