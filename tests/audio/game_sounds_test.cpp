// The game's synthesised sounds: the script writes them once into a temporary folder; their
// format, lengths, level and loop joins are read with Python's wave module and numpy and with
// the runner's own WAV and Ogg Vorbis readers.
#include "audio_layer_fixture.h"

#include "runner/audio/sounds/audio_decode.h"
#include "runner/audio/sounds/sound_asset.h"
#include "tests/support/program_run.h"
#include "tests/support/python_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SheetSound {
    const char* name;
    double seconds;
    bool loop;
    // The recipe fades or swells in, so the 5-ms attack does not apply.
    bool fadesIn;
};

constexpr SheetSound kEffects[] = {
    {"snd_boat", 0.4, false, false},        {"snd_drill_start", 0.6, false, true},
    {"snd_cook", 0.6, false, false},        {"snd_drill_loop", 1.5, true, false},
    {"snd_drill_stop", 0.6, false, false},  {"snd_step_cave", 0.12, false, false},
    {"snd_step_grass", 0.15, false, false}, {"snd_hit_soft", 0.2, false, false},
    {"snd_pickup", 0.12, false, false},     {"snd_hit_stone", 0.25, false, false},
    {"snd_roll", 0.3, false, true},         {"snd_swing", 0.25, false, false},
    {"snd_hit_wood", 0.2, false, false},    {"snd_click", 0.05, false, false},
    {"snd_place_wood", 0.25, false, false},
};

constexpr int kRate = 44100;
constexpr double kLengthSlack = 0.005;
constexpr double kPeakDb = -3.0;
constexpr double kPeakSlackDb = 0.5;
// A loop's first and last samples stay within 2% of full scale of zero.
constexpr int kNearZero = 655;

// What the Python reference read from one WAV file.
struct WavFacts {
    int channels = 0, width = 0, rate = 0;
    long frames = 0;
    int peak = 0, first = 0, last = 0, maxStep = 0, attackPeak = 0;
};

double Dbfs(int peak) {
    return 20.0 * std::log10(peak / 32767.0);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Peak, ends and largest neighbour step of 16-bit samples, as the reference prints them.
WavFacts Measure(const int16_t* samples, size_t count) {
    WavFacts f;
    f.first = samples[0];
    f.last = samples[count - 1];
    for (size_t i = 0; i < count; ++i) {
        f.peak = std::max(f.peak, std::abs(int(samples[i])));
        if (i > 0) f.maxStep = std::max(f.maxStep, std::abs(samples[i] - samples[i - 1]));
    }
    return f;
}

// The loop starts and ends near zero and its join is no bigger a step than any inside it.
void ExpectCleanLoop(const std::string& name, const WavFacts& f) {
    EXPECT_LE(std::abs(f.first), kNearZero) << name;
    EXPECT_LE(std::abs(f.last), kNearZero) << name;
    EXPECT_LE(std::abs(f.first - f.last), f.maxStep) << name;
}

// CTest runs each test in a process of its own, so the script's output is checked by one test
// that runs it once; each part of the check is a step of the fixture.
class GameSounds : public AudioLayerTest {
  protected:
    void SetUp() override {
        AudioLayerTest::SetUp();
        std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string pattern = base + "/game_sounds_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override {
        std::string output, error;
        Program_Run("rm", {"-rf", folder}, &output, &error);
        AudioLayerTest::TearDown();
    }

    // Python's reading of every WAV file in the folder, by sound name.
    std::map<std::string, WavFacts> ReadWithPython() {
        std::string output, error;
        EXPECT_TRUE(
            Python_Run(TEST_SOURCE_DIR "/game_sounds_reference.py", {folder}, &output, &error))
            << error;
        std::map<std::string, WavFacts> facts;
        std::istringstream lines(output);
        std::string name;
        WavFacts f;
        while (lines >> name >> f.channels >> f.width >> f.rate >> f.frames >> f.peak >> f.first >>
               f.last >> f.maxStep >> f.attackPeak)
            facts[name] = f;
        return facts;
    }

    void ExpectExactlyTheSheetsFiles() {
        std::set<std::string> expected{"snd_music.ogg"};
        for (const SheetSound& s : kEffects)
            expected.insert(std::string(s.name) + ".wav");
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        EXPECT_EQ(found, expected);
    }

    static void ExpectSheetFacts(const SheetSound& s, const WavFacts& f) {
        EXPECT_EQ(f.channels, 1) << s.name;
        EXPECT_EQ(f.width, 2) << s.name;
        EXPECT_EQ(f.rate, kRate) << s.name;
        EXPECT_NEAR(double(f.frames) / kRate, s.seconds, kLengthSlack) << s.name;
        EXPECT_NEAR(Dbfs(f.peak), kPeakDb, kPeakSlackDb) << s.name;
        if (!s.fadesIn) {
            EXPECT_GE(f.attackPeak * 4, f.peak) << s.name << " starts too softly";
        }
        if (s.loop) ExpectCleanLoop(s.name, f);
    }

    // The runner's WAV reader takes the file as it is and sees the samples Python saw.
    void ExpectRunnerReadsLikePython(const SheetSound& s, const WavFacts& python) {
        std::vector<uint8_t> image = ReadFile(folder + "/" + s.name + ".wav");
        int32_t id = Audio_BufferFromWAV(image.data(), image.size());
        ASSERT_NE(id, 0) << s.name;
        VVAL_Buffer* b = VVAL_FindBuffer(context, uint32_t(id));
        EXPECT_EQ(b->format, AL_FORMAT_MONO16) << s.name;
        EXPECT_EQ(b->frequency, kRate) << s.name;
        ASSERT_EQ(b->size, python.frames * 2) << s.name;
        WavFacts runner = Measure(static_cast<const int16_t*>(b->data), size_t(b->size / 2));
        EXPECT_EQ(runner.peak, python.peak) << s.name;
        EXPECT_EQ(runner.first, python.first) << s.name;
        EXPECT_EQ(runner.last, python.last) << s.name;
    }

    void ExpectLongMonoMusicThatLoopsCleanly() {
        std::string path = folder + "/snd_music.ogg";
        SoundAsset streamed;
        streamed.streamed = 1;
        streamed.compressed = 1;
        streamed.filePath = path;
        Audio_ReadOggInfo(&streamed);
        EXPECT_EQ(streamed.sampleRate, kRate);
        EXPECT_EQ(streamed.channels, 1);
        EXPECT_GE(streamed.length, 614.0f);
        EXPECT_NEAR(streamed.length, 624.0, kLengthSlack);

        std::vector<uint8_t> data = ReadFile(path);
        SoundAsset sound;
        sound.name = "snd_music";
        sound.oggData = data.data();
        sound.oggLength = uint32_t(data.size());
        testing::internal::CaptureStdout();
        int32_t id = DecompressOgg(&sound);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(id, 0);
        vvalBufferOwnData(uint32_t(id));
        VVAL_Buffer* b = VVAL_FindBuffer(context, uint32_t(id));
        EXPECT_EQ(b->format, AL_FORMAT_MONO16);
        EXPECT_EQ(b->size, 624 * kRate * 2);
        WavFacts f = Measure(static_cast<const int16_t*>(b->data), size_t(b->size / 2));
        EXPECT_NEAR(Dbfs(f.peak), kPeakDb, kPeakSlackDb);
        ExpectCleanLoop("snd_music", f);
    }

    std::string folder;
};

TEST_F(GameSounds, ScriptWritesTheSheetsSounds) {
    std::string output, error;
    ASSERT_TRUE(Python_Run(SOUND_SCRIPT, {folder}, &output, &error)) << error;
    ExpectExactlyTheSheetsFiles();
    std::map<std::string, WavFacts> facts = ReadWithPython();
    for (const SheetSound& s : kEffects) {
        auto it = facts.find(s.name);
        ASSERT_NE(it, facts.end()) << s.name;
        ExpectSheetFacts(s, it->second);
        ExpectRunnerReadsLikePython(s, it->second);
    }
    ExpectLongMonoMusicThatLoopsCleanly();
}

} // namespace
