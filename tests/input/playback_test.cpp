// The buffer recorder: what a recording holds (read back with Python's zlib and struct), its
// refusals, a recording played back over live input with its end event, pointer devices played
// back where they were recorded, and a save that cannot be written.
#include "tests/input/input_fixture.h"

#include "runner/core/util/random.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/input/input_playback.h"
#include "runner/input/io_state.h"
#include "runner/lib/system/init_functions.h"
#include "tests/support/python_run.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

// The tests start a recording with a flags value, run frames with injected input between them, and
// save the buffer into the save folder. From there a saved file goes one of two ways: a Python
// script decodes it into text, or the runner loads it and the test reads the input state frame by
// frame. In the decoded text the first line is the header, the second the sizes, and the frames
// follow one to a line. A successful save uses the recording up, so saving again needs a new
// recording.
constexpr uint16_t kUsageA = 4;
constexpr int32_t kMouse = 1;

class Playback : public InputTest {
  protected:
    // A failed script run marks the test as failed but does not stop it, and whatever output there
    // was is still returned. Callers that index the lines therefore assert their number first.
    std::string Reference(const std::vector<std::string>& args) {
        std::string output, error;
        EXPECT_TRUE(Python_Run(TEST_SOURCE_DIR "/recording_reference.py", args, &output, &error))
            << error;
        return output;
    }
    // A built-in variable as a game reads it.
    double Variable(const char* name) {
        const int32_t slot = Variable_BuiltIn_Find(name);
        EXPECT_GE(slot, 0) << name;
        RValue value{};
        Variable_BuiltIn_Get(nullptr, slot, 0, &value);
        return value.val;
    }
    // A newline at the end of the text adds no empty last line, so the size of the result is the
    // number of lines printed.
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
    // One header line, one line of sizes and three frames make 5. The assertion has to stop the
    // test here because lines[3] is read below.
    ASSERT_EQ(lines.size(), 5u) << runner.text;
    // A match at position 0 makes this a prefix test, so whatever follows the flags on the line is
    // left open.
    EXPECT_EQ(lines[0].rfind("version 20817 seed 1234 index 0 reserved 0 frames 3 flags 4 ", 0), 0u)
        << lines[0];
    // Each value takes 4 bytes: 3 * 773 * 4 = 9276.
    EXPECT_EQ(lines[1], "bytes 9276 per 773") << "3 frames of 773 values";
    // Frame 2: lastKey 65, currentKey 65, then key 65's held, released, pressed.
    std::istringstream frame(lines[3]);
    // After the two leading values a key's triple starts at 2 + key * 3. For 65 that is index 197,
    // with the pressed value at 199, and key 66 starts right after it at 200.
    std::vector<int> v;
    for (int x; frame >> x;)
        v.push_back(x);
    ASSERT_EQ(v.size(), 773u);
    EXPECT_EQ(v[0], 65);
    EXPECT_EQ(v[2 + 65 * 3], 1);
    EXPECT_EQ(v[2 + 65 * 3 + 2], 1);
    EXPECT_EQ(v[2 + 66 * 3], 0);

    // The first save used up the recording, so a second one has nothing to write and only reports
    // that.
    CallText("qvx_save_input_playback", "again.dat");
    EXPECT_NE(runner.text.find("Unable to find RecordBuffer, can't save recording\n"),
              std::string::npos);
}

TEST_F(Playback, FrameSizesFollowTheFlags) {
    // With flags 0 a frame is still counted but holds no values. Flags 6 gives 983 values, 210
    // more than the 773 that flag 4 gives alone, and 983 * 4 = 3932 bytes.
    const struct {
        double flags;
        const char* bytes;
    } cases[] = {{0, "bytes 0 per 0"}, {1, "bytes 84 per 21"}, {6, "bytes 3932 per 983"}};
    for (const auto& c : cases) {
        // The save at the end of the previous turn used up its recording, so each turn starts a
        // fresh one and writes over the same file.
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
    // Draws the number that follows seed 99, then seeds again so that the recording starts from
    // the same state. After loading, the next draw must give this number.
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
    // Moves the generator to another state, so the match below can only come from the state stored
    // in the recording.
    Random_SetSeed(5);

    CallText("qvx_input_playback", "play.dat");
    EXPECT_NE(runner.text.find("Found input playback of 4 frames \n"), std::string::npos);
    EXPECT_EQ(Random_Next32(), first) << "the recorded generator state";
    std::vector<bool> held;
    for (int32_t i = 0; i < 4; ++i) {
        Frame();
        held.push_back(IO_KeyDown('A'));
    }
    // The key went down before the second recorded frame and up before the fourth, and no live key
    // is touched during playback.
    EXPECT_EQ(held, (std::vector<bool>{false, true, true, false}));
    // Two frames run past the end of the recording, which would show an end event sent again on a
    // later frame.
    Frame();
    Frame();
    int32_t stopped = 0;
    for (auto& [subtype, map] : TakeAsync())
        if (subtype == 75 && map["type"].text == "ReplayPlaybackStopped") ++stopped;
    EXPECT_EQ(stopped, 1);

    CallText("qvx_input_playback", "play.dat");
    // The press lies in the second recorded frame, so two frames are needed to reach it.
    Frame();
    Frame();
    EXPECT_TRUE(IO_KeyPressed('A')) << "played again from its first frame";
}

TEST_F(Playback, ARecordingOfAnotherVersionIsRefusedWhole) {
    std::filesystem::create_directories(SaveFolder());
    // The script writes a recording with the given version number. One below the runner's own is
    // enough for a refusal.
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
    // The same kind of file with the runner's own version loads, so the refusal above came from
    // the version and not from how the file was packed.
    CallText("qvx_input_playback", "good.dat");
    EXPECT_TRUE(g_InputPlayback.playing);
    CallText("qvx_input_playback", "missing.dat");
    EXPECT_NE(runner.text.find("Unable to load file unable to playback input missing.dat\n"),
              std::string::npos);
}

TEST_F(Playback, PointerDevicesPlayBackWhereTheyWereRecorded) {
    InitVumoFunctions();
    Make(kMouse, 100, 100);
    // Recorded: the mouse's left button on device 0 over the instance, two touch pointers on
    // devices 1 and 2.
    Move(105, 105);
    Frame();
    Call("qvx_record_input_playback", {2});
    Button(OsMouseButton::Left, true, 105, 105);
    Touch(OsTouchPhase::Down, 7, 300, 40);
    Touch(OsTouchPhase::Down, 8, 420, 90);
    Frame();
    Frame();
    CallText("qvx_save_input_playback", "devices.dat");
    // Live: everything let go, the mouse far off.
    Touch(OsTouchPhase::Up, 7, 300, 40);
    Touch(OsTouchPhase::Up, 8, 420, 90);
    // The live mouse ends far from the instance and with its button up, so positions of 105 and a
    // press seen later must come from the recording.
    Move(500, 400);
    Button(OsMouseButton::Left, false, 500, 400);
    Frame();
    Frame();
    // Drops the events logged while recording and letting go, so that the next log holds only what
    // the replayed frame caused.
    TakeLog();

    CallText("qvx_input_playback", "devices.dat");
    Frame();
    const std::vector<std::string> log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "6.4 i100000"), log.end())
        << "Left Pressed on the instance under the replayed mouse";
    EXPECT_EQ(Variable("mouse_x"), 105);
    EXPECT_EQ(Variable("mouse_y"), 105);
    // Touch 7 went down first and is read as device 1, touch 8 as device 2. The mouse stays device
    // 0.
    const struct { double device, x, y; } devices[] = {{0, 105, 105}, {1, 300, 40}, {2, 420, 90}};
    for (const auto& d : devices) {
        EXPECT_EQ(Number("device_mouse_x", {d.device}), d.x) << d.device;
        EXPECT_EQ(Number("device_mouse_y", {d.device}), d.y) << d.device;
        EXPECT_EQ(Number("device_mouse_raw_x", {d.device}), d.x) << d.device;
        EXPECT_EQ(Number("device_mouse_check_button_pressed", {d.device, 1}), 1) << d.device;
    }
    EXPECT_EQ(Number("device_mouse_check_button", {3, 1}), 0);
    // The second recorded frame had no new press, so the buttons are still down but no longer
    // count as pressed.
    Frame();
    EXPECT_EQ(Number("device_mouse_check_button", {2, 1}), 1) << "held in the second frame";
    EXPECT_EQ(Number("device_mouse_check_button_pressed", {2, 1}), 0);
}

TEST_F(Playback, ARecordingThatCannotBeWrittenIsReportedAndKept) {
    // A folder in the way of the file.
    std::filesystem::create_directories(SaveFolder() + "taken");
    Call("qvx_record_input_playback", {4});
    Frame();
    Frame();
    CallText("qvx_save_input_playback", "taken");
    EXPECT_NE(runner.text.find("Unable to save recording to taken\n"), std::string::npos)
        << runner.text;
    // Unlike a successful save, the failed one keeps the buffer, so saving under another name
    // still writes both frames.
    CallText("qvx_save_input_playback", "kept.dat");
    EXPECT_EQ(runner.text.find("Unable to find RecordBuffer"), std::string::npos) << runner.text;
    const std::vector<std::string> lines = Lines(Reference({"buffer", SaveFolder() + "kept.dat"}));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_NE(lines[0].find("frames 2 "), std::string::npos) << lines[0];
}

} // namespace
