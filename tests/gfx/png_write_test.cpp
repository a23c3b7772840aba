// write_png_file: the files it writes into the save area read back by PIL and pass pngcheck;
// a path that cannot be written answers false.
#include "runner/core/system/console.h"
#include "runner/gfx/images/image_png_write.h"
#include "tests/data/file_area_fixture.h"
#include "tests/gfx/gfx_fixture.h"
#include "tests/gfx/image_test_files.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

namespace {

// Puts a capturing console in place of the global one for the length of a test, so that the tests
// can check that write_png_file prints nothing. The old pointer is put back before the base class
// tears down and before the console member is destroyed.
class PngWrite : public FileAreaTest {
  protected:
    void SetUp() override {
        FileAreaTest::SetUp();
        saved = RunnerConsole;
        RunnerConsole = &console;
    }
    void TearDown() override {
        RunnerConsole = saved;
        FileAreaTest::TearDown();
    }
    CaptureConsole console;
    tagIConsole* saved = nullptr;
};

TEST_F(PngWrite, WrittenFilesReadBackThroughPil) {
    const struct { int32_t width, height; } sizes[] = {{1, 1}, {5, 3}};
    for (const auto& size : sizes) {
        std::vector<uint8_t> pixels;
        // Gives neighbouring pixels different channels and alternates opaque with half-transparent
        // alpha. Pixel 7 is 280 - 256 = 24, 248, 49, 128.
        for (int32_t i = 0; i < size.width * size.height; ++i)
            pixels.insert(pixels.end(), {uint8_t(i * 40), uint8_t(255 - i), uint8_t(i * 7),
                                         uint8_t(i % 2 ? 128 : 255)});
        // Both sizes use the same name, so the second round also checks that an existing file is
        // replaced.
        ASSERT_TRUE(write_png_file("shots/out.png", pixels.data(), size.width, size.height));
        const std::string path = SaveFolder() + "shots/out.png";
        std::string output, error;
        EXPECT_TRUE(Program_Run("pngcheck", {path}, &output, &error)) << output << error;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // output begins with OK.
        EXPECT_EQ(output.rfind("OK: ", 0), 0u) << output;
        EXPECT_TRUE(ImageFiles_Run({"read", path, path + ".rgba"}, &error)) << error;
        const RgbaImage read = ImageFiles_ReadRgba(path + ".rgba");
        EXPECT_EQ(read.width, size.width);
        EXPECT_EQ(read.height, size.height);
        EXPECT_EQ(read.pixels, pixels);
    }
    EXPECT_EQ(console.text, "");
}

TEST_F(PngWrite, UnwritablePathAnswersFalseQuietly) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // A folder stands where the file should go.
    WriteFile(SaveFolder() + "taken/inside.txt", "x");
    // The name is already a directory, which cannot be opened for writing as a file.
    EXPECT_FALSE(write_png_file("taken", pixel, 1, 1));
    EXPECT_EQ(console.text, "");
}

} // namespace
