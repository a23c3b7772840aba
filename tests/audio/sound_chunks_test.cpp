// Sounds from the data file: a writer-built file with a WAV from Python's wave module and an Ogg
// Vorbis file from oggenc goes through the real loader; the sound table holds the entries and a
// voice on each sound plays the samples of its data on the null device.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/mixer/vval_mix.h"
#include "runner/audio/sounds/audio_chunks.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/run/loader/load_error.h"
#include "tests/support/game_load.h"
#include "tests/support/program_run.h"
#include "tests/support/python_run.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Threads that never run: the device keeps still and the test mixes itself.
void InertCreate(void** handle, VVAL_ThreadEntry, void*) {
    static int token;
    *handle = &token;
}
void InertJoin(void*) {}
void InertSleep(int32_t) {}
bool InertShouldStop(void*) {
    return true;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t>& file, uint64_t at) {
    return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
           uint32_t(file[at + 3]) << 24;
}

void PutU32(std::vector<uint8_t>& file, uint64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + uint32_t(i)] = uint8_t(value >> (8 * i));
}

// The file offset of a chunk's data and its size.
struct ChunkAt {
    uint32_t data = 0;
    uint32_t size = 0;
};
ChunkAt FindChunk(const std::vector<uint8_t>& file, const char* tag) {
    for (uint32_t at = 8; at + 8 <= file.size(); at += 8 + U32(file, at + 4))
        if (std::memcmp(&file[at], tag, 4) == 0) return {at + 8, U32(file, at + 4)};
    return {};
}

const float kSpread = 1.0f / std::sqrt(2.0f);

class SoundChunks : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        VVAL_ThreadHooks inert{InertCreate, InertJoin, InertSleep, InertShouldStop};
        ASSERT_EQ(VVAL_SetThreadHooks(&inert), 0);
        std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string pattern = base + "/sound_chunks_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        MakeData();
    }

    void TearDown() override {
        if (started) Audio_Shutdown();
        Audio_FreeSoundChunks();
        VVAL_SetThreadHooks(nullptr);
        if (loaded) TestGame_Unload();
        g_RunnerSettings.noAudio = false;
        std::string output, error;
        Program_Run("rm", {"-rf", folder}, &output, &error);
    }

    // A 48 kHz mono WAV of a ramp from Python's wave module (with the samples it wrote), and an
    // Ogg Vorbis file of a sine made by oggenc (with the samples oggdec decodes from it).
    void MakeData() {
        std::string script = folder + "/make.py";
        std::ofstream(script) << "import math, struct, sys, wave\n"
                                 "def write(path, samples):\n"
                                 "    w = wave.open(path, 'wb')\n"
                                 "    w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)\n"
                                 "    w.writeframes(struct.pack('<%dh' % len(samples), *samples))\n"
                                 "    w.close()\n"
                                 "ramp = [(i * 397) % 60000 - 30000 for i in range(4800)]\n"
                                 "write(sys.argv[1] + '/click.wav', ramp)\n"
                                 "write(sys.argv[1] + '/theme.wav',"
                                 " [int(12000 * math.sin(i * 0.05)) for i in range(24000)])\n"
                                 "print(' '.join(map(str, ramp)))\n";
        std::string output, error;
        ASSERT_TRUE(Python_Run(script, {folder}, &output, &error)) << error;
        std::istringstream words(output);
        for (int v; words >> v;)
            clickSamples.push_back(int16_t(v));
        ASSERT_EQ(clickSamples.size(), 4800u);
        wav = ReadFile(folder + "/click.wav");
        std::string ogg = folder + "/theme.ogg", raw = folder + "/theme.raw";
        ASSERT_TRUE(Program_Run("oggenc", {"-Q", "-q", "6", "-o", ogg, folder + "/theme.wav"},
                                &output, &error))
            << error;
        ASSERT_TRUE(Program_Run("oggdec", {"-Q", "-R", "-o", raw, ogg}, &output, &error)) << error;
        this->ogg = ReadFile(ogg);
        std::vector<uint8_t> bytes = ReadFile(raw);
        themeSamples.resize(bytes.size() / 2);
        std::memcpy(themeSamples.data(), bytes.data(), themeSamples.size() * 2);
    }

    // Four sound slots (one empty), two named groups around an empty one, and the two blocks
    // of group 0.
    void WriteGame() {
        datafile::SoundRecord click;
        click.name = "snd_click";
        click.kind = 101;
        click.gain = 0.5f;
        click.dataIndex = 0;
        click.length = 0.1f;
        file.AddSound(click);
        file.AddEmptySound();
        datafile::SoundRecord theme;
        theme.name = "snd_theme";
        theme.kind = 103;
        theme.dataIndex = 1;
        theme.length = 0.5f;
        file.AddSound(theme);
        datafile::SoundRecord music;
        music.name = "snd_music";
        music.kind = 102;
        music.gain = 0.25f;
        music.group = 1;
        music.dataIndex = 0;
        music.length = 95.5f;
        file.AddSound(music);
        datafile::SoundRecord ambience;
        ambience.name = "snd_ambience";
        ambience.kind = 100;
        ambience.fileName = "ambience.ogg";
        ambience.group = 0;
        ambience.dataIndex = 7;
        file.AddSound(ambience);
        file.AddAudioGroup("audiogroup_default");
        file.AddEmptyAudioGroup();
        file.AddAudioGroup("audiogroup_music");
        file.AddAudioData(wav);
        file.AddAudioData(ogg);
    }

    bool Load(const std::vector<uint8_t>& bytes) {
        loaded = true;
        return TestGame_Load(bytes, TestGame_FillWithoutCode);
    }

    std::string LoadError(const std::vector<uint8_t>& bytes) {
        try {
            Load(bytes);
        } catch (const CLoadError& e) {
            return e.what();
        }
        return "(loaded)";
    }

    // Starts the sound manager on the null device mixing floats; start-up prepares the data of
    // the data file's own sounds.
    void Start() {
        // No start delay carried over from an earlier test's frames.
        g_VVAL_MixerClock.store(0);
        g_VVAL_UpdateTime.store(0);
        testing::internal::CaptureStdout();
        Audio_Init();
        testing::internal::GetCapturedStdout();
        started = true;
        device = vvalcGetContextsDevice(vvalcGetCurrentContext());
        device->format = AL_FORMAT_STEREO_FLOAT32;
        VVAL_SetupChannelLayout(device);
    }

    // Plays the sound and mixes `frames`; the left channel of the pass. A voice sits at the
    // listener, so it spreads evenly over the two speakers: 1/sqrt(2) on each.
    std::vector<float> PlayAndMix(int32_t sound, int32_t frames) {
        VoicePlayParams p;
        p.soundId = sound;
        EXPECT_GE(VVAL_SoundPlay(p), VOICE_ID_BASE);
        std::vector<float> out(size_t(frames) * 2);
        VVAL_MixDevice(device, out.data(), frames, true);
        VVAL_AdvanceSources(device, frames);
        std::vector<float> left(static_cast<size_t>(frames));
        for (int32_t k = 0; k < frames; ++k) {
            left[size_t(k)] = out[2 * size_t(k)];
            EXPECT_EQ(out[2 * size_t(k)], out[2 * size_t(k) + 1]) << k;
        }
        return left;
    }

    std::string folder;
    std::vector<uint8_t> wav, ogg;
    std::vector<int16_t> clickSamples, themeSamples;
    datafile::DataFileWriter file;
    ALCdevice_struct* device = nullptr;
    bool loaded = false;
    bool started = false;
};

TEST_F(SoundChunks, TheLoaderFillsTheSoundTableWithEveryEntryInItsSlot) {
    WriteGame();
    ASSERT_TRUE(Load(file.Build()));
    EXPECT_EQ(VVAL_SoundFind("snd_click"), 0);
    EXPECT_EQ(VVAL_SoundFind("unused"), 1);
    EXPECT_EQ(VVAL_SoundFind("snd_theme"), 2);
    EXPECT_EQ(VVAL_SoundFind("snd_music"), 3);
    EXPECT_EQ(VVAL_SoundFind("snd_ambience"), 4);
    EXPECT_EQ(Audio_GetSound(5), nullptr);

    const SoundAsset* click = Audio_GetSound(0);
    EXPECT_EQ(click->gain.current, 0.5f);
    EXPECT_EQ(click->length, 0.1f);
    EXPECT_EQ(click->groupId, 0);
    EXPECT_EQ(click->indexInGroup, 0);
    EXPECT_FALSE(click->streamed || click->compressed || click->decompressOnLoad);
    // The stored block: its byte count, then the WAV file as written.
    ASSERT_NE(click->encodedData, nullptr);
    ASSERT_EQ(U32(std::vector<uint8_t>(click->encodedData, click->encodedData + 4), 0), wav.size());
    EXPECT_EQ(std::memcmp(click->encodedData + 4, wav.data(), wav.size()), 0);

    const SoundAsset* unused = Audio_GetSound(1);
    EXPECT_EQ(unused->name, "unused");
    EXPECT_EQ(unused->gain.current, 1.0f);
    EXPECT_EQ(unused->groupId, -1);
    EXPECT_EQ(unused->indexInGroup, -1);
    EXPECT_EQ(unused->length, -1.0f);
    EXPECT_TRUE(unused->compressed && !unused->streamed);
    EXPECT_EQ(unused->encodedData, nullptr);

    const SoundAsset* theme = Audio_GetSound(2);
    EXPECT_TRUE(theme->decompressOnLoad && !theme->compressed);
    ASSERT_NE(theme->encodedData, nullptr);
    EXPECT_EQ(std::memcmp(theme->encodedData + 4, ogg.data(), ogg.size()), 0);

    // A sound of another group gets no data from the main file's blocks.
    const SoundAsset* music = Audio_GetSound(3);
    EXPECT_EQ(music->gain.current, 0.25f);
    EXPECT_EQ(music->groupId, 1);
    EXPECT_EQ(music->length, 95.5f);
    EXPECT_TRUE(music->compressed && !music->streamed);
    EXPECT_EQ(music->encodedData, nullptr);

    const SoundAsset* ambience = Audio_GetSound(4);
    EXPECT_TRUE(ambience->streamed);
    ASSERT_GE(ambience->filePath.size(), 12u);
    EXPECT_EQ(ambience->filePath.substr(ambience->filePath.size() - 12), "ambience.ogg");

    // The empty group entry is skipped: ids follow the named entries.
    ASSERT_EQ(VVAL_GroupGetCount(), 2);
    EXPECT_EQ(VVAL_GroupGetName(0), "audiogroup_default");
    EXPECT_EQ(VVAL_GroupGetName(1), "audiogroup_music");
}

TEST_F(SoundChunks, AVoiceOnTheWavSoundPlaysItsSamplesAtTheSoundsGain) {
    WriteGame();
    ASSERT_TRUE(Load(file.Build()));
    Start();
    std::vector<float> left = PlayAndMix(VVAL_SoundFind("snd_click"), 2400);
    for (size_t k = 0; k < left.size(); ++k)
        ASSERT_NEAR(left[k], kSpread * 0.5f * float(clickSamples[k]) / 32768.0f, 1e-6f) << k;
}

TEST_F(SoundChunks, AVoiceOnTheOggSoundDecodedAtLoadPlaysWhatOggdecDecodes) {
    WriteGame();
    ASSERT_TRUE(Load(file.Build()));
    Start();
    ASSERT_GT(Audio_GetSound(2)->alBuffer, 0);
    std::vector<float> left = PlayAndMix(VVAL_SoundFind("snd_theme"), 4800);
    for (size_t k = 0; k < left.size(); ++k)
        ASSERT_NEAR(left[k], kSpread * float(themeSamples[k]) / 32768.0f, 3.0f / 32768.0f) << k;
}

TEST_F(SoundChunks, WithNoAudioTheChunksMakeNoSound) {
    g_RunnerSettings.noAudio = true;
    WriteGame();
    ASSERT_TRUE(Load(file.Build()));
    EXPECT_EQ(VVAL_SoundFind("snd_click"), -1);
    EXPECT_EQ(Audio_GetSound(0), nullptr);
    EXPECT_EQ(VVAL_GroupGetCount(), 0);
}

TEST_F(SoundChunks, ASecondLoadStartsFromNoneOfTheFirstOnesSounds) {
    WriteGame();
    ASSERT_TRUE(Load(file.Build()));
    TestGame_Unload();
    datafile::DataFileWriter other;
    datafile::SoundRecord only;
    only.name = "snd_only";
    other.AddSound(only);
    ASSERT_TRUE(Load(other.Build()));
    EXPECT_EQ(VVAL_SoundFind("snd_only"), 0);
    EXPECT_EQ(VVAL_SoundFind("snd_click"), -1);
    EXPECT_EQ(Audio_GetSound(1), nullptr);
    EXPECT_EQ(VVAL_GroupGetCount(), 0);
}

// Lying tables, entries, names and blocks in a good file: each refused with its chunk's message
// before anything is read past the data.
TEST_F(SoundChunks, LyingChunksAreRefusedWithTheirChunksMessage) {
    WriteGame();
    const std::vector<uint8_t> good = file.Build();
    const ChunkAt sond = FindChunk(good, "SOND"), agrp = FindChunk(good, "AGRP"),
                  audo = FindChunk(good, "AUDO");
    ASSERT_NE(sond.data, 0u);
    ASSERT_NE(agrp.data, 0u);
    ASSERT_NE(audo.data, 0u);
    const uint32_t end = uint32_t(good.size());
    const std::string sounds = "Error on load\nChunk SOND: the sounds cannot be read\n";
    const std::string groups = "Error on load\nChunk AGRP: the audio groups cannot be read\n";
    const std::string data = "Error on load\nChunk AUDO: the audio data cannot be read\n";
    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
        const std::string& error;
    };
    const Row rows[] = {
        {"sound count past the chunk", [&](auto& f) { PutU32(f, sond.data, 6); }, sounds},
        {"sound entry running past the chunk",
         [&](auto& f) { PutU32(f, sond.data + 4, sond.data + sond.size - 36); }, sounds},
        // The chunk's size word, its count and its table would read as an entry.
        {"sound entry before the chunk", [&](auto& f) { PutU32(f, sond.data + 4, sond.data - 4); },
         sounds},
        {"sound name past the file", [&](auto& f) { PutU32(f, U32(f, sond.data + 4), end); },
         sounds},
        {"streamed sound's file name past the file",
         [&](auto& f) { PutU32(f, U32(f, sond.data + 20) + 12, end + 100); }, sounds},
        {"group count past the chunk", [&](auto& f) { PutU32(f, agrp.data, 7); }, groups},
        {"group entry past the chunk",
         [&](auto& f) { PutU32(f, agrp.data + 4, agrp.data + agrp.size); }, groups},
        {"group name past the file", [&](auto& f) { PutU32(f, U32(f, agrp.data + 12), end); },
         groups},
        {"data count past the chunk", [&](auto& f) { PutU32(f, audo.data, audo.size / 4); }, data},
        {"data block past the chunk",
         [&](auto& f) { PutU32(f, audo.data + 8, audo.data + audo.size); }, data},
        {"data length past the chunk",
         [&](auto& f) {
             uint32_t block = U32(f, audo.data + 8);
             PutU32(f, block, audo.data + audo.size - block);
         },
         data},
        {"data length that wraps 32 bits",
         [&](auto& f) { PutU32(f, U32(f, audo.data + 4), 0xFFFFFFFE); }, data},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bad = good;
        row.edit(bad);
        EXPECT_EQ(LoadError(bad), row.error);
        TestGame_Unload();
        loaded = false;
    }
    // The first block of a refused audio chunk gave its sound nothing.
    EXPECT_EQ(Audio_GetSound(0)->encodedData, nullptr);
}

// Chunks cut short of their own table.
TEST_F(SoundChunks, CutChunksAreRefused) {
    struct Row {
        const char tag[5];
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Row rows[] = {
        {"SOND", {1, 0}, "Error on load\nChunk SOND: the sounds cannot be read\n"},
        {"SOND",
         {2, 0, 0, 0, 0, 0, 0, 0},
         "Error on load\nChunk SOND: the sounds cannot be read\n"},
        // A table whose size wraps 32 bits.
        {"SOND",
         {1, 0, 0, 0x40, 0, 0, 0, 0},
         "Error on load\nChunk SOND: the sounds cannot be read\n"},
        {"AGRP", {1, 0, 0}, "Error on load\nChunk AGRP: the audio groups cannot be read\n"},
        {"AUDO",
         {2, 0, 0, 0, 0, 0, 0, 0},
         "Error on load\nChunk AUDO: the audio data cannot be read\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        datafile::DataFileWriter cut;
        cut.AddRawChunk(row.tag, row.bytes);
        EXPECT_EQ(LoadError(cut.Build()), row.error);
        // The table is refused before its first entry makes a sound.
        EXPECT_EQ(Audio_GetSound(0), nullptr);
        TestGame_Unload();
        loaded = false;
    }
}

} // namespace
