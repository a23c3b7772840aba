// A JPEG's declared size against its data: a frame header may not claim more 8 x 8 blocks than
// the file has bits, so a small file cannot make the decoder take a block of gigabytes.
#include "runner/gfx/images/image_jpeg.h"
#include "tests/gfx/image_test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The file with its baseline frame header declaring the size.
Bytes Declaring(Bytes file, int32_t width, int32_t height) {
    for (size_t i = 2; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = uint8_t(height >> 8);
            file[i + 6] = uint8_t(height);
            file[i + 7] = uint8_t(width >> 8);
            file[i + 8] = uint8_t(width);
            return file;
        }
    }
    ADD_FAILURE() << "no baseline frame header";
    return file;
}

TEST(JpegSizeBound, DeclaredSizeMustFitTheData) {
    std::string error;
    const std::string folder = ImageFiles_Folder(&error);
    ASSERT_FALSE(folder.empty()) << error;
    // PIL's files: one grey component, and colour with the chroma at half size both ways.
    const Bytes grey = ImageFiles_Read(folder + "/jpeg_grey.jpg");
    const Bytes rgb = ImageFiles_Read(folder + "/jpeg_rgb.jpg");
    ASSERT_LT(grey.size(), 2048u);
    const int32_t bytes = int32_t(grey.size());
    struct Case {
        const char* what;
        Bytes file;
        int32_t width, height;
        bool decodes;
    };
    const Case cases[] = {
        {"the file's own size", grey, 24, 17, true},
        // 64 rows of 8 x bytes blocks: one block per bit of the file.
        {"one block per bit", Declaring(grey, 8 * bytes, 64), 8 * bytes, 64, true},
        {"one block more than bits", Declaring(grey, 8 * bytes + 8, 64), 8 * bytes + 8, 64, false},
        // The fuzzed file's size: 943 MB of pixels from a file of a few hundred bytes.
        {"colour claiming gigabytes", Declaring(rgb, 15617, 15104), 15617, 15104, false},
        {"grey claiming gigabytes", Declaring(grey, 15617, 15104), 15617, 15104, false},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        // The size query reads the header only: it gives what the file declares.
        ASSERT_TRUE(JPEG_GetSize(c.file.data(), uint32_t(c.file.size()), &w, &h)) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
        w = h = -1;
        testing::internal::CaptureStderr();
        uint8_t* pixels = ReadJPEG(c.file.data(), uint32_t(c.file.size()), &w, &h);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(pixels != nullptr, c.decodes) << c.what;
        if (c.decodes) {
            EXPECT_EQ(w, c.width) << c.what;
            EXPECT_EQ(h, c.height) << c.what;
        } else {
            EXPECT_EQ(w, -1) << c.what;
            const std::string refusal = "JPEG image of " + std::to_string(c.width) + " x " +
                                        std::to_string(c.height) + " pixels is more than its " +
                                        std::to_string(c.file.size()) + " bytes can hold\n";
            EXPECT_EQ(printed, refusal) << c.what;
        }
        ReadJPEG_FreePixels(pixels);
    }
}

} // namespace
