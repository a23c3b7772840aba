// PNG, JPEG and GIF decoding of files made by PIL, compared with PIL's own pixels; the size
// queries, the image kinds, halving by the texture global scale and the refusals.
#include "runner/core/system/console.h"
#include "runner/draw/state/texture_global_scale.h"
#include "runner/gfx/images/image_dds.h"
#include "runner/gfx/images/image_gif.h"
#include "runner/gfx/images/image_jpeg.h"
#include "runner/gfx/images/image_kind.h"
#include "runner/gfx/images/image_png.h"
#include "runner/gfx/images/image_scale.h"
#include "tests/gfx/gfx_fixture.h"
#include "tests/gfx/image_test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes image files made by PIL and compares them with the raw RGBA pixels stored beside each
// file. A typical test reads a file, asks for its kind and size, decodes it, compares the pixels
// and frees them. Failures show as a null pointer, often with a console line, so the global
// console is swapped for one that captures text. The texture scale and the PNG decoder are shared
// state as well, and all three are reset after each test.
class ImageDecode : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        folder = ImageFiles_Folder(&error);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its files.
        ASSERT_FALSE(folder.empty()) << error;
        saved = RunnerConsole;
        RunnerConsole = &console;
    }
    void TearDown() override {
        RunnerConsole = saved;
        // A scale of 1 means no halving. The decoder is freed here too because an ASSERT can leave
        // a test before its own call; freeing it twice in a row is allowed.
        TextureGlobalScale_Set(1);
        ReadPNG_FreeDecoder();
    }
    Bytes File(const std::string& name) { return ImageFiles_Read(folder + "/" + name); }
    // Takes the name without its extension, while File() wants it complete.
    RgbaImage Expected(const std::string& name) {
        return ImageFiles_ReadRgba(folder + "/" + name + ".rgba");
    }

    std::string folder;
    CaptureConsole console;
    tagIConsole* saved = nullptr;
};

// The largest difference of one channel between the blocks (256 when the sizes differ).
int MaxDifference(const uint8_t* pixels, int32_t width, int32_t height, const RgbaImage& expected) {
    // Bytes differ by 255 at most, so 256 fails every tolerance used here. The sizes must be
    // compared before the loop, which reads as many bytes as the expected image has.
    if (!pixels || width != expected.width || height != expected.height) return 256;
    int most = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i)
        most = std::max(most, std::abs(int(pixels[i]) - int(expected.pixels[i])));
    return most;
}

TEST_F(ImageDecode, PngVariantsGivePilsPixels) {
    for (const char* name : {"png_rgba", "png_rgb", "png_rgb_trns", "png_grey", "png_grey_trns",
                             "png_grey_alpha", "png_grey_1bit", "png_palette", "png_palette_4bit",
                             "png_palette_trns", "png_rgba16", "png_grey16", "png_interlaced"}) {
        const Bytes file = File(std::string(name) + ".png");
        const RgbaImage expected = Expected(name);
        EXPECT_EQ(Image_GetKind(file.data(), uint32_t(file.size())), IMAGE_KIND_PNG) << name;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(ReadPNG_GetSize(file.data(), uint32_t(file.size()), &w, &h)) << name;
        EXPECT_EQ(w, expected.width) << name;
        EXPECT_EQ(h, expected.height) << name;
        // The last argument lets the texture global scale shrink the image.
        const uint8_t* pixels = ReadPNGFromMemory(file.data(), uint32_t(file.size()), &w, &h, true);
        // PNG loses nothing, so no difference is allowed, whether the file is grey, palette, 1-bit
        // or 16-bit.
        EXPECT_EQ(MaxDifference(pixels, w, h, expected), 0) << name;
        // The pixels belong to the decoder, so it may only be freed once they have been compared.
        ReadPNG_FreeDecoder();
    }
    EXPECT_EQ(console.text, "");
}

TEST_F(ImageDecode, BadPngsAreRefusedWithTheirMessages) {
    Bytes truncated = File("png_rgba.png");
    // The closing IEND chunk takes 12 bytes, so cutting 30 also removes the end of the chunk
    // before it.
    truncated.resize(truncated.size() - 30);
    Bytes badLength = File("png_rgb.png");
    // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk's length starts at 33.
    // Lengths are stored high byte first, and + 3 reaches the lowest byte.
    badLength[33 + 3] = 0xFF; // the first IDAT's length runs past the file
    Bytes notPng = File("png_rgb.png");
    notPng[1] = 'Q';
    // Each report is compared as a whole: a wrong signature prints a line of its own before the
    // general one, damage further on only the general one.
    const struct {
        const char* name;
        Bytes file;
        const char* report;
    } cases[] = {
        {"truncated", truncated, "ReadPNG :: a PNG error occured\n"},
        {"chunk length past the end", badLength, "ReadPNG :: a PNG error occured\n"},
        {"signature", notPng, "Not a PNG\nReadPNG :: a PNG error occured\n"},
        {"signature only", Bytes(notPng.begin(), notPng.begin() + 3),
         "Not a PNG\nReadPNG :: a PNG error occured\n"},
    };
    for (const auto& c : cases) {
        console.text.clear();
        int32_t w = 0, h = 0;
        EXPECT_EQ(ReadPNGFromMemory(c.file.data(), uint32_t(c.file.size()), &w, &h, false), nullptr)
            << c.name;
        // A failed PNG decode sets both sizes to -1, unlike ReadJPEG, which leaves them as they
        // were.
        EXPECT_EQ(w, -1) << c.name;
        EXPECT_EQ(h, -1) << c.name;
        EXPECT_EQ(console.text, c.report) << c.name;
    }
}

// A PNG header of the size, with a valid checksum and no image data.
Bytes PngHeader(uint32_t width, uint32_t height) {
    // The 8-byte signature, the chunk's length of 13 and its type. The numbers that follow go in
    // high byte first: 16385 becomes 00 00 40 01.
    Bytes header = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(uint8_t(v >> shift));
    // Eight bits per channel, colour type 6 (RGBA), then the standard compression and filter
    // methods and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    uint32_t crc = 0xFFFFFFFF;
    // The checksum covers the chunk's type and data but not its length, so it starts at 8 + 4 =
    // 12. It has to be right, or the header would be refused for the checksum and not for its
    // size.
    for (size_t i = 12; i < header.size(); ++i) {
        crc ^= header[i];
        // One step per bit, without a table. 0u - (crc & 1) is all ones when the low bit is set
        // and zero otherwise, so the polynomial is applied only in the first case.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    for (int shift = 24; shift >= 0; shift -= 8)
        header.push_back(uint8_t(crc >> shift));
    return header;
}

TEST_F(ImageDecode, HugePngDimensionsAreRefusedBeforeAllocation) {
    // As RGBA this would be just 131080 bytes, so it is the width that is refused and not the
    // amount of memory. The size query needs no image data and refuses it as well.
    const Bytes header = PngHeader(16385, 2);
    int32_t w = 0, h = 0;
    EXPECT_FALSE(ReadPNG_GetSize(header.data(), uint32_t(header.size()), &w, &h));
    EXPECT_EQ(w, -1);
    const Bytes tall = PngHeader(1, 1000000);
    EXPECT_EQ(ReadPNGFromMemory(tall.data(), uint32_t(tall.size()), &w, &h, false), nullptr);
    EXPECT_NE(console.text.find("ReadPNG :: a PNG error occured\n"), std::string::npos);
}

TEST_F(ImageDecode, GlobalScaleHalvesAllowedDecodes) {
    // Scale 4 halves twice: 256 x 128, 128 x 64, 64 x 32. Scale 8 takes 8 x 8 down to 1 x 1 in
    // three steps. An image with a side of 1 is not halved at all, so 1 x 64 stays. Odd sides
    // round down, so 3 becomes 1.
    const struct {
        int32_t scale, width, height;
        bool allowed;
        int32_t outWidth, outHeight;
    } cases[] = {
        {4, 256, 128, true, 64, 32},    {2, 1, 64, true, 1, 64}, {8, 8, 8, true, 1, 1},
        {4, 256, 128, false, 256, 128}, {2, 3, 3, true, 1, 1},
    };
    for (const auto& c : cases) {
        TextureGlobalScale_Set(c.scale);
        // Pixel (x, y) of the file is (x, y, x + y, 255).
        const Bytes file =
            File("sized_" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
        int32_t w = 0, h = 0;
        const uint8_t* pixels =
            ReadPNGFromMemory(file.data(), uint32_t(file.size()), &w, &h, c.allowed);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height << " by " << c.scale;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height << " by " << c.scale;
        // Blue is x + y, which gives (0 + 1 + 1 + 2) / 4 = 1, while red and green give 2 / 4,
        // truncated to 0. The third row and column are dropped.
        if (c.width == 3) {
            // The 2 x 2 block at the top left: (0 + 1 + 0 + 1) / 4 and so on, truncated.
            EXPECT_EQ(Bytes(pixels, pixels + 4), (Bytes{0, 0, 1, 255}));
        }
        ReadPNG_FreeDecoder();
    }
}

TEST(ImageScale, ScaleDownAveragesTwoByTwoBlocks) {
    // 4 x 2 in place to 2 x 1: each output pixel is the mean of a 2 x 2 block.
    Bytes block = {0, 0, 0, 0, 10, 20, 30, 40, 100, 100, 100, 100, 101, 101, 101, 101,
                   4, 4, 4, 4, 6,  7,  8,  9,  200, 0,   0,   255, 0,   200, 0,   255};
    // The output's size and block come first, then the input's. Every channel is averaged alike
    // and truncated, without weighting colour by alpha: the second pixel's alpha is (100 + 101 +
    // 255 + 255) / 4 = 711 / 4 = 177.
    Image_ScaleDown(2, 1, block.data(), 4, 2, block.data());
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), (Bytes{5, 7, 10, 13, 100, 100, 50, 177}));
    // The same size reads no pixel beyond the block.
    Bytes one = {9, 8, 7, 6};
    Image_ScaleDown(1, 1, one.data(), 1, 1, one.data());
    EXPECT_EQ(one, (Bytes{9, 8, 7, 6}));
}

TEST_F(ImageDecode, JpegsGivePilsPixels) {
    for (const char* name : {"jpeg_rgb", "jpeg_grey", "jpeg_cmyk"}) {
        const Bytes file = File(std::string(name) + ".jpg");
        const RgbaImage expected = Expected(name);
        EXPECT_EQ(Image_GetKind(file.data(), uint32_t(file.size())), IMAGE_KIND_JPEG) << name;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(JPEG_GetSize(file.data(), uint32_t(file.size()), &w, &h)) << name;
        EXPECT_EQ(w, expected.width) << name;
        EXPECT_EQ(h, expected.height) << name;
        uint8_t* pixels = ReadJPEG(file.data(), uint32_t(file.size()), &w, &h);
        // JPEG decoders may round the inverse transform and the colour conversion differently, so
        // a difference of 2 per channel is accepted.
        EXPECT_LE(MaxDifference(pixels, w, h, expected), 2) << name;
        // These pixels are the caller's and need their own free function, in contrast to the PNG
        // decoder's.
        ReadJPEG_FreePixels(pixels);
    }
}

TEST_F(ImageDecode, TruncatedJpegEndsAtItsData) {
    // Cut in the middle of the scan: the rest decodes from an end marker, nothing past the
    // data is read (the sanitizer build watches that).
    const Bytes file = File("jpeg_rgb.jpg");
    Bytes cut(file.begin(), file.begin() + long(file.size() * 2 / 3));
    // Leaves no spare capacity behind the last byte, so that a read just past the data leaves the
    // allocation and the sanitizer can catch it.
    cut.shrink_to_fit();
    int32_t w = 0, h = 0;
    uint8_t* pixels = ReadJPEG(cut.data(), uint32_t(cut.size()), &w, &h);
    // A cut scan is no failure: an image of the full size in the header still comes back.
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, Expected("jpeg_rgb").width);
    ReadJPEG_FreePixels(pixels);
}

TEST_F(ImageDecode, CorruptJpegGivesNoPixels) {
    // A sample precision of 12 bits in the frame header is an error of libjpeg; off the main
    // thread it is only printed.
    Bytes precision = File("jpeg_grey.jpg");
    // Looks for the baseline frame header, FF C0, from behind the two-byte start marker. Two
    // marker bytes and two length bytes come before the precision, which puts it at i + 4.
    for (size_t i = 2; i + 4 < precision.size(); ++i) {
        if (precision[i] == 0xFF && precision[i + 1] == 0xC0) {
            precision[i + 4] = 12;
            break;
        }
    }
    // Found by the image fuzz target: a start marker and then no marker.
    const Bytes noMarker = {0xFF, 0xD8, 0xFF, 0x00};
    for (const Bytes& file : {precision, noMarker}) {
        // The 5 shows whether a failed decode writes to its outputs: the width must come back
        // unchanged.
        int32_t w = 5, h = 5;
        EXPECT_EQ(ReadJPEG(file.data(), uint32_t(file.size()), &w, &h), nullptr);
        EXPECT_EQ(w, 5);
        EXPECT_FALSE(JPEG_GetSize(file.data(), uint32_t(file.size()), &w, &h));
    }
}

TEST_F(ImageDecode, HugeJpegDimensionsAreRefusedBeforeDecoding) {
    // The frame header says 20000 x 17: no pixels, although the header reads.
    Bytes file = File("jpeg_rgb.jpg");
    for (size_t i = 2; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            // The height lies at i + 5 and the width at i + 7, high byte first. 20000 is 0x4E20,
            // so the bytes become 4E and 20.
            file[i + 7] = 20000 >> 8;
            file[i + 8] = 20000 & 0xFF;
            break;
        }
    }
    int32_t w = 0, h = 0;
    // The size query only reports what the header says. The limit on dimensions applies in
    // ReadJPEG, which again leaves the width alone when it refuses.
    EXPECT_TRUE(JPEG_GetSize(file.data(), uint32_t(file.size()), &w, &h));
    EXPECT_EQ(w, 20000);
    w = h = 3;
    EXPECT_EQ(ReadJPEG(file.data(), uint32_t(file.size()), &w, &h), nullptr);
    EXPECT_EQ(w, 3);
}

TEST_F(ImageDecode, GifsGiveTheirFirstFrame) {
    for (const char* name : {"gif_transparent", "gif_animated"}) {
        const Bytes file = File(std::string(name) + ".gif");
        const RgbaImage expected = Expected(name);
        EXPECT_EQ(Image_GetKind(file.data(), uint32_t(file.size())), IMAGE_KIND_GIF) << name;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(GIF_GetSize(file.data(), uint32_t(file.size()), &w, &h)) << name;
        EXPECT_EQ(w, expected.width) << name;
        // The last argument turns on smoothing of transparent pixels. It is off here because the
        // stored pixels are PIL's, without smoothing.
        uint8_t* pixels = ReadGIF(file.data(), uint32_t(file.size()), &w, &h, false, false);
        // Palette colours are looked up and not computed, so the match has to be exact.
        EXPECT_EQ(MaxDifference(pixels, w, h, expected), 0) << name;
        ReadGIF_FreePixels(pixels);
    }
}

TEST_F(ImageDecode, GifSmoothingColoursTransparentPixelsFromOpaqueNeighbours) {
    const Bytes file = File("gif_transparent.gif");
    const RgbaImage plain = Expected("gif_transparent");
    int32_t w = 0, h = 0;
    uint8_t* pixels = ReadGIF(file.data(), uint32_t(file.size()), &w, &h, false, true);
    ASSERT_NE(pixels, nullptr);
    int transparent = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Smoothing may change colours only; the alpha of every pixel stays as it was.
            EXPECT_EQ(pixels[at + 3], plain.pixels[at + 3]);
            if (plain.pixels[at + 3] != 0) continue;
            ++transparent;
            int sum[3] = {}, count = 0;
            // Visits the 3 x 3 block around the pixel, cut off at the borders: at (0, 0) only 2 x
            // 2 pixels remain. The colours come from the unsmoothed image, so a pixel filled
            // earlier cannot pass its new colour on.
            for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                    const size_t n = (size_t(ny) * size_t(w) + size_t(nx)) * 4;
                    if (plain.pixels[n + 3] == 0) continue;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += plain.pixels[n + c];
                    ++count;
                }
            // The expected colour is the truncated mean of the opaque neighbours. With none of
            // them opaque the old colour stays, which also avoids a division by zero.
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(pixels[at + c], count ? sum[c] / count : plain.pixels[at + c]);
        }
    }
    // Without any transparent pixel in the file the comparison of colours above would never run.
    EXPECT_GT(transparent, 0);
    ReadGIF_FreePixels(pixels);
}

TEST_F(ImageDecode, BadGifsAreRefused) {
    // Header, a 2 x 2 screen without colour map, then the trailer: no frame.
    const Bytes noFrame = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3B};
    Bytes truncated = File("gif_animated.gif");
    truncated.resize(truncated.size() - 20);
    int32_t w = 0, h = 0;
    for (const Bytes& file : {noFrame, truncated}) {
        console.text.clear();
        EXPECT_EQ(ReadGIF(file.data(), uint32_t(file.size()), &w, &h, false, true), nullptr);
        EXPECT_EQ(console.text, "ReadGIF :: a GIF error occured\n");
    }
    // Not even the screen descriptor: giflib cannot open it, and nothing is printed.
    console.text.clear();
    // The first 8 bytes hold the six-byte signature and the width, but not the height.
    EXPECT_EQ(ReadGIF(noFrame.data(), 8, &w, &h, false, false), nullptr);
    EXPECT_FALSE(GIF_GetSize(noFrame.data(), 8, &w, &h));
    EXPECT_EQ(console.text, "");
}

TEST(ImageKind, FirstBytesTellTheKind) {
    // Four bytes are needed for a decision: FF D8 FF alone is no JPEG yet, though with a fourth
    // byte of E0 or 00 it is. The order counts as well, so "qoif" is not taken for "fioq".
    const struct {
        Bytes bytes;
        ImageKind kind;
    } cases[] = {
        {{'R', 'A', 'W', ' '}, IMAGE_KIND_RAW},      {{'G', 'I', 'F', '8', '7'}, IMAGE_KIND_GIF},
        {{0x89, 'P', 'N', 'G'}, IMAGE_KIND_PNG},     {{'f', 'i', 'o', 'q'}, IMAGE_KIND_QOIF},
        {{'2', 'z', 'o', 'q'}, IMAGE_KIND_QOIF},     {{0xFF, 0xD8, 0xFF, 0xE0}, IMAGE_KIND_JPEG},
        {{0xFF, 0xD8, 0xFF, 0x00}, IMAGE_KIND_JPEG}, {{'D', 'D', 'S', ' '}, IMAGE_KIND_DDS},
        {{0xFF, 0xD8, 0xFE, 0xE0}, IMAGE_KIND_NONE}, {{'q', 'o', 'i', 'f'}, IMAGE_KIND_NONE},
        {{0xFF, 0xD8, 0xFF}, IMAGE_KIND_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Image_GetKind(c.bytes.data(), uint32_t(c.bytes.size())), c.kind)
            << int(c.bytes[0]) << " " << int(c.bytes[1]);
}

// A DDS file of a 4 x 4 image: the header, the DX10 header when the FourCC asks for one, and
// 16 bytes of block data 0, 1, 2 ...
Bytes Dds(const char* fourCC, uint32_t dxgiFormat = 0) {
    // 4 bytes of "DDS " and a 124-byte header, all zero until the fields below are set.
    Bytes file(128);
    const auto put = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    std::memcpy(file.data(), "DDS ", 4);
    // The header's own size, then the height at 12 and the width at 16. At 76 stands the size of
    // the pixel format, 32, and at 80 the flag 4, which says that a FourCC follows at 84.
    put(4, 124);
    put(12, 4);
    put(16, 4);
    put(76, 32);
    put(80, 4);
    std::memcpy(&file[84], fourCC, 4);
    if (std::string(fourCC) == "DX10") {
        // The extra header adds 20 bytes, 128 + 20 = 148, and begins with the DXGI format. The
        // block data then starts behind it.
        file.resize(148);
        put(128, dxgiFormat);
    }
    for (uint8_t i = 0; i < 16; ++i)
        file.push_back(i);
    return file;
}

TEST(ImageDds, Dxt5AndBc7FilesGiveTheirBlockData) {
    // 98 is the DXGI number of BC7. The 5 and 16 are the codes DDS_GetInfo reports for the two
    // formats.
    const struct {
        Bytes file;
        int32_t format;
    } cases[] = {{Dds("DXT5"), 5}, {Dds("DX10", 98), 16}};
    for (const auto& c : cases) {
        int32_t w = 0, h = 0, format = 0;
        ASSERT_TRUE(DDS_GetInfo(c.file.data(), uint32_t(c.file.size()), &w, &h, &format));
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 4);
        EXPECT_EQ(Image_GetKind(c.file.data(), uint32_t(c.file.size())), IMAGE_KIND_DDS);
        uint8_t* blocks = DDS_GetPixels(c.file.data(), uint32_t(c.file.size()), w, h);
        ASSERT_NE(blocks, nullptr);
        // Block data starts at byte 128 in the first file and at 148 in the second. Getting 0 to
        // 15 from both shows that the right header length was skipped.
        EXPECT_EQ(Bytes(blocks, blocks + 16),
                  (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
        DDS_FreePixels(blocks);
    }
}

TEST(ImageDds, OtherFilesAreRefused) {
    Bytes badHeader = Dds("DXT5");
    // Makes the header claim 100 bytes instead of 124.
    badHeader[4] = 100;
    Bytes notFourCC = Dds("DXT5");
    // 0x41 lacks the flag 4, so the FourCC does not count even though "DXT5" still stands in the
    // file.
    notFourCC[80] = 0x41;
    const Bytes dxt1 = Dds("DXT1"), bc6 = Dds("DX10", 95);
    int32_t w = 0, h = 0, format = 0;
    for (const Bytes* file :
         std::initializer_list<const Bytes*>{&badHeader, &notFourCC, &dxt1, &bc6})
        EXPECT_FALSE(DDS_GetInfo(file->data(), uint32_t(file->size()), &w, &h, &format));
    // DDS_GetPixels refuses the format by itself; it does not depend on DDS_GetInfo having been
    // asked first.
    EXPECT_EQ(DDS_GetPixels(dxt1.data(), uint32_t(dxt1.size()), 4, 4), nullptr);
    // Shorter than its header, or than the block data asked for.
    const Bytes dxt5 = Dds("DXT5");
    EXPECT_FALSE(DDS_GetInfo(dxt5.data(), 100, &w, &h, &format));
    // 8 x 8 pixels are four blocks of 16 bytes, 64 in all, and the file holds one block. The next
    // call misses a single byte: 4 x 4 needs 128 + 16 = 144 and gets 143.
    EXPECT_EQ(DDS_GetPixels(dxt5.data(), uint32_t(dxt5.size()), 8, 8), nullptr);
    EXPECT_EQ(DDS_GetPixels(dxt5.data(), uint32_t(dxt5.size()) - 1, 4, 4), nullptr);
}

} // namespace
