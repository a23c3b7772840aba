// Pixel and depth read-back on real OpenGL: clipped rectangles, partial writes, depth values
// that keep the stencil byte, region copies by drawing, and the surface-format query.
#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/images/surface_region.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "tests/gfx/gl_fixture.h"

#include <cstring>

namespace {

using Words = std::vector<uint32_t>;

// The helpers pair up: MakeTexture fills a texture with numbered texels, so any texel read back
// names its own position, and ReadWords and DepthWords return copies in vectors, so the tests have
// nothing to free from them.
class TextureReadback : public GlDeviceTest {
  protected:
    // A 4 x 4 RGBA texture whose texel i is 0xFF000000 + i + 1.
    GPUTexture* MakeTexture() {
        Words texels(16);
        for (uint32_t i = 0; i < 16; ++i)
            texels[i] = 0xFF000000u + i + 1;
        // 64 is the byte size of the whole image, 16 texels of 4 bytes, not the length of a row.
        const int32_t id =
            GR_Texture_CreateFromData(4, 4, texels.data(), 64, SURFACE_FORMAT_RGBA8UNORM);
        // The texture table keeps the entry, so callers get a borrowed pointer and do not free it.
        return GR_Texture_GetEntry(id)->gpu;
    }
    Words ReadWords(GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
        // The block belongs to the caller and goes back through MemoryManager::Free. Null means
        // the rectangle misses the texture, which becomes an empty vector here.
        uint8_t* block = GR_Texture_ReadPixelsEx(texture, x, y, width, height);
        if (!block) return {};
        Words words(size_t(width) * size_t(height));
        std::memcpy(words.data(), block, words.size() * 4);
        MemoryManager::Free(block);
        return words;
    }
    // The raw depth-stencil words of a depth texture, stencil in the top byte.
    Words DepthWords(GPUTexture* depth) {
        GpuTexture2DDesc desc;
        desc.width = uint32_t(depth->width);
        desc.height = uint32_t(depth->height);
        desc.format = GPU_FORMAT_R24G8_TYPELESS;
        // The depth words are copied into a staging texture made for CPU reads, and that copy is
        // mapped instead of the depth texture itself. The typeless format keeps depth and stencil
        // together as one raw 32-bit word.
        desc.usage = GPU_USAGE_STAGING;
        desc.cpuAccessFlags = GPU_CPU_ACCESS_READ;
        CGpuTexture2D* staging = nullptr;
        Words words;
        // On failure the empty vector makes the caller's comparison fail, with no staging texture
        // to release.
        if (Gpu_Failed(g_DisplayDevice.device->CreateTexture2D(desc, nullptr, &staging)))
            return words;
        g_DisplayDevice.context->CopyResource(staging, depth->resources->texture);
        GpuMappedSubresource mapped;
        if (!Gpu_Failed(g_DisplayDevice.context->Map(staging, 0, GPU_MAP_READ, &mapped))) {
            for (uint32_t row = 0; row < desc.height; ++row)
                for (uint32_t x = 0; x < desc.width; ++x) {
                    uint32_t word;
                    // Each row starts at a multiple of rowPitch, which may be larger than width *
                    // 4, so the rows cannot be copied as one block.
                    std::memcpy(&word,
                                static_cast<uint8_t*>(mapped.data) + row * mapped.rowPitch + x * 4,
                                4);
                    words.push_back(word);
                }
            g_DisplayDevice.context->Unmap(staging, 0);
        }
        staging->Release();
        return words;
    }
};

TEST_F(TextureReadback, ReadsClipToTheTexture) {
    GPUTexture* texture = MakeTexture();
    EXPECT_EQ(ReadWords(texture, 0, 0, 4, 4).size(), 16u);
    // Texel (1, 2) has index 2 * 4 + 1 = 9 and so the value 9 + 1 = 0x0A; its right neighbour
    // holds 0x0B.
    EXPECT_EQ(ReadWords(texture, 1, 2, 2, 1), (Words{0xFF00000A, 0xFF00000B}));
    // At (-2, -2) the top-left 2 x 2 texels land in the bottom-right quarter.
    const Words corner = ReadWords(texture, -2, -2, 4, 4);
    // The block keeps the requested 4 x 4 size and is zero outside the texture. Texel (0, 0) lands
    // at (2, 2), index 10, and texel (0, 1), value 5, at index 14.
    EXPECT_EQ(corner, (Words{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF000001, 0xFF000002, 0, 0, 0xFF000005,
                             0xFF000006}));
    // Both rectangles only touch an edge: one starts at column 4, just past the last, and the
    // other ends at -3 + 3 = 0. Without a shared texel the result is null, and nothing is printed.
    EXPECT_EQ(GR_Texture_ReadPixelsEx(texture, 4, 0, 2, 2), nullptr);
    EXPECT_EQ(GR_Texture_ReadPixelsEx(texture, -3, 0, 3, 2), nullptr);
    EXPECT_EQ(console, "");
}

TEST_F(TextureReadback, WritesKeepToTheVisiblePart) {
    GPUTexture* texture = MakeTexture();
    const Words whole = {0xAA000001, 0xAA000002, 0xAA000003, 0xAA000004};
    // The 2 x 2 block covers texels 5, 6, 9 and 10, so its first and last words are looked for at
    // 5 and 10.
    GR_Texture_WritePixels(whole.data(), texture, 1, 1, 2, 2);
    Words read = ReadWords(texture, 0, 0, 4, 4);
    EXPECT_EQ(read[5], 0xAA000001u);
    EXPECT_EQ(read[10], 0xAA000004u);
    // 3 x 3 at (-1, 2): rows 1 and 2 of the data, from its second column, reach rows 2 and 3.
    Words partial(9);
    for (uint32_t i = 0; i < 9; ++i)
        partial[i] = 0xBB000000u + i;
    // Column 0 of the data falls left of the texture and its last row below it. Data words 1 and 2
    // go to texels 8 and 9, words 4 and 5 to texels 12 and 13.
    GR_Texture_WritePixels(partial.data(), texture, -1, 2, 3, 3);
    read = ReadWords(texture, 0, 0, 4, 4);
    // Texel 10 still holds the last word of the first write and texel 14 its initial 0x0F, so the
    // clipped write did not run on to the right. The first write must therefore come before this
    // one.
    EXPECT_EQ((Words{read[8], read[9], read[10], read[12], read[13], read[14]}),
              (Words{0xBB000001, 0xBB000002, 0xAA000004, 0xBB000004, 0xBB000005, 0xFF00000F}));
    EXPECT_EQ(read[0], 0xFF000001u);
}

TEST_F(TextureReadback, DepthWritesKeepTheStencilByte) {
    const int32_t id = GR_Texture_CreateEmpty(2, 2, false, SURFACE_FORMAT_DEPTH);
    GPUTexture* depth = GR_Texture_GetEntry(id)->gpu;
    // The device resources have to exist before their depth view can be cleared.
    GR_Texture_EnsureD3D(depth);
    ASSERT_NE(depth->resources, nullptr);
    // The clear gives every texel the stencil 0x5A, so a write that touched the top byte would
    // show in the words below.
    g_DisplayDevice.context->ClearDepthStencilView(depth->resources->depthView,
                                                   GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL, 0.5f, 0x5A);
    // The first two values lie outside 0 to 1 and are expected to clamp to 1 and 0.
    const float values[4] = {1.5f, -1.0f, 0.25f, 1.0f};
    ASSERT_TRUE(GR_Texture_WriteDepth(values, depth));
    const Words words = DepthWords(depth);
    // Depth fills the low 24 bits, rounded down: 0.25 * 0xFFFFFF = 4194303.75 becomes 0x3FFFFF.
    EXPECT_EQ(words, (Words{0x5AFFFFFF, 0x5A000000, 0x5A3FFFFF, 0x5AFFFFFF}));
    float* read = GR_Texture_ReadDepth(depth);
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read[0], 1.0f);
    EXPECT_FLOAT_EQ(read[1], 0.0f);
    // The rounding down leaves the stored depth slightly under 0.25, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(read[2], 0.25f, 1e-6);
    MemoryManager::Free(read);

    // Below feature level 10.1 nothing is written.
    const GpuFeatureLevel level = g_DisplayDevice.featureLevel;
    // Only the recorded level is lowered; the device stays as it is. The checks up to the restore
    // are EXPECTs, so a failure cannot leave the global at the lower level for later tests.
    g_DisplayDevice.featureLevel = GPU_FEATURE_LEVEL_10_0;
    EXPECT_FALSE(GR_Texture_WriteDepth(values, depth));
    g_DisplayDevice.featureLevel = level;
    EXPECT_EQ(console, "");
}

TEST_F(TextureReadback, CopyRegionDrawsTheSourceRectangle) {
    GPUTexture* source = MakeTexture();
    // With interpolation off each drawn pixel takes exactly one texel, so the colours can be
    // compared exactly.
    GR_SetTextureInterpolation(false);
    ASSERT_TRUE(GR_D3D_BeginFrame());
    Matrix before;
    GR_GetMatrix(MATRIX_PROJECTION, before);
    GR_Surface_CopyRegion(g_ScreenTexture, 8, 4, source, 1, 2, 2, 2);
    Matrix after;
    GR_GetMatrix(MATRIX_PROJECTION, after);
    // The region is copied by drawing, and the caller's projection must come out of that bit for
    // bit the same.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    const std::vector<Pixel> screen = ReadScreen();
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kWidth + x)]; };
    // Source texel (1, 2) has index 9 and value 10, which sits in the low byte and is therefore
    // red. One row down is index 13, value 14.
    EXPECT_EQ(at(8, 4), (Pixel{10, 0, 0, 255}));
    EXPECT_EQ(at(9, 4), (Pixel{11, 0, 0, 255}));
    EXPECT_EQ(at(8, 5), (Pixel{14, 0, 0, 255}));
    EXPECT_EQ(at(9, 5), (Pixel{15, 0, 0, 255}));
    GR_D3D_EndFrame(true);
}

TEST_F(TextureReadback, RenderTargetReadsTheFramesTarget) {
    ASSERT_TRUE(GR_D3D_BeginFrame());
    GR_D3D_Clear(0xFF302010, 1.0f, 0, 7);
    uint32_t format = 0;
    // The rectangle starts in the last column and is two pixels wide, so the second pixel lies off
    // the target and reads as four zero bytes.
    uint8_t* pixels = GR_ReadRenderTargetPixels(kWidth - 1, 0, 2, 1, &format);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(format, SURFACE_FORMAT_RGBA8UNORM);
    // The clear colour 0xFF302010 has red in its lowest byte, which gives the byte order 10 20 30
    // FF.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8),
              (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0}));
    MemoryManager::Free(pixels);
    GR_D3D_EndFrame(true);
}

TEST_F(TextureReadback, SurfaceFormatsOfTheDevice) {
    EXPECT_TRUE(GR_Surface_IsFormatSupported(SURFACE_FORMAT_RGBA8UNORM));
    EXPECT_TRUE(GR_Surface_IsFormatSupported(14));
    EXPECT_FALSE(GR_Surface_IsFormatSupported(5));  // block-compressed
    EXPECT_FALSE(GR_Surface_IsFormatSupported(8));  // depth
    EXPECT_FALSE(GR_Surface_IsFormatSupported(99)); // no format
}

TEST(SurfaceFormats, WithoutADeviceAFixedListAnswers) {
    for (uint32_t format = 0; format < 17; ++format) {
        // This test uses no fixture, so no device is set up for it. The list comes to 6, 9, 10,
        // 12, 13, 14 and 15; the other numbers below 17 must be refused.
        const bool listed = format == 6 || (format >= 9 && format <= 15 && format != 11);
        EXPECT_EQ(GR_Surface_IsFormatSupported(format), listed) << format;
    }
}

} // namespace
