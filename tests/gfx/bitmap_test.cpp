// CPU bitmaps: TBitmap strides and blocks, the loader, and CBitmap32's constructors, edge
// treatments, crops, resizing, bounds and masks.
#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/images/bitmap32.h"
#include "runner/gfx/images/bitmap_loader.h"
#include "runner/gfx/images/tbitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Bytes = std::vector<uint8_t>;

// The vector is a copy, so it stays as it was when the bitmap changes later. If GetData gives no
// pixels the result is empty, which is how an invalid bitmap reads here.
Bytes Pixels(const CBitmap32& bitmap) {
    uint8_t* pixels = nullptr;
    const int32_t size = bitmap.GetData(&pixels);
    return pixels ? Bytes(pixels, pixels + size) : Bytes();
}

// A 32-bit TBitmap of the pixels, through the loader as sprite code makes them.
std::unique_ptr<TBitmap> Loaded(const Bytes& rgba, int32_t width, int32_t height) {
    // The loader is deleted when this function returns, so the bitmap must hold pixels of its own;
    // the caller owns it through the returned pointer.
    std::unique_ptr<BitmapLoader> loader(BitmapLoader::Create(rgba.data(), width, height));
    return std::unique_ptr<TBitmap>(loader->CreateBitmap(0));
}

// The stride is the width times the format's bytes per pixel, with no padding: ten pixels of three
// bytes give 30. Format 1 packs eight pixels to a byte and rounds down, so 10 gives 1, and format
// 2 packs two, so 10 gives 5. Formats 0 and 9 count four bytes a pixel.
TEST(TBitmap, StrideFollowsTheFormat) {
    const struct {
        int32_t format, width, stride;
    } cases[] = {{1, 10, 1},  {2, 10, 5},  {3, 10, 10}, {4, 10, 20}, {5, 10, 20},
                 {6, 10, 30}, {7, 10, 40}, {0, 10, 40}, {9, 3, 12}};
    for (const auto& c : cases) {
        std::unique_ptr<TBitmap> bitmap(TBitmap::Create());
        // The counter starts at -1 and reads 1 after the two setters, one step for each.
        EXPECT_EQ(bitmap->GetChangeCounter(), -1);
        bitmap->SetWidth(c.width);
        bitmap->SetFormat(c.format);
        EXPECT_EQ(bitmap->GetStride(), c.stride) << c.format;
        EXPECT_EQ(bitmap->GetChangeCounter(), 1);
    }
}

TEST(TBitmap, LockMakesAClearedBlock) {
    std::unique_ptr<TBitmap> bitmap(TBitmap::Create());
    bitmap->SetFormat(BITMAP_FORMAT_24);
    bitmap->SetWidth(3);
    bitmap->SetHeight(2);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    // The returned pointer is the start of the pixels whichever row is asked for; the row itself
    // comes back through the second argument, here one stride of 3 * 3 = 9 bytes further on.
    uint8_t* pixels = bitmap->Lock(1, &row, &stride);
    EXPECT_EQ(stride, 9);
    EXPECT_EQ(row, pixels + 9);
    // The block is one allocation: 52 bytes in front of the pixels, then two rows of 9 bytes, 70
    // in all.
    EXPECT_EQ(bitmap->GetBlockSize(), 9 * 2 + 52);
    EXPECT_EQ(pixels - bitmap->GetBlock(), 52);
    EXPECT_EQ(Bytes(pixels, pixels + 18), Bytes(18, 0));
    EXPECT_EQ(bitmap->GetAuxData(), nullptr);
}

TEST(BitmapLoader, HandsOutCopiesOfItsOneImage) {
    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader::Create(rgba.data(), 2, 1));
    EXPECT_EQ(loader->GetCount(), 1);
    EXPECT_FALSE(loader->GetFlag());
    // The index must be below GetCount, so with one image 1 is already out of range and gives
    // null.
    EXPECT_EQ(loader->CreateBitmap(1), nullptr);
    std::unique_ptr<TBitmap> bitmap(loader->CreateBitmap(0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 2);
    EXPECT_EQ(bitmap->GetHeight(), 1);
    EXPECT_EQ(bitmap->GetFormat(), BITMAP_FORMAT_32);
    const uint8_t* block = bitmap->GetBlock();
    // Only two bytes are copied into bits below, so it has to start at zero for its upper half to
    // be defined. The header fields are read with memcpy because their addresses need not be
    // aligned for an int32_t.
    int32_t offset, infoSize, bits = 0;
    std::memcpy(&offset, block + 8, 4);
    std::memcpy(&infoSize, block + 12, 4);
    std::memcpy(&bits, block + 26, 2);
    EXPECT_EQ(offset, 52);
    EXPECT_EQ(infoSize, 40);
    EXPECT_EQ(bits, 32);
    uint8_t* pixels = bitmap->Lock(0, nullptr, nullptr);
    EXPECT_EQ(Bytes(pixels, pixels + 8), rgba);

    // Assign copies the block and reads size and depth from its header.
    std::unique_ptr<TBitmap> copy(TBitmap::Create());
    // A different format is set first, so the 32-bit result can only have come from the assigned
    // bitmap. The stride follows too: two pixels of four bytes are 8.
    copy->SetFormat(3);
    copy->Assign(bitmap.get());
    EXPECT_EQ(copy->GetFormat(), BITMAP_FORMAT_32);
    EXPECT_EQ(copy->GetStride(), 8);
    uint8_t* copied = copy->Lock(0, nullptr, nullptr);
    EXPECT_NE(copied, pixels);
    EXPECT_EQ(Bytes(copied, copied + 8), rgba);
}

TEST(CBitmap32, InitEmptyFillsWithTheColourOpaque) {
    CBitmap32 bitmap;
    // Sizes below 1 are raised to 1. The first byte of a pixel comes from bits 16 to 23 of the
    // colour, and the top byte, 0x80 here, is ignored: alpha is written as 255.
    bitmap.InitEmpty(0, -5, 0x80FF0000u);
    EXPECT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.GetHeight(), 1);
    EXPECT_EQ(Pixels(bitmap), (Bytes{255, 0, 0, 255}));
}

TEST(CBitmap32, RemovedBackgroundBleedsColourIntoTransparentPixels) {
    // The key is the first pixel of the last row, (10, 20, 30), and it is matched without alpha,
    // so the last pixel goes too despite its 128. Pixel 0 takes the colour of its right neighbour
    // and pixel 3 that of the one above. Pixel 2 touches the coloured pixel only at a corner and
    // keeps its own.
    const Bytes rgba = {10, 20, 30, 255, 1, 2, 3, 255, 10, 20, 30, 255, 10, 20, 30, 128};
    auto source = Loaded(rgba, 2, 2);
    CBitmap32 bitmap;
    bitmap.InitFromBitmap(source.get(), true, false);
    EXPECT_EQ(Pixels(bitmap), (Bytes{1, 2, 3, 0, 1, 2, 3, 255, 10, 20, 30, 0, 1, 2, 3, 0}));
    // Without background removal the alpha is kept as it is.
    bitmap.InitFromTBitmap(source.get(), true, false, true);
    // Byte 1 is the green of the first pixel: 2 came from its neighbour, where the source has 20.
    EXPECT_EQ(Pixels(bitmap)[1], 2);
    bitmap.InitFromTBitmap(source.get(), false, false, true);
    EXPECT_EQ(Pixels(bitmap), rgba);
}

TEST(CBitmap32, SmoothingTakesAlphaAroundTransparentPixels) {
    // One row: background, opaque, opaque with A = 20, background; the key is the first pixel
    // of the last row.
    const Bytes rgba = {9, 9, 9, 255, 50, 0, 0, 255, 60, 0, 0, 20,  0,  0, 0, 255,
                        9, 9, 9, 255, 9,  9, 9, 255, 70, 0, 0, 255, 80, 0, 0, 255};
    auto source = Loaded(rgba, 4, 2);
    CBitmap32 bitmap;
    bitmap.InitFromBitmap(source.get(), true, true);
    const Bytes pixels = Pixels(bitmap);
    // Pixel 1 has transparent pixels to the left, below left and below, so corners count here, and
    // it ends at 159.
    EXPECT_EQ(pixels[1 * 4 + 3], 255 - 3 * 32); // three transparent pixels around it
    // Its one transparent neighbour, below left, would take 32 from an alpha of 20; the value is
    // left alone and not cut to 0.
    EXPECT_EQ(pixels[2 * 4 + 3], 20);           // too little alpha to lose
    // Pixel 6 is the third of the bottom row and has just pixel 5 beside it, which gives 223.
    EXPECT_EQ(pixels[6 * 4 + 3], 255 - 32);
}

TEST(CBitmap32, OpaqueCopiesDropAlpha) {
    const Bytes rgba = {1, 2, 3, 0, 4, 5, 6, 7};
    auto source = Loaded(rgba, 2, 1);
    CBitmap32 bitmap;
    bitmap.InitFromAnyBitmap(source.get(), false, false);
    EXPECT_EQ(Pixels(bitmap), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    // A 24-bit source is read three bytes a pixel.
    std::unique_ptr<TBitmap> rgb(TBitmap::Create());
    rgb->SetFormat(BITMAP_FORMAT_24);
    rgb->SetWidth(2);
    rgb->SetHeight(1);
    // Format and size are set before Lock, because Lock makes the block from them. Two pixels of
    // three bytes fill the six bytes copied below.
    uint8_t* row = rgb->Lock(0, nullptr, nullptr);
    const uint8_t bytes[6] = {11, 12, 13, 14, 15, 16};
    std::memcpy(row, bytes, 6);
    bitmap.InitOpaque(rgb.get(), false, false);
    EXPECT_EQ(Pixels(bitmap), (Bytes{11, 12, 13, 255, 14, 15, 16, 255}));
    // Other formats are refused, whatever the route.
    rgb->SetFormat(3);
    // The bitmap was valid until this call. A refused source leaves it invalid and does not keep
    // the earlier picture.
    bitmap.InitOpaque(rgb.get(), false, false);
    EXPECT_FALSE(bitmap.IsValid());
    bitmap.InitFromBitmap(rgb.get(), false, false);
    EXPECT_FALSE(bitmap.IsValid());
    bitmap.InitFromAnyBitmap(nullptr, false, false);
    EXPECT_FALSE(bitmap.IsValid());
    EXPECT_EQ(bitmap.GetWidth(), 0);
}

TEST(CBitmap32, PartsResizesBoundsAndMasks) {
    Bytes rgba;
    // Red holds the pixel's index, y * 4 + x, so one byte of a result tells which source pixel it
    // came from.
    for (int i = 0; i < 16; ++i)
        rgba.insert(rgba.end(), {uint8_t(i), uint8_t(i * 2), 0, 255});
    auto source = Loaded(rgba, 4, 4);
    CBitmap32 bitmap;
    bitmap.InitFromBitmap(source.get(), false, false);

    CBitmap32 part;
    // The arguments are left, top, width and height. The first pixel is 2 * 4 + 1 = 9 and the
    // last, at (3, 3), is 15.
    part.InitFromPart(bitmap, 1, 2, 3, 2);
    ASSERT_TRUE(part.IsValid());
    EXPECT_EQ(Pixels(part)[0], 9);
    EXPECT_EQ(Pixels(part)[5 * 4], 15);
    // Left 2 plus width 3 passes the right edge at 4, and such a part is refused as a whole, not
    // trimmed.
    part.InitFromPart(bitmap, 2, 0, 3, 1);
    EXPECT_FALSE(part.IsValid());

    CBitmap32 small;
    small.InitCopy(bitmap);
    small.Resize(2, 2);
    const Bytes shrunk = Pixels(small);
    // Halving takes one source pixel for each result pixel without averaging: columns 0 and 2 of
    // rows 0 and 2.
    EXPECT_EQ((Bytes{shrunk[0], shrunk[4], shrunk[8], shrunk[12]}), (Bytes{0, 2, 8, 10}));
    CBitmap32 large;
    large.InitCopy(bitmap);
    large.Resize(8, 8);
    uint8_t* pixels = nullptr;
    EXPECT_EQ(large.GetData(&pixels), 256);
    EXPECT_EQ(pixels[(8 * 3 + 3) * 4], 5); // (3, 3) comes from (1, 1)

    CBitmap32 clear;
    clear.InitEmpty(10, 10, 0);
    uint8_t* data = nullptr;
    clear.GetData(&data);
    // InitEmpty makes pixels opaque even for colour 0, so alpha is cleared by hand. GetData hands
    // out the bitmap's own memory, so these writes change the bitmap.
    for (int i = 0; i < 100; ++i)
        data[i * 4 + 3] = 0;
    // With no opaque pixel the bounds come back inverted, left 9 beyond right 0, so a caller must
    // test for that before taking a width. The caller also frees the result with
    // MemoryManager::Free.
    BitmapBounds* bounds = clear.GetOpaqueBounds();
    EXPECT_EQ(bounds->left, 9);
    EXPECT_EQ(bounds->top, 9);
    EXPECT_EQ(bounds->right, 0);
    EXPECT_EQ(bounds->bottom, 0);
    MemoryManager::Free(bounds);
    // An alpha of 1 is enough to count. The pixels are (2, 3) and (7, 5), and the bounds include
    // both, so right and bottom are the last pixels inside.
    data[(3 * 10 + 2) * 4 + 3] = 1;
    data[(5 * 10 + 7) * 4 + 3] = 1;
    bounds = clear.GetOpaqueBounds();
    EXPECT_EQ(bounds->left, 2);
    EXPECT_EQ(bounds->top, 3);
    EXPECT_EQ(bounds->right, 7);
    EXPECT_EQ(bounds->bottom, 5);
    MemoryManager::Free(bounds);

    // The mask's grey limits alpha over the overlap only.
    CBitmap32 mask;
    mask.InitEmpty(2, 1, 0x0A1E32); // (10, 30, 50): mean 30
    // The mask is 2 x 1 on a 4 x 4 bitmap, so pixels 0 and 1 drop from 255 to 30, while pixel 2
    // and the first pixel of the second row keep 255.
    bitmap.ApplyAlphaMask(&mask);
    const Bytes masked = Pixels(bitmap);
    EXPECT_EQ(masked[3], 30);
    EXPECT_EQ(masked[7], 30);
    EXPECT_EQ(masked[11], 255);
    EXPECT_EQ(masked[4 * 4 + 3], 255);
}

TEST(CBitmap32, ToTBitmapKeepsEveryByte) {
    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // With one pixel to a row, a change in the order of rows would show in the bytes.
    auto source = Loaded(rgba, 1, 3);
    CBitmap32 bitmap;
    bitmap.InitFromBitmap(source.get(), false, false);
    std::unique_ptr<TBitmap> back(bitmap.ToTBitmap());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFormat(), BITMAP_FORMAT_32);
    uint8_t* pixels = back->Lock(0, nullptr, nullptr);
    EXPECT_EQ(Bytes(pixels, pixels + 12), rgba);
    // A bitmap that was never initialised is invalid, and converting it gives null.
    CBitmap32 invalid;
    EXPECT_EQ(invalid.ToTBitmap(), nullptr);
}

} // namespace
