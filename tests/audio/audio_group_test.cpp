// Audio groups from a writer-built data file through the real loader, and their sounds' data from
// group files the writer builds in the game folder: the group table, loading on the loader
// thread, playing, unloading once the voices have ended, refused loads and the group gain.
#include "runner/audio/sounds/audio_chunks.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/audio/sounds/audio_group_files.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "tests/audio/sound_game_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The delivery callback below captures nothing, so the map id it reads and the text it builds live
// at file scope. Delivery stores the current event's map id here before the callback looks it up
// in the map pool.
int32_t g_asyncLoad = -1;
std::string g_events;

// The posted events as "subtype key=value ..." lines.
std::string TakeEvents() {
    // Cleared on entry, so the returned text covers just the events this call delivers, not those
    // of an earlier one.
    g_events.clear();
    RequestList_Deliver(&g_asyncLoad, [](int32_t subtype) {
        DsLock lock;
        g_events += std::to_string(subtype);
        g_DsMapPool.Get(g_asyncLoad)->ForEach([](const CDS_MapEntry* e) {
            g_events += " " + std::string(e->key.pRefString->text) + "=";
            // Numbers are cut to int32_t before printing: a stored 1.0 comes out as "1", where
            // std::to_string on the double would give "1.000000".
            g_events += e->value.Kind() == VALUE_STRING ? std::string(e->value.pRefString->text)
                                                        : std::to_string(int32_t(e->value.val));
        });
        g_events += "\n";
    });
    return g_events;
}

// Builds one small game for the tests below. The three sounds have different samples, so a mixed
// result shows which of them was heard.
class AudioGroups : public SoundGameTest {
  protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        step = Wav("step", {1000, -2000, 3000, -4000, 5000, -6000});
        bell = Wav("bell", {7000, 7000, -7000, -7000});
        hum = Wav("hum", {100, 200, 300});
    }

    // Sounds 0 (group 0), 1 and 2 (group 1), 3 (group 2, whose name repeats group 1's);
    // group 1's file holds the step and the bell.
    void LoadGame() {
        datafile::DataFileWriter file;
        // The index counts within the group's own data file: snd_step and snd_bell are blobs 0 and
        // 1 of group 1's file, while snd_hum is blob 0 of the main data file.
        auto sound = [&](const char* name, int32_t group, uint32_t index) {
            datafile::SoundRecord r;
            r.name = name;
            r.kind = 101;
            r.group = group;
            r.dataIndex = index;
            r.length = 0.1f;
            file.AddSound(r);
        };
        sound("snd_hum", 0, 0);
        sound("snd_step", 1, 0);
        sound("snd_bell", 1, 1);
        sound("snd_other", 2, 0);
        file.AddAudioGroup("audiogroup_default");
        file.AddAudioGroup("audiogroup_sfx");
        file.AddAudioGroup("audiogroup_sfx");
        file.AddAudioData(hum.wav);
        Load(file);
        datafile::DataFileWriter group;
        group.AddAudioData(step.wav);
        group.AddAudioData(bell.wav);
        // Group 2 gets no file here. A test that needs one writes it, and the missing file is
        // itself one of the refused cases.
        WriteGroupFile(1, group.BuildAudioGroup());
    }

    // The stream is a temporary, so it is flushed and closed when the statement ends and the
    // loader can read the whole file straight after the call. Binary mode keeps sample bytes that
    // look like line ends unchanged.
    static void WriteGroupFile(int32_t group, const std::vector<uint8_t>& bytes) {
        std::ofstream(GameFolder() + "audiogroup" + std::to_string(group) + ".dat",
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    StoredSound step, bell, hum;
};

TEST_F(AudioGroups, TheGroupChunkMakesAGroupPerNameWithItsSounds) {
    LoadGame();
    ASSERT_EQ(VVAL_GroupGetCount(), 3);
    EXPECT_EQ(VVAL_GroupGetName(1), "audiogroup_sfx");
    EXPECT_EQ(VVAL_GroupGetName(2), "audiogroup_sfx");
    // An id past the last group gives an empty name, and further down a sound count of 0, rather
    // than an error.
    EXPECT_EQ(VVAL_GroupGetName(3), "");
    EXPECT_EQ(VVAL_GroupGetSoundCount(1), 2);
    EXPECT_EQ(VVAL_GroupGetSoundCount(2), 1);
    EXPECT_EQ(VVAL_GroupGetSoundCount(9), 0);
    std::vector<int32_t> sounds;
    VVAL_GroupGetSounds(1, &sounds);
    EXPECT_EQ(sounds, (std::vector<int32_t>{1, 2}));

    struct Row {
        int32_t id;
        bool loaded, unloaded;
        double progress;
    };
    // The audio layer has not been started here, yet group 0 already counts as loaded at 100
    // percent, since its data came with the main file. Id 7 has no group and is neither loaded nor
    // unloaded, so one answer can't be had by negating the other.
    for (const Row& row : {Row{0, true, false, 100.0}, Row{1, false, true, 0.0},
                           Row{2, false, true, 0.0}, Row{7, false, false, 0.0}}) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(VVAL_GroupIsLoaded(row.id), row.loaded);
        EXPECT_EQ(VVAL_GroupIsUnloaded(row.id), row.unloaded);
        EXPECT_EQ(VVAL_GroupGetLoadProgress(row.id), row.progress);
    }
}

TEST_F(AudioGroups, StartUpPreparesGroupZeroAndAGroupFileLoadsOnItsThread) {
    LoadGame();
    Start();
    EXPECT_GT(Audio_GetSound(0)->alBuffer, 0);
    // A buffer of 0 marks a sound that has not been prepared yet; after an unload the value is -1
    // instead.
    EXPECT_EQ(Audio_GetSound(1)->alBuffer, 0);

    testing::internal::CaptureStdout();
    // Playing a sound of an unloaded group gives no voice and doesn't start a load by itself; it
    // just prints the error checked below.
    EXPECT_EQ(Play(1), -1);
    EXPECT_TRUE(Audio_GroupLoad(1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: Audio group for snd_step (1) is not loaded\nAudio group 1 -> Loading...\n");
    // Loading: nothing is prepared until the thread runs, and a second load is refused.
    EXPECT_EQ(VVAL_GroupGetLoadProgress(1), 0.0);
    EXPECT_FALSE(VVAL_GroupIsLoaded(1));
    EXPECT_FALSE(Audio_GroupLoad(1));
    EXPECT_FALSE(VVAL_GroupStartLoad(1, nullptr));
    EXPECT_LE(Audio_GetSound(1)->alBuffer, 0);

    RunThreads();
    // The thread has prepared both sounds, but the group is not loaded yet: the change of state
    // and the message come with the next Update on the calling side.
    EXPECT_GT(Audio_GetSound(1)->alBuffer, 0);
    EXPECT_GT(Audio_GetSound(2)->alBuffer, 0);
    EXPECT_FALSE(VVAL_GroupIsLoaded(1));
    EXPECT_EQ(Update(), "Audio group 1 -> Loaded\n");
    EXPECT_TRUE(VVAL_GroupIsLoaded(1));
    EXPECT_EQ(VVAL_GroupGetLoadProgress(1), 100.0);
    // The front end's frame step reports the finished load as an event.
    Audio_GroupFrameStep();
    // The frame step has already taken the finished group from the queue to post its event, so
    // nothing is left to pop.
    EXPECT_EQ(VVAL_GroupPopLoaded(), -1);
    EXPECT_EQ(TakeEvents(), "72 group_id=1 type=audiogroup_load\n");
    // The other group with the same name is a group of its own and stays unloaded.
    EXPECT_TRUE(VVAL_GroupIsUnloaded(2));

    ASSERT_GE(Play(2), VOICE_ID_BASE);
    // The bell is blob 1 of the group file, so hearing 7000 / 32768, about 0.2136 times kSpread,
    // in the first frame also shows that the index picked the right blob.
    std::vector<float> left = Mix(3);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(left[k], kSpread * float(bell.samples[k]) / 32768.0f, 1e-6f) << k;
}

TEST_F(AudioGroups, UnloadingWaitsForTheGroupsVoicesToEnd) {
    LoadGame();
    Start();
    ASSERT_TRUE(Audio_GroupLoad(1));
    RunThreads();
    Update();
    // Both voices start before the unload, one in each group, so the test can tell silencing a
    // group from silencing everything.
    int32_t hum0 = Play(0), voice = Play(1);
    ASSERT_GE(voice, VOICE_ID_BASE);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(VVAL_GroupUnload(1));
    // A group that is already unloading refuses a second request, and group 0 can't be unloaded at
    // all. Neither refusal prints, so the captured text holds a single line.
    EXPECT_FALSE(VVAL_GroupUnload(1));
    EXPECT_FALSE(VVAL_GroupUnload(0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Audio group 1 -> Unloading...\n");
    // The voice is silent at once, and found no more; the group-0 voice plays on.
    EXPECT_FALSE(VVAL_SoundIsPlaying(voice));
    EXPECT_TRUE(VVAL_SoundIsPlaying(hum0));
    // The mix must equal the hum alone. Had the step still been heard, its 1000 would be added to
    // the hum's 100 in the first frame.
    std::vector<float> left = Mix(2);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_NEAR(left[k], kSpread * float(hum.samples[k]) / 32768.0f, 1e-6f) << k;

    EXPECT_EQ(Update(), "");
    // The file's block can't be handed out while a voice may still read from it, so nothing can be
    // popped until the group reports itself unloaded.
    EXPECT_EQ(VVAL_GroupPopDataToFree(), nullptr);
    // The second update stops the voice hard; the group then finds itself silent.
    EXPECT_EQ(Update(), "");
    EXPECT_EQ(Update(), "Audio group 1 -> Unloaded\n");
    EXPECT_TRUE(VVAL_GroupIsUnloaded(1));
    EXPECT_EQ(Audio_GetSound(1)->alBuffer, -1);
    EXPECT_EQ(Audio_GetSound(2)->alBuffer, -1);
    EXPECT_GT(Audio_GetSound(0)->alBuffer, 0);
    // The popped block is the whole group file, header included, and the caller now owns it and
    // must free it with MM_FREE. A second pop gives null, so the block is handed over once.
    uint8_t* block = VVAL_GroupPopDataToFree();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "FORM");
    EXPECT_EQ(VVAL_GroupPopDataToFree(), nullptr);
    MM_FREE(block);
}

TEST_F(AudioGroups, RefusedLoadsSayWhyAndKeepTheGroupUnloaded) {
    LoadGame();
    Start();
    std::vector<uint8_t> good;
    {
        datafile::DataFileWriter group;
        group.AddAudioData(step.wav);
        good = group.BuildAudioGroup();
    }
    struct Row {
        const char* what;
        int32_t group;
        std::vector<uint8_t> file; // empty: no file written
        const char* printed;
    };
    // Overwrites four bytes of a valid file, lowest byte first, so each row differs from a
    // loadable file in one field: offset 8 holds the chunk's id, 12 its size and 20 the offset of
    // the first block.
    auto edited = [&](uint32_t at, uint32_t value) {
        std::vector<uint8_t> f = good;
        for (int i = 0; i < 4; ++i)
            f[at + uint32_t(i)] = uint8_t(value >> (8 * i));
        return f;
    };
    // The first two rows are refused in silence. The cut file ends at byte 14: the id in bytes 8
    // to 11 is whole and gets printed, but the size is not and is expected as zero. The block
    // offset of size - 2 leaves two bytes of file behind it.
    const Row rows[] = {
        {"group 0", 0, good, ""},
        {"a group past the count", 3, good, ""},
        {"no file", 2, {}, "Failed to load audiogroup2.dat\n"},
        {"another chunk", 2, edited(8, 0x4E524453),
         "Format error loading audiogroup2.dat, id=4e524453, size=%s\n"},
        {"an empty chunk", 2, edited(12, 0),
         "Format error loading audiogroup2.dat, id=4f445541, "
         "size=00000000\n"},
        {"a chunk past the file", 2, edited(12, uint32_t(good.size())),
         "Format error loading audiogroup2.dat, id=4f445541, size=%s\n"},
        {"a block past the file", 2, edited(20, uint32_t(good.size()) - 2),
         "Format error loading audiogroup2.dat, id=4f445541, size=%s\n"},
        {"a cut header", 2, std::vector<uint8_t>(good.begin(), good.begin() + 14),
         "Format error loading audiogroup2.dat, id=4f445541, size=00000000\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Removed before each row, so "no file" really finds none and no row reads the file of the
        // row before.
        std::remove((GameFolder() + "audiogroup2.dat").c_str());
        if (!row.file.empty()) WriteGroupFile(row.group, row.file);
        char size[16];
        uint32_t chunkSize = row.file.size() >= 16
                                 ? uint32_t(row.file[12]) | uint32_t(row.file[13]) << 8 |
                                       uint32_t(row.file[14]) << 16 | uint32_t(row.file[15]) << 24
                                 : 0;
        std::snprintf(size, sizeof size, "%08x", chunkSize);
        char expected[160];
        // Rows whose text has no %s ignore the extra argument, so one call serves them all.
        std::snprintf(expected, sizeof expected, row.printed, size);
        testing::internal::CaptureStdout();
        // The load itself answers true once the file was read, whatever its format.
        Audio_GroupLoad(row.group);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
        EXPECT_TRUE(VVAL_GroupIsUnloaded(2));
        EXPECT_EQ(Audio_GetSound(3)->encodedData, nullptr);
    }
    // No refused load may leave a thread behind: running the waiting threads must not raise the
    // count.
    size_t before = threadsRun;
    RunThreads();
    EXPECT_EQ(threadsRun, before);
}

TEST_F(AudioGroups, TheGroupGainMultipliesIntoItsVoices) {
    LoadGame();
    Start();
    ASSERT_TRUE(Audio_GroupLoad(1));
    RunThreads();
    Update();
    VVAL_GroupSetGain(1, 0.5f, 0);
    // The gain is clamped at 0 and a negative fade time acts at once, so -3 over -10 reads back as
    // 0 straight away. Group 2 isn't loaded, which doesn't matter for setting its gain. An unknown
    // group reads as 1, which would leave a voice unchanged.
    VVAL_GroupSetGain(2, -3.0f, -10);
    EXPECT_EQ(VVAL_GroupGetGain(1), 0.5f);
    EXPECT_EQ(VVAL_GroupGetGain(2), 0.0f);
    EXPECT_EQ(VVAL_GroupGetGain(9), 1.0f);
    ASSERT_GE(Play(1), VOICE_ID_BASE);
    std::vector<float> left = Mix(5);
    // With the gain at 0.5 the step's first sample becomes 1000 / 32768 * 0.5, about 0.0153, times
    // kSpread.
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(left[k], kSpread * 0.5f * float(step.samples[k]) / 32768.0f, 1e-6f) << k;
}

} // namespace
