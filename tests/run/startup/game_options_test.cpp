// The OPTN chunk, built by the data-file writer in both forms: options, constants, the
// command line's say, the reset between passes, and short or broken chunks refused whole.
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/core/values/script_array.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/gfx/window/window_display.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/startup/command_line.h"
#include "tests/core/capture_console.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace datafile;

namespace {

// A data file and the place of its OPTN chunk's data.
struct OptnFile {
    std::vector<uint8_t> image;
    uint32_t offset = 0;
    uint32_t size = 0;

    // Worked out from the image on each call, so it stays right after the image has grown or the
    // struct has been copied; a stored pointer would not.
    const uint8_t* Data() const { return image.data() + offset; }
    uint32_t ImageSize() const { return static_cast<uint32_t>(image.size()); }
    uint32_t U32(uint32_t at) const {
        uint32_t value;
        std::memcpy(&value, Data() + at, 4);
        return value;
    }
    // The position counts from the start of the chunk's data, not of the image. There is no bounds
    // check, so it must lie inside the chunk.
    void PutU32(uint32_t at, uint32_t value) { std::memcpy(image.data() + offset + at, &value, 4); }
};

// Walks the chunks after the 8-byte outer header. Each has a 4-letter tag and a 4-byte size before
// its data, so a tag at 40 with size 100 puts its data at 48 and the next tag at 148.
OptnFile Build(DataFileWriter& writer) {
    OptnFile file;
    file.image = writer.Build();
    for (size_t at = 8; at + 8 <= file.image.size();) {
        uint32_t size;
        std::memcpy(&size, file.image.data() + at + 4, 4);
        if (std::memcmp(file.image.data() + at, "OPTN", 4) == 0) {
            file.offset = static_cast<uint32_t>(at + 8);
            file.size = size;
            return file;
        }
        at += 8 + size;
    }
    // Non-fatal, because the fatal macros cannot be used in a function that returns a value. The
    // caller then gets offset and size 0.
    ADD_FAILURE() << "no OPTN chunk";
    return file;
}

// The size is separate from the file's own so that a test can cut the chunk short while the image
// stays whole. The image is passed too because the constants' texts are given as offsets into it.
OptionLoadResult Load(const OptnFile& file, uint32_t size) {
    return Option_Load(file.Data(), size, file.image.data(), file.ImageSize());
}

OptionLoadResult Load(const OptnFile& file) {
    return Load(file, file.size);
}

// Show-cursor and alt-enter are left out on purpose: both are on by default, so a load with these
// bits must switch them off while it switches the others on.
constexpr uint64_t kBits = kOptionFullScreen | kOptionFreezeInBackground | kOptionErrorsAbort |
                           kOptionCollisionCompatibility | kOptionSandboxOff;

class GameOptionsChunk : public testing::Test {
  protected:
    void SetUp() override {
        Runner_ParseCommandLine(nullptr);
        Reset();
    }
    void TearDown() override { Reset(); }
    // A load writes to several modules and not just to g_GameOptions: the sleep margin, the array
    // copy flag, and the window and drawing colours. Each must go back to its default, or one
    // test's load would decide the next one's result.
    static void Reset() {
        g_RunnerSettings = RunnerSettings();
        g_GameOptions = GameOptionsState();
        g_SleepMargin = 10;
        g_ArrayCopyOnWrite = true;
        Window_SetColour(0xFFFFFF);
        GR_Draw_SetColour(0);
        Draw_SetDefaultColour(0);
    }
    // Gives every option a value that differs from its default, so that a skipped one shows. One
    // constant is special and is taken by the loader, the other is an ordinary one that must be
    // listed.
    static DataFileWriter Writer(bool oldForm) {
        DataFileWriter writer;
        GameOptions& options = writer.Options();
        options.oldForm = oldForm;
        options.bits = kBits;
        options.windowColour = 0x123456;
        options.constants = {{"@@DrawColour", "0x00FF00"}, {"Other", "v"}};
        return writer;
    }
};

TEST_F(GameOptionsChunk, NewFormSetsEveryOption) {
    DataFileWriter writer = Writer(false);
    const OptnFile file = Build(writer);
    ASSERT_EQ(Load(file), OptionLoadResult::Loaded);
    const GameOptionsState& o = g_GameOptions;
    EXPECT_TRUE(o.fullScreen);
    EXPECT_FALSE(o.showCursor);
    EXPECT_FALSE(o.altEnterTogglesFullscreen);
    EXPECT_TRUE(o.freezeInBackground);
    EXPECT_TRUE(o.errorsAbort);
    EXPECT_TRUE(o.collisionCompatibility);
    EXPECT_TRUE(o.fileSandboxOff);
    EXPECT_FALSE(g_ArrayCopyOnWrite);
    EXPECT_EQ(o.windowColour, 0x123456u);
    // The window reports its colour with the top byte set, so 0x123456 comes back as 0xFF123456.
    EXPECT_EQ(Window_GetColour(), 0xFF123456u) << "handed to the window at once";
    // The text "0x00FF00" is read as hexadecimal and sets both the current and the default drawing
    // colour; only the current one is reported with the top byte set.
    EXPECT_EQ(GR_Draw_GetColour(), 0xFF00FF00u);
    EXPECT_EQ(Draw_GetDefaultColour(), 0x00FF00u);
    // The draw colour was used up by the loader, so it is missing from the list and leaves no gap.
    EXPECT_EQ(o.constantNames, std::vector<std::string>{"Other"});
    EXPECT_EQ(o.constantValues, std::vector<std::string>{"v"});
}

TEST_F(GameOptionsChunk, OldFormLeavesThePassSpanningOptions) {
    // Set to the opposite of its default before the load. If the old form wrote this option at
    // all, the value would not survive.
    g_GameOptions.collisionCompatibility = true;
    DataFileWriter writer = Writer(true);
    writer.Options().bits = kOptionShowCursor | kOptionAltEnter | kOptionSandboxOff;
    const OptnFile file = Build(writer);
    // Also the opposite of its default, for the same reason. The sandbox bit is checked the other
    // way round: the writer is given it, yet the option must stay off.
    g_ArrayCopyOnWrite = false;
    ASSERT_EQ(Load(file), OptionLoadResult::Loaded);
    const GameOptionsState& o = g_GameOptions;
    EXPECT_FALSE(o.fullScreen);
    EXPECT_TRUE(o.showCursor);
    EXPECT_TRUE(o.altEnterTogglesFullscreen);
    EXPECT_FALSE(o.freezeInBackground);
    EXPECT_EQ(o.windowColour, 0x123456u);
    EXPECT_TRUE(o.collisionCompatibility);
    EXPECT_FALSE(o.fileSandboxOff);
    EXPECT_FALSE(g_ArrayCopyOnWrite);
    EXPECT_EQ(o.constantNames, std::vector<std::string>{"Other"});

    // Any non-zero word is on.
    OptnFile edited = file;
    // This word of the old form holds freeze-in-background, which was off in the load above. The
    // value 7 would fail a comparison with 1.
    edited.PutU32(88, 7);
    ASSERT_EQ(Load(edited), OptionLoadResult::Loaded);
    EXPECT_TRUE(o.freezeInBackground);
}

TEST_F(GameOptionsChunk, CommandLineAndWallpaperHaveTheirSay) {
    for (bool oldForm : {false, true}) {
        SCOPED_TRACE(oldForm ? "old form" : "new form");
        DataFileWriter writer = Writer(oldForm);
        const OptnFile file = Build(writer);
        // Must come before the load, which looks at these settings while it applies the options.
        // -inawindow overrules the full-screen bit and -wallpaper the sandbox bit, although kBits
        // has both.
        Runner_ParseCommandLine("-inawindow -wallpaper");
        ASSERT_EQ(Load(file), OptionLoadResult::Loaded);
        EXPECT_FALSE(g_GameOptions.fullScreen);
        EXPECT_FALSE(g_GameOptions.fileSandboxOff);
    }
}

TEST_F(GameOptionsChunk, ConstantsSetMarginColourAndVersions) {
    DataFileWriter writer = Writer(false);
    writer.Options().constants = {
        {"@@VersionMajor", "2"}, {"A", "1"},
        {"@@SleepMargin", "12"}, {"@@VersionMinor", "5"},
        {"@@VersionBuild", "x"}, {"@@VersionRevision", "77"},
        {"@@DrawColour", "255"}, {"B", ""},
    };
    const OptnFile file = Build(writer);
    // Sets the margin to 3 first; the load runs afterwards, so the constant's 12 is what remains.
    Runner_ParseCommandLine("-sleepmargin 3");
    ASSERT_EQ(Load(file), OptionLoadResult::Loaded);
    const GameOptionsState& o = g_GameOptions;
    EXPECT_EQ(g_SleepMargin, 12) << "later than the command line";
    // A plain decimal text works as well as the hexadecimal one. The mask drops the top byte.
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFF, 255u);
    EXPECT_EQ(o.versionMajor, 2);
    EXPECT_EQ(o.versionMinor, 5);
    // The text "x" is no number and becomes 0 without failing the load.
    EXPECT_EQ(o.versionBuild, 0);
    EXPECT_EQ(o.versionRevision, 77);
    // The lists are sized without the margin and the colour only: the version constants
    // leave their entries empty.
    EXPECT_EQ(o.constantNames, (std::vector<std::string>{"A", "B", "", "", "", ""}));
    EXPECT_EQ(o.constantValues, (std::vector<std::string>{"1", "", "", "", "", ""}));
}

TEST_F(GameOptionsChunk, AnotherNewFormVersionIsIgnoredWhole) {
    DataFileWriter writer = Writer(false);
    OptnFile file = Build(writer);
    // The second word of the new form is its version. An unknown one gives Ignored, which is
    // distinct from Malformed, and must leave the state just as untouched.
    file.PutU32(4, 3);
    EXPECT_EQ(Load(file), OptionLoadResult::Ignored);
    EXPECT_TRUE(g_GameOptions.showCursor);
    EXPECT_EQ(Window_GetColour(), 0xFFFFFFFFu);
    EXPECT_TRUE(g_GameOptions.constantNames.empty());
}

TEST_F(GameOptionsChunk, ShortOrBrokenChunksAreRefusedWhole) {
    // Declared before the swap, so it is destroyed after it and the runner's console never points
    // at a dead object.
    CaptureConsole console;
    ConsoleSwap swap(RunnerConsole, &console);
    for (bool oldForm : {false, true}) {
        DataFileWriter writer = Writer(oldForm);
        const OptnFile file = Build(writer);
        // Where the first constant starts in each form. A constant takes 8 bytes, the offsets of
        // its name and its value, so the writer's two make 16. The positions below rely on this,
        // hence the fatal check.
        const uint32_t constantsAt = oldForm ? 144 : 64;
        ASSERT_EQ(file.size, constantsAt + 16);
        // Short: no marker, no version, no count, half a constant.
        for (uint32_t size : {0u, 3u, 7u, constantsAt - 1, constantsAt + 12}) {
            // Size constantsAt - 1 cuts into the count word just before the constants; constantsAt
            // + 12 ends after the second constant's name offset, without its value.
            SCOPED_TRACE(testing::Message() << (oldForm ? "old" : "new") << " size " << size);
            console.text.clear();
            EXPECT_EQ(Load(file, size), OptionLoadResult::Malformed);
            EXPECT_NE(console.text.find("Error on load\nOPTN chunk of"), std::string::npos)
                << console.text;
        }
        const uint32_t countAt = constantsAt - 4;
        // The huge count catches a size check done in 32 bits: 64 + 8 * 4294967295 would wrap to
        // 56, less than the chunk's 80 bytes, and pass. An offset equal to the image size is the
        // first one outside the file.
        const struct {
            const char* what;
            uint32_t at;
            uint32_t value;
            const char* message;
        } broken[] = {
            {"huge count", countAt, 0xFFFFFFFFu, "too short for 4294967295 option constants"},
            {"name past the end", constantsAt, file.ImageSize(), "OPTN string offset"},
            {"value far away", constantsAt + 4, 0x7FFFFFF0u, "OPTN string offset"},
        };
        for (const auto& b : broken) {
            SCOPED_TRACE(b.what);
            // Works on a copy, so each row has exactly one thing wrong with it.
            OptnFile edited = file;
            edited.PutU32(b.at, b.value);
            console.text.clear();
            EXPECT_EQ(Load(edited), OptionLoadResult::Malformed);
            EXPECT_NE(console.text.find(b.message), std::string::npos) << console.text;
        }
        // Nothing of a refused chunk takes effect.
        EXPECT_TRUE(g_GameOptions.showCursor);
        EXPECT_EQ(Window_GetColour(), 0xFFFFFFFFu);
        EXPECT_EQ(Draw_GetDefaultColour(), 0u);
    }

    // A text that runs to the end of the file without its terminator.
    DataFileWriter writer = Writer(false);
    OptnFile file = Build(writer);
    file.image.push_back('x');
    // Points the first constant's name at the byte just added. The offset lies inside the file, so
    // only the search for the terminator can reject it.
    file.PutU32(64, file.ImageSize() - 1);
    EXPECT_EQ(Load(file), OptionLoadResult::Malformed);
}

TEST_F(GameOptionsChunk, ResetRestoresDefaultsButKeepsThreeOptions) {
    DataFileWriter writer = Writer(false);
    const OptnFile file = Build(writer);
    Runner_ParseCommandLine("-noerrors");
    ASSERT_EQ(Load(file), OptionLoadResult::Loaded);
    EXPECT_FALSE(g_RunnerSettings.errorDialogs);
    // Three options outlast the reset: collision compatibility, the sandbox switch and the array
    // copy flag. They still hold the loaded values below, all opposite to the defaults.
    GameOptions_Reset();
    const GameOptionsState& o = g_GameOptions;
    EXPECT_FALSE(g_RunnerSettings.errorDialogs) << "-noerrors holds for the whole pass";
    EXPECT_TRUE(o.showCursor);
    EXPECT_TRUE(o.altEnterTogglesFullscreen);
    EXPECT_FALSE(o.freezeInBackground);
    EXPECT_FALSE(o.errorsAbort);
    EXPECT_EQ(o.windowColour, 0xFFFFFFu);
    EXPECT_TRUE(o.constantNames.empty());
    EXPECT_TRUE(o.collisionCompatibility);
    EXPECT_TRUE(o.fileSandboxOff);
    EXPECT_FALSE(g_ArrayCopyOnWrite);
    // The next pass's command line, without -noerrors, has the dialogs again.
    Runner_ParseCommandLine("-game \"next.win\"");
    // The dialogs come back through the parser's own reset at the start of a pass, not through
    // GameOptions_Reset.
    EXPECT_TRUE(g_RunnerSettings.errorDialogs);
}

} // namespace
