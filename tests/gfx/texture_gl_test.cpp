// Texture pages on real OpenGL: a PNG page made by PIL, loaded from a writer-built data file,
// drawn through its page entries and read back pixel by pixel.
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/embedded_images.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/run/loader/loader_state.h"
#include "tests/gfx/gl_fixture.h"
#include "tests/support/game_load.h"
#include "tests/support/python_run.h"
#include "tools/datafile/data_file_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

constexpr uint32_t kClearColour = 0xFF000000;

// The page's pixel as the script that made it writes it.
Pixel PagePixel(int32_t x, int32_t y) {
    return {uint8_t(x * 60 % 256), uint8_t(y * 60 % 256), uint8_t((255 - x * 30) % 256), 255};
}

std::vector<uint8_t> MakePng(int32_t width, int32_t height) {
    const std::string path = "/tmp/texture_page_" + std::to_string(getpid()) + ".png";
    std::string output, error;
    EXPECT_TRUE(Python_Run(std::string(TEST_SOURCE_DIR) + "/texture_page_png.py",
                           {path, std::to_string(width), std::to_string(height)}, &output, &error))
        << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

using TextureGlTest = GlDeviceTest;

TEST_F(TextureGlTest, APngPageDrawsItsEntriesTexelForTexel) {
    datafile::DataFileWriter writer;
    writer.AddTexturePage({0, 0, 4, 4, 0, MakePng(4, 4)});
    // The whole page, and its 2 x 2 middle trimmed into a 4 x 4 frame at offset (1, 1).
    writer.AddPageEntry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
    writer.AddPageEntry({1, 1, 2, 2, 1, 1, 2, 2, 4, 4, 0});
    writer.AddEmbeddedImage({"whole", 0});
    writer.AddEmbeddedImage({"middle", 1});
    ASSERT_TRUE(TestGame_Load(writer.Build(), TestGame_FillWithoutCode));
    TPE* whole = EmbeddedImages_Find("whole", false)->entry;
    TPE* middle = EmbeddedImages_Find("middle", false)->entry;

    GR_SetTextureInterpolation(false);
    ASSERT_TRUE(GR_D3D_BeginFrame());
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    ASSERT_TRUE(GR_TPE_Draw(whole, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
    ASSERT_TRUE(GR_TPE_Draw(middle, 0, 0, 32, 0, 4, 4, 0, 0xFFFFFF, 1));
    const std::vector<Pixel> screen = ReadScreen();
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            Pixel expected = {0, 0, 0, 255};
            if (x < 16) expected = PagePixel(x / 4, y / 4);
            // The trimmed entry sits 4 pixels (its offset at scale 4) into its frame.
            if (x >= 36 && x < 44 && y >= 4 && y < 12)
                expected = PagePixel(1 + (x - 36) / 4, 1 + (y - 4) / 4);
            ASSERT_EQ(screen[size_t(y * kWidth + x)], expected) << x << "," << y;
        }
    }
    GR_D3D_EndFrame(true);
    EXPECT_EQ(console, "");
    TestGame_Unload();
    Loader_ForgetImage();
}

} // namespace
