// The buffer recorder: what a recording holds (read back with Python's zlib and struct), its
// refusals, and a recording played back over live input with its end event.
#include "tests/input/input_fixture.h"

#include "runner/core/random.h"
#include "runner/input/input_playback.h"
#include "runner/input/io_state.h"
#include "tests/support/python_run.h"

#include <filesystem>
#include <sstream>

namespace {

constexpr uint16_t kUsageA = 4;

class Playback : public InputTest {
  protected:
    std::string Reference(const std::vector<std::string>& args) {
        std::string output, error;
        EXPECT_TRUE(Python_Run(TEST_SOURCE_DIR "/recording_reference.py", args, &output, &error))
            << error;
        return output;
    }
    std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(Playback, ARecordingHoldsTheHeaderAndEveryFrame) {
    Random_SetSeed(1234);
    Call("qvx_record_input_playback", {4});
    Frame();
    Key(kUsageA, true);
    Frame();
    Key(kUsageA, false);
    Frame();
    CallText("qvx_save_input_playback", "rec.dat");
    const std::vector<std::string> lines = Lines(Reference({"buffer", SaveFolder() + "rec.dat"}));
    ASSERT_EQ(lines.size(), 5u) << runner.text;
    EXPECT_EQ(lines[0].rfind("version 20817 seed 1234 index 0 reserved 0 frames 3 flags 4 ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], "bytes 9276 per 773") << "3 frames of 773 values";
    // Frame 2: lastKey 65, currentKey 65, then key 65's held, released, pressed.
    std::istringstream frame(lines[3]);
    std::vector<int> v;
    for (int x; frame >> x;)
        v.push_back(x);
    ASSERT_EQ(v.size(), 773u);
    EXPECT_EQ(v[0], 65);
    EXPECT_EQ(v[2 + 65 * 3], 1);
    EXPECT_EQ(v[2 + 65 * 3 + 2], 1);
    EXPECT_EQ(v[2 + 66 * 3], 0);

    CallText("qvx_save_input_playback", "again.dat");
    EXPECT_NE(runner.text.find("Unable to find RecordBuffer, can't save recording\n"),
              std::string::npos);
}

TEST_F(Playback, FrameSizesFollowTheFlags) {
    const struct {
        double flags;
        const char* bytes;
    } cases[] = {{0, "bytes 0 per 0"}, {1, "bytes 84 per 21"}, {6, "bytes 3932 per 983"}};
    for (const auto& c : cases) {
        Call("qvx_record_input_playback", {c.flags});
        Frame();
        CallText("qvx_save_input_playback", "sizes.dat");
        const std::vector<std::string> lines =
            Lines(Reference({"buffer", SaveFolder() + "sizes.dat"}));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.bytes) << c.flags;
        EXPECT_NE(lines[0].find("frames 1 "), std::string::npos) << lines[0];
    }
}

TEST_F(Playback, PlayingBackReplacesLiveInputAndEndsOnce) {
    Random_SetSeed(99);
    const uint32_t first = Random_Next32();
    Random_SetSeed(99);
    Call("qvx_record_input_playback", {4});
    Frame();
    Key(kUsageA, true);
    Frame();
    Frame();
    Key(kUsageA, false);
    Frame();
    CallText("qvx_save_input_playback", "play.dat");
    Random_SetSeed(5);

    CallText("qvx_input_playback", "play.dat");
    EXPECT_NE(runner.text.find("Found input playback of 4 frames \n"), std::string::npos);
    EXPECT_EQ(Random_Next32(), first) << "the recorded generator state";
    std::vector<bool> held;
    for (int32_t i = 0; i < 4; ++i) {
        Frame();
        held.push_back(IO_KeyDown('A'));
    }
    EXPECT_EQ(held, (std::vector<bool>{false, true, true, false}));
    Frame();
    Frame();
    int32_t stopped = 0;
    for (auto& [subtype, map] : TakeAsync())
        if (subtype == 75 && map["type"].text == "ReplayPlaybackStopped") ++stopped;
    EXPECT_EQ(stopped, 1);

    CallText("qvx_input_playback", "play.dat");
    Frame();
    Frame();
    EXPECT_TRUE(IO_KeyPressed('A')) << "played again from its first frame";
}

TEST_F(Playback, ARecordingOfAnotherVersionIsRefusedWhole) {
    std::filesystem::create_directories(SaveFolder());
    Reference({"pack", SaveFolder() + "old.dat", "20816"});
    Random_SetSeed(7);
    CallText("qvx_input_playback", "old.dat");
    EXPECT_NE(runner.text.find("Version mismatch in input playback 20816 to 20817 \n"),
              std::string::npos);
    EXPECT_FALSE(g_InputPlayback.playing);
    RandomState state;
    Random_SaveState(&state);
    EXPECT_EQ(state.seed, 7u) << "the generator is left alone";

    Reference({"pack", SaveFolder() + "good.dat", "20817"});
    CallText("qvx_input_playback", "good.dat");
    EXPECT_TRUE(g_InputPlayback.playing);
    CallText("qvx_input_playback", "missing.dat");
    EXPECT_NE(runner.text.find("Unable to load file unable to playback input missing.dat\n"),
              std::string::npos);
}

} // namespace
