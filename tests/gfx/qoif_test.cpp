// The own image format: opcodes from byte examples, refusals, round trips through a small
// encoder, and the bzip2 variant made by Python's bz2.
#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/images/image_kind.h"
#include "runner/gfx/images/qoif.h"
#include "tests/gfx/image_test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the 12-byte header that all test files share: four magic bytes, then width, height and
// the extra word, low byte first. A width of 300 becomes 0x2C 0x01. The extra word is the inner
// file size in a qoz2 file; plain qoif files here leave it 0 and still decode.
Bytes Header(const char* magic, uint16_t width, uint16_t height, uint32_t extra = 0) {
    Bytes bytes(magic, magic + 4);
    for (uint32_t v :
         {uint32_t(width), uint32_t(width) >> 8, uint32_t(height), uint32_t(height) >> 8})
        bytes.push_back(uint8_t(v));
    for (int32_t i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(extra >> (8 * i)));
    return bytes;
}

Bytes Qoif(uint16_t width, uint16_t height, const Bytes& stream) {
    Bytes bytes = Header("fioq", width, height);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

// The decoded pixels, or an empty vector when the decoder refused the data.
Bytes Decode(const Bytes& file, int32_t* width = nullptr, int32_t* height = nullptr) {
    // The odd start value shows whether QOIF_Decode wrote the sizes: a refused file must leave
    // both at -7, which BadFilesAreRefused checks through the out pointers.
    int32_t w = -7, h = -7;
    uint8_t* pixels = QOIF_Decode(file.data(), uint32_t(file.size()), &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    if (!pixels) return {};
    // The pixels are copied before the decoder's block goes back through QOIF_FreePixels, so
    // callers own a plain vector. Four bytes per pixel, so a 2 x 2 image gives 16 bytes.
    Bytes out(pixels, pixels + size_t(w) * size_t(h) * 4);
    QOIF_FreePixels(pixels);
    return out;
}

// A small encoder of the format: runs, index hits, the three delta forms and channel bytes.
Bytes Encode(uint16_t width, uint16_t height, const Bytes& rgba) {
    Bytes out = Header("fioq", width, height);
    // The table and the current pixel must start as the decoder's do, cleared and opaque black, or
    // the first index hit or delta would decode to another colour.
    uint8_t index[64][4] = {};
    uint8_t current[4] = {0, 0, 0, 255};
    const size_t count = size_t(width) * height;
    size_t i = 0;
    // The slot is the XOR of the four channels cut to six bits. Opaque black gives 255 & 63 = 63,
    // and transparent black gives 0.
    auto slot = [](const uint8_t* p) { return (p[0] ^ p[1] ^ p[2] ^ p[3]) & 63; };
    while (i < count) {
        const uint8_t* p = &rgba[i * 4];
        size_t run = 0;
        // A run counts pixels equal to the one written last, so it is tried before the other
        // opcodes. 8224 is the longest run two bytes can hold: 33 + 0x1FFF.
        while (i + run < count && run < 8224 && std::memcmp(&rgba[(i + run) * 4], current, 4) == 0)
            ++run;
        if (run > 0) {
            if (run <= 32) {
                out.push_back(uint8_t(0x40 | (run - 1)));
            } else {
                // The long form stores run - 33 in 13 bits, the upper five in the first byte. A
                // run of 300 stores 267 = 0x10B and becomes 0x61 0x0B.
                out.push_back(uint8_t(0x60 | ((run - 33) >> 8)));
                out.push_back(uint8_t(run - 33));
            }
            i += run;
            continue;
        }
        const int s = slot(p);
        // A cleared slot counts as a hit too, so a first pixel of 0, 0, 0, 0 is written as the
        // single byte 0x00.
        if (std::memcmp(index[s], p, 4) == 0) {
            out.push_back(uint8_t(s));
            std::memcpy(current, p, 4);
            ++i;
            continue;
        }
        int d[4];
        // Differences wrap modulo 256 and are read as signed, so a step from 255 to 0 is +1 and
        // one from 1 to 255 is -2. Short delta forms therefore also serve steps across the byte
        // limit.
        for (int c = 0; c < 4; ++c)
            d[c] = int8_t(uint8_t(p[c] - current[c]));
        auto fits = [](int v, int bits) {
            return v >= -(1 << (bits - 1)) && v < (1 << (bits - 1));
        };
        // The forms are tried from shortest to longest. Two signed bits hold -2 to 1, and alpha
        // must not change; a red step of -2 alone gives 0xA0.
        if (d[3] == 0 && fits(d[0], 2) && fits(d[1], 2) && fits(d[2], 2)) {
            out.push_back(uint8_t(0x80 | (d[0] & 3) << 4 | (d[1] & 3) << 2 | (d[2] & 3)));
        } else if (d[3] == 0 && fits(d[0], 5) && fits(d[1], 4) && fits(d[2], 4)) {
            // Red gets five bits, green and blue four each. Steps of 1, -1 and 2 give 0xC1 0xF2.
            out.push_back(uint8_t(0xC0 | (d[0] & 0x1F)));
            out.push_back(uint8_t((d[1] & 0xF) << 4 | (d[2] & 0xF)));
        } else if (fits(d[0], 5) && fits(d[1], 5) && fits(d[2], 5) && fits(d[3], 5)) {
            // Four 5-bit fields lie below the top nibble 0xE, red highest. A step of +1 in all
            // four channels gives 0xE08421.
            const uint32_t v = 0xE00000u | uint32_t(d[0] & 0x1F) << 15 |
                               uint32_t(d[1] & 0x1F) << 10 | uint32_t(d[2] & 0x1F) << 5 |
                               uint32_t(d[3] & 0x1F);
            out.push_back(uint8_t(v >> 16));
            out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
        } else {
            // Flag 8 is red, 4 green, 2 blue and 1 alpha, and the changed bytes follow in that
            // order. Runs have already taken equal pixels, so at least one flag is set and a bare
            // 0xF0 does not come from this encoder.
            uint8_t flags = 0;
            for (int c = 0; c < 4; ++c)
                if (p[c] != current[c]) flags |= uint8_t(8 >> c);
            out.push_back(uint8_t(0xF0 | flags));
            for (int c = 0; c < 4; ++c)
                if (flags & (8 >> c)) out.push_back(p[c]);
        }
        // Only delta and channel-byte pixels reach this point. Runs and index hits leave through
        // continue, because they put nothing new into the table.
        std::memcpy(current, p, 4);
        std::memcpy(index[slot(p)], p, 4);
        ++i;
    }
    return out;
}

// Pixels with long runs, repeats found in the index and small and large steps.
Bytes TestPixels(uint16_t width, uint16_t height) {
    Bytes rgba;
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i) {
        // The first 120 pixels have k = 0 and differ only in green and alpha, so they soon return
        // through the index. From pixel 120 on, k is the top byte of a multiplicative hash and
        // jumps about.
        const uint32_t k = i / 40 < 3 ? 0 : (i * 2654435761u) >> 24;
        const uint8_t a = (i % 97) < 50 ? 255 : uint8_t(k * 3);
        for (uint8_t c : {uint8_t(k % 5 * 60), uint8_t(k + i % 3), uint8_t(k ^ 0x5A), a})
            rgba.push_back(c);
    }
    return rgba;
}

// 0xF9 sets red and alpha to 0x10 and 0x80, 0x41 repeats that pixel twice, and 0x00 fetches slot
// 0, which is still cleared.
TEST(Qoif, WorkedExampleDecodes) {
    int32_t w = 0, h = 0;
    const Bytes pixels = Decode(Qoif(2, 2, {0xF9, 0x10, 0x80, 0x41, 0x00}), &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(pixels, (Bytes{0x10, 0, 0, 0x80, 0x10, 0, 0, 0x80, 0x10, 0, 0, 0x80, 0, 0, 0, 0}));
}

// Each case is one row high and starts from opaque black. In the lookup case, 0x00 makes
// transparent black current, so the following 0x90 adds 1 to its red and gives 1, 0, 0, 0.
TEST(Qoif, OpcodesWriteTheirPixels) {
    const struct {
        const char* name;
        uint16_t width;
        Bytes stream;
        Bytes expected;
    } cases[] = {
        {"index table starts cleared", 1, {0x00}, {0, 0, 0, 0}},
        {"run of the start pixel", 1, {0x40}, {0, 0, 0, 255}},
        {"2-bit delta -2 wraps R", 2, {0xF8, 0x01, 0xA0}, {1, 0, 0, 255, 255, 0, 0, 255}},
        {"2-bit delta +1 wraps R", 2, {0xF8, 0xFF, 0x90}, {255, 0, 0, 255, 0, 0, 0, 255}},
        {"5-bit and 4-bit deltas", 1, {0xC1, 0xF2}, {1, 255, 2, 255}},
        {"four 5-bit deltas", 2, {0xE0, 0x84, 0x21, 0xE0, 0x00, 0x1F}, {1, 1, 1, 0, 1, 1, 1, 255}},
        {"channel bytes in order", 1, {0xF6, 0x22, 0x33}, {0, 0x22, 0x33, 255}},
        // 0xF0 repeats the pixel and stores it: slot 63 then holds opaque black.
        {"0xF0 stores the index", 2, {0xF0, 0x3F}, {0, 0, 0, 255, 0, 0, 0, 255}},
        {"index and runs start from the looked-up pixel",
         3,
         {0xF8, 0x07, 0x00, 0x90},
         {7, 0, 0, 255, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"bytes after the last pixel are ignored", 1, {0x40, 0xFF, 0x12}, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(Qoif(c.width, 1, c.stream)), c.expected) << c.name;
    }
}

// Covers both ends of the two-byte run: 0x60 0x00 is 33 pixels and 0x7F 0xFF is 8191 + 33 = 8224.
// Alpha is checked because the start pixel is opaque, which a merely zeroed block would not be.
TEST(Qoif, LongRunsFillTheirCounts) {
    for (const auto& [stream, count] :
         {std::pair<Bytes, uint16_t>{{0x60, 0x00}, 33}, {{0x7F, 0xFF}, 8224}}) {
        const Bytes pixels = Decode(Qoif(count, 1, stream));
        ASSERT_EQ(pixels.size(), size_t(count) * 4);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(pixels[i * 4 + 3], 255) << i;
    }
}

// The run cases miss the image by little: 0x41 fills two of three pixels, 0x42 asks for three of
// two, and 0x60 0x00 asks for 33 of 32. 0xFF needs four channel bytes but finds two.
TEST(Qoif, BadFilesAreRefused) {
    Bytes noContent = Header("2zoq", 1, 1, 13);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"zero width", Qoif(0, 1, {0x40})},
        {"zero height", Qoif(1, 0, {0x40})},
        {"unknown magic",
         [] {
             Bytes b = Qoif(1, 1, {0x40});
             b[0] = 'x';
             return b;
         }()},
        {"shorter than the header", Bytes{'f', 'i', 'o', 'q', 1, 0, 1, 0}},
        {"stream ends before the last pixel", Qoif(3, 1, {0x41})},
        {"stream ends inside an opcode", Qoif(1, 1, {0xFF, 1, 2})},
        {"run past the last pixel", Qoif(2, 1, {0x42})},
        {"long run past the last pixel", Qoif(32, 1, {0x60, 0x00})},
        {"qoz2 whose stream is not bzip2",
         [&] {
             noContent.insert(noContent.end(), {1, 2, 3, 4});
             return noContent;
         }()},
    };
    for (const auto& c : cases) {
        // Decode overwrites these with its own pair, which also starts at -7, so the checks below
        // show that QOIF_Decode did not write its sizes.
        int32_t w = -7, h = -7;
        EXPECT_TRUE(Decode(c.file, &w, &h).empty()) << c.name;
        EXPECT_EQ(w, -7) << c.name;
        EXPECT_EQ(h, -7) << c.name;
    }
}

TEST(Qoif, HostileSizesAreRefusedBeforeTheirBlocks) {
    // Found by the image fuzz target: 15160 x 15934 pixels from a 24-byte stream, and an
    // 11010 x 12087 qoz2 whose 690 MB inner file stands behind a stream that is no bzip2
    // stream. Neither may cost the gigabyte its header names.
    Bytes qoz2 = Header("2zoq", 0x2B02, 0x2F37, 0x29342926);
    qoz2.insert(qoz2.end(), {0x21, 0x28, 0x22, 0x28, 0x3B, 0x3B, 0x42, 0x5A, 0x68, 0x39});
    const int64_t before = MemoryManager::RaisePeakUsage(0);
    for (const Bytes& file : {Qoif(0x3B38, 0x3E3E, Bytes(24, 0x3E)), qoz2})
        EXPECT_TRUE(Decode(file).empty());
    // The two readings around the decodes may differ by less than 64 MiB, while the first image
    // alone would need about 966 MB of pixels.
    EXPECT_LT(MemoryManager::RaisePeakUsage(0) - before, 64 << 20);
}

// The two bytes behind the header are not a bzip2 stream, yet the query succeeds, so it cannot
// depend on the content. With only 6 of the 12 header bytes it fails and leaves the width alone.
TEST(Qoif, SizeQueryReadsTheOuterHeaderOnly) {
    Bytes qoz2 = Header("2zoq", 300, 7, 99);
    qoz2.insert(qoz2.end(), {0xDE, 0xAD});
    int32_t w = 0, h = 0;
    EXPECT_TRUE(QOIF_GetSize(qoz2.data(), uint32_t(qoz2.size()), &w, &h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(Image_GetKind(qoz2.data(), uint32_t(qoz2.size())), IMAGE_KIND_QOIF);
    w = h = -3;
    EXPECT_FALSE(QOIF_GetSize(qoz2.data(), 6, &w, &h));
    EXPECT_EQ(w, -3);
}

TEST(Qoif, EncodedImagesRoundTrip) {
    // A width of 300 needs the high byte of the header field, and 1 x 1 is the smallest image that
    // is not refused.
    for (const auto& [w, h] : {std::pair<uint16_t, uint16_t>{1, 1}, {37, 29}, {300, 40}}) {
        const Bytes rgba = TestPixels(w, h);
        int32_t width = 0, height = 0;
        EXPECT_EQ(Decode(Encode(w, h, rgba), &width, &height), rgba) << w << "x" << h;
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
    }
}

// Qoif files wrapped by Python's bz2 with a qoz2 header, all in one run of the script.
void WrapAll(std::vector<Bytes>* files) {
    std::string error;
    const std::string& folder = ImageFiles_Folder(&error);
    EXPECT_FALSE(folder.empty()) << error;
    // The script's mode comes first, then pairs of input and output path. File i therefore has its
    // output at args[2 + 2 * i], which the last loop reads back over the original entry.
    std::vector<std::string> args = {"qoz2"};
    for (size_t i = 0; i < files->size(); ++i) {
        const std::string in = folder + "/inner" + std::to_string(i) + ".qoif";
        ImageFiles_Write(in, (*files)[i]);
        args.push_back(in);
        args.push_back(folder + "/outer" + std::to_string(i) + ".qoz2");
    }
    EXPECT_TRUE(ImageFiles_Run(args, &error)) << error;
    for (size_t i = 0; i < files->size(); ++i)
        (*files)[i] = ImageFiles_Read(args[2 + 2 * i]);
}

TEST(Qoz2, DecodesTheWrappedFileAndRefusesMismatches) {
    // Large enough that the inner file arrives in several steps.
    const Bytes rgba = TestPixels(256, 200);
    Bytes notQoif = Encode(4, 4, TestPixels(4, 4));
    notQoif[0] = 'x';
    // The order matters below: 0 is the good file, 1 has a broken inner magic, and 2 is a small
    // good file whose outer header is altered.
    std::vector<Bytes> files = {Encode(256, 200, rgba), notQoif, Encode(4, 4, TestPixels(4, 4))};
    WrapAll(&files);
    const Bytes& qoz2 = files[0];
    ASSERT_GT(qoz2.size(), 12u);
    EXPECT_EQ(Image_GetKind(qoz2.data(), uint32_t(qoz2.size())), IMAGE_KIND_QOIF);
    int32_t w = 0, h = 0;
    EXPECT_EQ(Decode(qoz2, &w, &h), rgba);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 200);

    EXPECT_TRUE(Decode(files[1]).empty());
    // The outer header names another size than the inner file.
    Bytes other = files[2];
    // 4 x 4 x 4 = 64 bytes show that the copy decodes before byte 4, the low byte of the outer
    // width, turns 4 x 4 into 5 x 4.
    EXPECT_EQ(Decode(other).size(), 64u);
    other[4] = 5;
    EXPECT_TRUE(Decode(other).empty());
    // An inner size too small for the decompressed file.
    Bytes small = files[2];
    // Bytes 8 to 11 hold the inner size. 13 leaves room for the 12-byte inner header and a single
    // stream byte, less than this image needs.
    small[8] = 13;
    small[9] = small[10] = small[11] = 0;
    EXPECT_TRUE(Decode(small).empty());
}

} // namespace
