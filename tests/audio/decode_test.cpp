// Decoding: WAV images written by Python's wave module (some rearranged), and Ogg Vorbis files
// made by oggenc and decoded by oggdec as the reference.
#include "audio_layer_fixture.h"

#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/audio_decode.h"
#include "runner/audio/sounds/sound_asset.h"
#include "tests/support/program_run.h"
#include "tests/support/python_run.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the WAV and Ogg decoding functions on files made for each test and checks the layer buffers
// that come out. A fixture test works in its own temporary folder: an external program writes a
// file there, this function loads it whole, and the decoder gets the bytes as a pointer and a
// length. The returned id is then looked up in the fixture's context to compare format, rate, size
// and samples, where 0 means refused. The byte vectors belong to the tests and must outlive each
// use of the sound or buffer that points into them. A file that cannot be opened loads as an empty
// vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

class Decode : public AudioLayerTest {
  protected:
    void SetUp() override {
        AudioLayerTest::SetUp();
        std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string pattern = base + "/audio_decode_XXXXXX";
        // mkdtemp writes the real name over the six X's in place, so the string must be writable
        // and holds the folder's path only after this call succeeds.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override {
        std::string output, error;
        // The result of rm is ignored, so a folder that cannot be removed does not fail the test.
        Program_Run("rm", {"-rf", folder}, &output, &error);
        AudioLayerTest::TearDown();
    }

    // A WAV of the sine from Python's wave module, encoded by oggenc; returns the Ogg path.
    std::string MakeOgg(const std::string& name, int channels, int rate, int frames) {
        std::string wav = folder + "/" + name + ".wav", ogg = folder + "/" + name + ".ogg";
        std::string script = folder + "/make.py";
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before Python runs it. Channel k advances by 0.03 + 0.02k radians a frame, so the
        // channels differ and swapped ones would show in a comparison. The peak of 12000 stays
        // well inside 16 bits.
        std::ofstream(script) << "import math, struct, sys, wave\n"
                                 "w = wave.open(sys.argv[1], 'wb')\n"
                                 "c, r, n = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
                                 "w.setnchannels(c); w.setsampwidth(2); w.setframerate(r)\n"
                                 "w.writeframes(b''.join(struct.pack('<h', int(12000 * math.sin(i "
                                 "* (0.03 + 0.02 * k))))"
                                 " for i in range(n) for k in range(c)))\n"
                                 "w.close()\n";
        std::string output, error;
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a
        // function with a result does not allow.
        EXPECT_TRUE(Python_Run(
            script, {wav, std::to_string(channels), std::to_string(rate), std::to_string(frames)},
            &output, &error))
            << error;
        EXPECT_TRUE(Program_Run("oggenc", {"-Q", "-q", "6", "-o", ogg, wav}, &output, &error))
            << error;
        return ogg;
    }

    // The 16-bit samples oggdec decodes from the file.
    std::vector<int16_t> Reference(const std::string& ogg) {
        std::string raw = ogg + ".raw", output, error;
        // With -R the output has no header, so every byte of the raw file belongs to a sample.
        EXPECT_TRUE(Program_Run("oggdec", {"-Q", "-R", "-o", raw, ogg}, &output, &error)) << error;
        std::vector<uint8_t> bytes = ReadFile(raw);
        // Two bytes make one sample; the copy length comes from the sample count, so an odd last
        // byte would be dropped and not overrun the vector.
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // The sound takes the Ogg bytes as its data.
    static void Fill(SoundAsset& sound, const std::vector<uint8_t>& data, const char* name) {
        sound.name = name;
        // Only the pointer is stored: the vector must stay alive and unresized while the sound is
        // in use.
        sound.oggData = data.data();
        sound.oggLength = uint32_t(data.size());
    }

    // Has no trailing slash, so paths are built as folder + "/" + name.
    std::string folder;
};

TEST_F(Decode, WavImagesFromPythonsWaveModule) {
    std::string output, error;
    // The script writes the images into the folder and prints one line for each: a name, then
    // either "refuse" or the expected format, rate, size and data offset.
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/wav_reference.py", {folder}, &output, &error))
        << error;
    std::istringstream lines(output);
    std::string line;
    int files = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, verdict;
        fields >> name >> verdict;
        std::vector<uint8_t> image = ReadFile(folder + "/" + name + ".wav");
        // An exact-size copy, so reading past the image is caught.
        std::vector<uint8_t> exact(image);
        int32_t id = Audio_BufferFromWAV(exact.data(), exact.size());
        ++files;
        if (verdict == "refuse") {
            EXPECT_EQ(id, 0) << name;
            continue;
        }
        ASSERT_NE(id, 0) << name;
        // Base 0 lets the script print the format in decimal or as 0x hexadecimal.
        int32_t format = std::stoi(verdict, nullptr, 0);
        int32_t rate = 0, size = 0, offset = 0;
        fields >> rate >> size >> offset;
        VVAL_Buffer* b = VVAL_FindBuffer(context, uint32_t(id));
        EXPECT_EQ(b->format, format) << name;
        EXPECT_EQ(b->frequency, rate) << name;
        EXPECT_EQ(b->size, size) << name;
        // Played in place, not copied.
        EXPECT_EQ(b->data, exact.data() + offset) << name;
        EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR) << name;
    }
    // Without this count, a script that printed nothing would pass, since the loop would never
    // run.
    EXPECT_EQ(files, 17);
    // Refused images leave no buffer behind.
    int32_t buffers = 0;
    // Walks only the list links: the images that these buffers point at were destroyed at the end
    // of their loop turns.
    for (VVAL_Buffer* b = context->bufferHead; b; b = b->next)
        ++buffers;
    EXPECT_EQ(buffers, 6);
}

TEST_F(Decode, OggDecodesLikeTheReferenceDecoder) {
    struct Case {
        int channels;
        int32_t format;
        int32_t bytes;
    };
    // The sizes are one second of 16-bit samples: 44100 x 2 = 88200 bytes for mono, and twice
    // that, 176400, for stereo.
    for (Case c : {Case{1, AL_FORMAT_MONO16, 88200}, Case{2, AL_FORMAT_STEREO16, 176400}}) {
        std::string ogg = MakeOgg("sine" + std::to_string(c.channels), c.channels, 44100, 44100);
        std::vector<uint8_t> data = ReadFile(ogg);
        std::vector<int16_t> reference = Reference(ogg);
        // Checks the reference itself first, so the loop below is known to cover the whole second
        // and not a short or empty output.
        ASSERT_EQ(reference.size() * 2, size_t(c.bytes));
        SoundAsset sound;
        Fill(sound, data, "snd_sine");
        testing::internal::CaptureStdout();
        int32_t id = DecompressOgg(&sound);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Decoding ogg snd_sine ...\n");
        ASSERT_NE(id, 0);
        // The WAV test makes no such call: its buffers point at vectors that the test holds.
        vvalBufferOwnData(uint32_t(id));
        VVAL_Buffer* b = VVAL_FindBuffer(context, uint32_t(id));
        EXPECT_EQ(b->format, c.format);
        EXPECT_EQ(b->size, c.bytes);
        EXPECT_EQ(b->frequency, 44100);
        const auto* samples = static_cast<const int16_t*>(b->data);
        // Keeps the largest difference over all samples, both channels of a stereo sound together.
        // The subtraction is done in int, so two opposite 16-bit extremes cannot overflow.
        int worst = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            worst = std::max(worst, std::abs(samples[i] - reference[i]));
        // Tremor decodes in integers: a few steps of 16-bit rounding from the float decoder.
        EXPECT_LE(worst, 4) << c.channels;
    }
}

TEST_F(Decode, OggInfoFromMemoryAndFromAFile) {
    // 33075 frames at 22050 Hz last 1.5 seconds. Length goes by frames: counting the samples of
    // both channels, 66150, would give 3.
    std::string ogg = MakeOgg("info", 2, 22050, 33075);
    std::vector<uint8_t> data = ReadFile(ogg);
    SoundAsset inMemory;
    Fill(inMemory, data, "snd_info");
    Audio_ReadOggInfo(&inMemory);
    EXPECT_EQ(inMemory.sampleRate, 22050);
    EXPECT_EQ(inMemory.channels, 2);
    EXPECT_FLOAT_EQ(inMemory.length, 1.5f);

    // This sound gets no bytes in memory, so the info can come only from the file path.
    SoundAsset streamed;
    streamed.streamed = 1;
    streamed.compressed = 1;
    streamed.filePath = ogg;
    Audio_ReadOggInfo(&streamed);
    EXPECT_EQ(streamed.sampleRate, 22050);
    EXPECT_FLOAT_EQ(streamed.length, 1.5f);

    // When the file cannot be opened, one line is printed and the rate stays 0.
    SoundAsset missing;
    missing.streamed = 1;
    missing.filePath = folder + "/missing.ogg";
    testing::internal::CaptureStdout();
    Audio_ReadOggInfo(&missing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open " + missing.filePath + "\n");
    EXPECT_EQ(missing.sampleRate, 0);
}

TEST_F(Decode, TruncatedOrForeignOggIsRefusedWithoutReadingPastIt) {
    std::string ogg = MakeOgg("cut", 1, 44100, 44100);
    std::vector<uint8_t> data = ReadFile(ogg);
    // keep is the number of leading bytes left. 100 bytes are too few for the stream to open; half
    // the file, or all but its last byte, still opens.
    struct Case {
        size_t keep;
        bool opens;
    };
    for (Case c : {Case{0, false}, Case{100, false}, Case{data.size() / 2, true},
                   Case{data.size() - 1, true}}) {
        // The copy holds just the kept bytes, so a read past the cut leaves the vector instead of
        // finding the rest of the file.
        std::vector<uint8_t> cut(data.begin(), data.begin() + long(c.keep));
        SoundAsset sound;
        Fill(sound, cut, "snd_cut");
        // data() of an empty vector may or may not be null, so the pointer is cleared to make this
        // case the same everywhere. Nothing is printed for it, not even the "Decoding" line.
        if (c.keep == 0) sound.oggData = nullptr;
        testing::internal::CaptureStdout();
        int32_t id = DecompressOgg(&sound);
        std::string printed = testing::internal::GetCapturedStdout();
        if (c.keep == 0) {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(id, 0);
        } else if (!c.opens) {
            EXPECT_EQ(id, 0) << c.keep;
            EXPECT_NE(printed.find("Error -"), std::string::npos) << printed;
        } else if (id != 0) {
            vvalBufferOwnData(uint32_t(id));
            EXPECT_LE(VVAL_FindBuffer(context, uint32_t(id))->size, 88200);
        }
        SoundAsset info;
        Fill(info, cut, "snd_cut");
        // For the cuts that open, the call only has to return; its values are not checked.
        Audio_ReadOggInfo(&info);
        if (!c.opens) {
            EXPECT_EQ(info.sampleRate, 0);
        }
    }
    // A hundred equal letters contain no Ogg page, which gives the code -132 in the message below.
    std::vector<uint8_t> wav(100, 'x');
    SoundAsset foreign;
    Fill(foreign, wav, "snd_foreign");
    testing::internal::CaptureStdout();
    EXPECT_EQ(DecompressOgg(&foreign), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Decoding ogg snd_foreign ...\nError -132 opening ogg stream for snd_foreign\n");
}

TEST(OggErrorText, KnownAndUnknownCodes) {
    EXPECT_STREQ(Ogg_ErrorText(-132), "Bitstream/page/packet is not Vorbis data.");
    EXPECT_STREQ(Ogg_ErrorText(-1), "The call returned a 'false' status.");
    EXPECT_STREQ(Ogg_ErrorText(-138), "Bitstream is not seekable.");
    // Codes without a text of their own share one fallback, and 0 is among them.
    EXPECT_STREQ(Ogg_ErrorText(-2), "Unknown return/error code.");
    EXPECT_STREQ(Ogg_ErrorText(0), "Unknown return/error code.");
}

} // namespace
