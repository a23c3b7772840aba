// Device resources of textures: the mip chain a mip mode asks for, made again when the mode
// changes; the box filter of each level; uploads of pixel rectangles; oversized images.
#include "runner/gfx/pages/texture_pages.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "tests/gfx/texture_game.h"

#include <gmock/gmock.h>

namespace {

using TextureSetupTest = TextureGameTest;

// The cast holds because these tests run on the recording device, whose textures are RecTexture
// objects. Null means that EnsureD3D has made no resources yet.
const RecTexture* Made(const GPUTexture* texture) {
    return texture->resources ? static_cast<const RecTexture*>(texture->resources->texture)
                              : nullptr;
}

TEST_F(TextureSetupTest, MipModesPickTheChain) {
    writer.AddTexturePage({0, 3, 16, 16, 0, RawImage(16, 16, std::vector<uint32_t>(256, ~0u))});
    Load(writer);
    GPUTexture* page = GR_Texture_GetEntry(TexturePages_TextureId(0))->gpu;
    // Marked for mipmaps with mip value 3: at most 3 + 1 levels.
    GR_Texture_EnsureD3D(page, true, MIP_MODE_MARKED);
    ASSERT_NE(Made(page), nullptr);
    // A full chain for 16 x 16 would have five levels, 16, 8, 4, 2 and 1; the mip value cuts it to
    // four.
    EXPECT_EQ(Made(page)->desc.mipLevels, 4u);
    EXPECT_TRUE(page->flags & GPU_TEXTURE_RESIDENT);
    const RecTexture* first = Made(page);
    GR_Texture_EnsureD3D(page, true, MIP_MODE_MARKED);
    // The same pointer shows that the second call with an equal mode made no new texture.
    EXPECT_EQ(Made(page), first) << "a fitting chain is kept";
    GR_Texture_EnsureD3D(page, true, MIP_MODE_OFF);
    // The texture is fetched again, since the one behind first is replaced when the chain changes
    // and must not be used any more.
    EXPECT_EQ(Made(page)->desc.mipLevels, 1u);
    EXPECT_TRUE(Made(page)->mips.empty());
}

TEST_F(TextureSetupTest, LevelsAreBoxFilteredDownToOnePixel) {
    // 1000 x 1: each level averages pairs; values 0, 2, 4, ... in red.
    std::vector<uint32_t> line(1000);
    // The red values wrap at 256, from i = 128 on; the texels checked below lie before the wrap.
    for (uint32_t i = 0; i < 1000; ++i)
        line[i] = 0xFF000000u | (i * 2 % 256);
    const int32_t id = GR_Texture_CreateFromData(1000, 1, line.data(), 4000, 6);
    GPUTexture* texture = GR_Texture_GetEntry(id)->gpu;
    GR_Texture_EnsureD3D(texture, true, MIP_MODE_ON);
    const RecTexture* made = Made(texture);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->desc.mipLevels, 10u); // 1000, 500, 250, 125, 62, 31, 15, 7, 3, 1
    // The recorded mips leave out level 0, so ten levels give nine entries, with keys 1 to 9.
    ASSERT_EQ(made->mips.size(), 9u);
    const std::vector<uint8_t>& half = made->mips.at(1);
    ASSERT_EQ(half.size(), 500u * 4);
    EXPECT_EQ(half[0], (0 + 2) / 2);
    // Texel 3 of the half-size level averages source texels 6 and 7, whose reds are 12 and 14, to
    // 13. Four bytes per texel put that red at byte 12.
    EXPECT_EQ(half[4 * 3], (12 + 14) / 2);
    EXPECT_EQ(half[3], 255);
    // Level 9 is a single pixel of 4 bytes.
    EXPECT_EQ(made->mips.at(9).size(), 4u);
}

TEST_F(TextureSetupTest, RectanglesUploadClippedRows) {
    const int32_t id = GR_Texture_CreateEmpty(4, 4, false, SURFACE_FORMAT_RGBA8UNORM);
    GPUTexture* texture = GR_Texture_GetEntry(id)->gpu;
    EXPECT_TRUE(GR_Texture_UploadRect(texture, 0, 0, 2, 2)) << "no resources yet: nothing to do";
    GR_Texture_EnsureD3D(texture);
    ASSERT_NE(Made(texture), nullptr);
    Context().log.clear();
    // Only texel (3, 3) of the 5 x 5 request lies inside the 4 x 4 texture; the rest is clipped
    // and the call still succeeds.
    EXPECT_TRUE(GR_Texture_UploadRect(texture, 3, 3, 5, 5));
    EXPECT_TRUE(GR_Texture_UploadRect(texture, 4, 0, 2, 2)) << "an empty rectangle is no failure";
    // A null texture counts as a failure, unlike an empty rectangle or a texture without
    // resources.
    EXPECT_FALSE(GR_Texture_UploadRect(nullptr, 0, 0, 1, 1));
    const int32_t target = GR_Texture_CreateEmpty(4, 4, true, SURFACE_FORMAT_RGBA8UNORM);
    EXPECT_FALSE(GR_Texture_UploadRect(GR_Texture_GetEntry(target)->gpu, 0, 0, 1, 1))
        << "a render target has no pixel buffer";
}

TEST_F(TextureSetupTest, CopiesRepeatTheirLastColumnAndRow) {
    const int32_t id = GR_Texture_CreateEmpty(4, 4, false, SURFACE_FORMAT_RGBA8UNORM);
    GPUTexture* texture = GR_Texture_GetEntry(id)->gpu;
    std::vector<uint32_t> source(9);
    for (uint32_t i = 0; i < 9; ++i)
        source[i] = i + 1;
    // The source is 3 x 3, nine words or 36 bytes, while the texture is 4 x 4, which leaves one
    // column and one row to fill.
    ASSERT_TRUE(Graphics::CopySurface(texture, 3, 3, source.data(), 36, 6));
    const auto* pixels = reinterpret_cast<const uint32_t*>(texture->pixels);
    // The rows should read 1 2 3 3, 4 5 6 6, 7 8 9 9 and again 7 8 9 9, so the corner texel 15
    // repeats the last source texel.
    EXPECT_EQ(pixels[3], 3u);
    EXPECT_EQ(pixels[4 + 3], 6u);
    EXPECT_EQ(pixels[8 + 3], 9u);
    EXPECT_EQ(pixels[12 + 0], 7u);
    EXPECT_EQ(pixels[12 + 2], 9u);
    EXPECT_EQ(pixels[15], 9u);
}

} // namespace
