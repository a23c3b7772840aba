// The runner end to end: a runner executable linked with the picture game's compiled event runs
// `-game <file>` on the writer-built picture room (its colour, a tilemap of mirrored, flipped and
// rotated tiles and two views), saves the screen from its Draw GUI End event and ends; the PNG
// is read with PIL and compared with the image the tile rules give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/layer/layer_game.h"
#include "tests/layer/picture_expected.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string FindFile(const std::string& folder, const std::string& name) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name) return entry.path().string();
    return {};
}

TEST(RunnerPicture, TheRunnerShowsTheRoomColourTilesAndViewsInItsWindow) {
    E2EFolder folder;
    WriteFile(folder.Path() + "/game.win", LayerGame_BuildPicture(true));
    const E2ERun run = E2E_Run(PICTURE_SHOT_GAME, folder.Path(), {"-game", "game.win"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string shot = FindFile(folder.Path(), "shot.png");
    ASSERT_FALSE(shot.empty()) << run.output;

    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/png_pixels.py", {shot}, &output, &error)) << error;
    std::istringstream in(output);
    int32_t width = 0, height = 0;
    in >> width >> height;
    ASSERT_EQ(width, kPictureWidth);
    ASSERT_EQ(height, kPictureHeight);
    int32_t wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            std::string hex;
            in >> hex;
            const uint32_t rgba = uint32_t(std::stoul(hex, nullptr, 16));
            const Pixel got{uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8),
                            uint8_t(rgba)};
            const Pixel want = PictureExpectedAt(x, y);
            if (!Near(got, want, 2) && wrong++ < 10)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                              << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
