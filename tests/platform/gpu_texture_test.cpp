// Textures through the OpenGL backend: uploads land with row 0 at the top, formats sample as
// Direct3D reads them, mip ranges of views, render-to-texture, multisample resolves and the
// depth-stencil layout of staging copies.
#include "gpu_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Creates textures, draws them over fresh targets and compares the pixels read back with values
// worked out on the CPU. Most tests go through MakeTexture, a shader-resource view and Sample,
// which binds the textured pipeline and returns the target's pixels row by row. Target sizes are
// chosen so that a pixel maps to a known texel. The fixture's point sampler is created after the
// device and released before it, and serves Sample unless a test passes its own.
class GpuTexture : public GpuTest {
  protected:
    void SetUp() override {
        GpuTest::SetUp();
        // The base SetUp may have stopped at a failed ASSERT with no device, and MakePointSampler
        // would then call through a null pointer.
        if (HasFatalFailure()) return;
        sampler = MakePointSampler();
    }
    void TearDown() override {
        sampler.reset();
        GpuTest::TearDown();
    }

    // `initial` points to one entry per mip level, or is null for a texture without initial
    // contents. A failure is recorded and an empty holder returned.
    GpuHeld<CGpuTexture2D> MakeTexture(const GpuTexture2DDesc& desc,
                                       const GpuSubresourceData* initial) {
        GpuHeld<CGpuTexture2D> texture;
        EXPECT_EQ(device->CreateTexture2D(desc, initial, &texture), GPU_OK)
            << "format " << desc.format;
        return texture;
    }

    // Draws the view over a whole new target of this size and reads it; u runs from 0 to
    // `uEnd` across the target. Point sampling unless another sampler is given.
    std::vector<Rgba> Sample(CGpuShaderResourceView* view, uint32_t width, uint32_t height,
                             CGpuSamplerState* with = nullptr, float uEnd = 1) {
        Target target = MakeTarget(width, height);
        UseTexturedPipeline();
        // The new target is bound before the view, so a texture that was just drawn into is no
        // longer the output when it is sampled.
        BindTarget(target.view.get(), width, height);
        context->PSSetShaderResources(2, 1, &view);
        CGpuSamplerState* state = with ? with : sampler.get();
        context->PSSetSamplers(3, 1, &state);
        // v is 0 at clip y = 1, so texture row 0 belongs at the top of the target.
        DrawTextured({{-1, 1, 0, 0}, {1, 1, uEnd, 0}, {-1, -1, 0, 1}, {1, -1, uEnd, 1}});
        return ReadRgba(target.texture.get());
    }

    GpuHeld<CGpuSamplerState> sampler;
};

// Fields not set here keep the defaults of GpuTexture2DDesc; tests that need more levels or
// another usage change the returned copy.
GpuTexture2DDesc Desc(uint32_t width, uint32_t height, GpuFormat format,
                      uint32_t bind = GPU_BIND_SHADER_RESOURCE) {
    GpuTexture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.bindFlags = bind;
    return desc;
}

// Gives each coordinate its own colour, so a swapped or shifted texel shows: Texel(2, 1) is (120,
// 60, 121, 255). x and y must stay at 4 or below, since 5 * 60 no longer fits a byte.
Rgba Texel(uint32_t x, uint32_t y) {
    return {uint8_t(x * 60), uint8_t(y * 60), uint8_t(100 + x * 10 + y), 255};
}

TEST_F(GpuTexture, PointSampledQuadShowsTheUploadedTexelsTopRowFirst) {
    // Rows 24 bytes apart: the upload honours the row pitch.
    std::vector<uint8_t> rows(24 * 4, 0xEE);
    // Each row holds 16 bytes of texels and 8 bytes of 0xEE filler. An upload that took the rows
    // as tightly packed would show the filler as pixels.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const Rgba texel = Texel(x, y);
            std::memcpy(&rows[y * 24 + x * 4], &texel, 4);
        }
    const GpuSubresourceData initial{rows.data(), 24};
    GpuHeld<CGpuTexture2D> texture = MakeTexture(Desc(4, 4, GPU_FORMAT_R8G8B8A8_UNORM), &initial);
    GpuHeld<CGpuShaderResourceView> view;
    ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, &view), GPU_OK);

    // A later update of the box (1, 2)-(3, 3).
    const Rgba patch[2] = {{1, 2, 3, 255}, {4, 5, 6, 255}};
    const GpuBox box{1, 2, 0, 3, 3, 1};
    // The box is two texels wide and one high, so its source row is 8 bytes. The view already
    // exists and has to show the change.
    context->UpdateSubresource(texture.get(), 0, &box, patch, 8, 8);

    const std::vector<Rgba> pixels = Sample(view.get(), 16, 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t tx = x / 4;
            const uint32_t ty = y / 4;
            // Each texel fills 4 x 4 pixels. Pixel (9, 8) falls in texel (2, 2), inside the
            // updated box, and so expects patch[1].
            const Rgba want = ty == 2 && tx >= 1 && tx < 3 ? patch[tx - 1] : Texel(tx, ty);
            ASSERT_EQ(pixels[y * 16 + x], want) << "at " << x << ", " << y;
        }
}

// Each case uploads a single texel, so every pixel of the target shows the converted value.
// Channels a format lacks are expected as 0, and a missing alpha as 255.
TEST_F(GpuTexture, FormatsSampleAsDirect3DReadsThem) {
    struct Case {
        GpuFormat format;
        std::vector<uint8_t> texel;
        Rgba want;
    };
    auto floats = [](std::initializer_list<float> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), std::data(values), bytes.size());
        return bytes;
    };
    // Packs any 16-bit values, not only half floats: the UNORM cases pass integers through it as
    // well.
    auto halves = [](std::initializer_list<uint16_t> values) {
        std::vector<uint8_t> bytes(values.size() * 2);
        std::memcpy(bytes.data(), std::data(values), bytes.size());
        return bytes;
    };
    // The wanted bytes are the channel's value times 255. In 0x8421 blue is 1 of 15, so 17, and
    // red is 4 of 15, so 68; 13107 of 65535 is 0.2, so 51; the half float 0x3800 is 0.5, so 127.5,
    // wanted as 128.
    const Case cases[] = {
        {GPU_FORMAT_R8G8B8A8_UNORM, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {GPU_FORMAT_B8G8R8A8_UNORM, {10, 20, 30, 40}, {30, 20, 10, 40}},
        // Blue in the low four bits, then green, red and alpha.
        {GPU_FORMAT_B4G4R4A4_UNORM, halves({0x8421}), {68, 34, 17, 136}},
        {GPU_FORMAT_R8_UNORM, {51}, {51, 0, 0, 255}},
        {GPU_FORMAT_R8G8_UNORM, {51, 102}, {51, 102, 0, 255}},
        {GPU_FORMAT_R16G16B16A16_UNORM, halves({65535, 0, 13107, 65535}), {255, 0, 51, 255}},
        {GPU_FORMAT_R32_FLOAT, floats({0.2f}), {51, 0, 0, 255}},
        {GPU_FORMAT_R16_FLOAT, halves({0x3800}), {128, 0, 0, 255}},
        {GPU_FORMAT_R16G16_FLOAT, halves({0x3800, 0x3C00}), {128, 255, 0, 255}},
        {GPU_FORMAT_R16G16B16A16_FLOAT,
         halves({0x3C00, 0x3800, 0x3400, 0x3C00}),
         {255, 128, 64, 255}},
        {GPU_FORMAT_R32G32B32A32_FLOAT, floats({0.2f, 0.4f, 0.6f, 0.8f}), {51, 102, 153, 204}},
    };
    for (const Case& test : cases) {
        const GpuSubresourceData initial{test.texel.data(), uint32_t(test.texel.size())};
        GpuHeld<CGpuTexture2D> texture = MakeTexture(Desc(1, 1, test.format), &initial);
        GpuHeld<CGpuShaderResourceView> view;
        ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, &view), GPU_OK);
        const Rgba got = Sample(view.get(), 2, 2)[0];
        // A tolerance of 1 allows for either rounding of values such as 127.5.
        EXPECT_TRUE(Near(got, test.want, 1))
            << "format " << test.format << ": " << got << " not " << test.want;
    }
}

// Support for these formats depends on the driver, so the test asks first and then holds
// CreateTexture2D to the answer: a format reported with no quality levels must be refused, and any
// other must sample correctly.
TEST_F(GpuTexture, BlockCompressedFormatsSampleOrAreRefusedTogether) {
    // One 4 x 4 block of solid red: BC1 colour end points 0xF800 and 0, all indices 0; BC3
    // adds an alpha block of end points 255 and 0.
    const std::vector<uint8_t> bc1 = {0x00, 0xF8, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bc3 = {255, 0, 0, 0, 0, 0, 0, 0};
    // A BC3 block is 16 bytes, the alpha half first and then a colour half laid out like BC1.
    bc3.insert(bc3.end(), bc1.begin(), bc1.end());
    const std::pair<GpuFormat, const std::vector<uint8_t>*> cases[] = {
        {GPU_FORMAT_BC1_UNORM, &bc1}, {GPU_FORMAT_BC3_UNORM, &bc3}};
    for (const auto& [format, block] : cases) {
        uint32_t levels = 0;
        ASSERT_EQ(device->CheckMultisampleQualityLevels(format, 1, &levels), GPU_OK);
        // For block formats the pitch spans a row of blocks, not of texels: 8 bytes for BC1 and 16
        // for BC3 here.
        const GpuSubresourceData initial{block->data(), uint32_t(block->size())};
        GpuHeld<CGpuTexture2D> texture;
        const GpuResult made = device->CreateTexture2D(Desc(4, 4, format), &initial, &texture);
        if (levels == 0) {
            EXPECT_EQ(made, GPU_E_INVALIDARG) << "format " << format;
            continue;
        }
        ASSERT_EQ(made, GPU_OK) << "format " << format;
        GpuHeld<CGpuShaderResourceView> view;
        ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, &view), GPU_OK);
        // The block is one solid colour, so a single pixel, (1, 1), stands for all of them.
        EXPECT_EQ(Sample(view.get(), 4, 4)[5], (Rgba{255, 0, 0, 255})) << "format " << format;
    }
}

TEST_F(GpuTexture, SamplersAddressAndFilterAsDescribed) {
    const uint8_t reds[4] = {0, 40, 80, 120};
    Rgba texels[4];
    for (int i = 0; i < 4; ++i)
        texels[i] = {reds[i], 7, 7, 255};
    const GpuSubresourceData initial{texels, 16};
    GpuHeld<CGpuTexture2D> texture = MakeTexture(Desc(4, 1, GPU_FORMAT_R8G8B8A8_UNORM), &initial);
    GpuHeld<CGpuShaderResourceView> view;
    ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, &view), GPU_OK);

    // Eight pixels over u from 0 to 2: pixel i samples texel i, then the addressing decides.
    struct Case {
        GpuAddress address;
        int texel[8];
    };
    // Pixel 5 has its centre at u = 5.5 / 4 = 1.375, one texel and a half past the right edge.
    // Wrap brings it to texel 1, clamp holds it at 3 and mirror reflects it to 2.
    const Case cases[] = {{GPU_ADDRESS_WRAP, {0, 1, 2, 3, 0, 1, 2, 3}},
                          {GPU_ADDRESS_CLAMP, {0, 1, 2, 3, 3, 3, 3, 3}},
                          {GPU_ADDRESS_MIRROR, {0, 1, 2, 3, 3, 2, 1, 0}}};
    for (const Case& test : cases) {
        GpuSamplerDesc desc;
        desc.filter = 0;
        // Only u needs a mode, as v stays between 0 and 1.
        desc.addressU = test.address;
        GpuHeld<CGpuSamplerState> state;
        ASSERT_EQ(device->CreateSamplerState(desc, &state), GPU_OK);
        const std::vector<Rgba> pixels = Sample(view.get(), 8, 1, state.get(), 2);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(pixels[i].r, reds[test.texel[i]])
                << "address " << int(test.address) << " pixel " << i;
    }

    // Linear filtering between the centres of neighbouring texels, clamped at the ends.
    GpuSamplerDesc linear;
    linear.filter = GPU_FILTER_MIN_LINEAR | GPU_FILTER_MAG_LINEAR;
    GpuHeld<CGpuSamplerState> state;
    ASSERT_EQ(device->CreateSamplerState(linear, &state), GPU_OK);
    const std::vector<Rgba> pixels = Sample(view.get(), 8, 1, state.get());
    for (int i = 0; i < 8; ++i) {
        // Finds the pixel's centre in texels, counted from the centre of texel 0. Pixel 3 gives
        // 3.5 / 8 * 4 - 0.5 = 1.25, so a quarter of the way from 40 to 80, which is 50. Pixel 0
        // gives -0.25 and is held at 0.
        const float x = std::clamp((i + 0.5f) / 8 * 4 - 0.5f, 0.0f, 3.0f);
        // The limit of 2 keeps left + 1 inside the array. Pixel 7 is held at x = 3, which becomes
        // left 2 and part 1, and so texel 3 in full.
        const int left = std::min(int(x), 2);
        const float part = x - left;
        const float want = reds[left] * (1 - part) + reds[left + 1] * part;
        // Hardware blends with weights of limited precision, hence the margin of 2.
        EXPECT_NEAR(pixels[i].r, want, 2.0) << "pixel " << i;
    }

    // Anisotropic samplers take 1 to 16.
    GpuSamplerDesc anisotropic;
    anisotropic.filter = GPU_FILTER_ANISOTROPIC;
    anisotropic.maxAnisotropy = 16;
    GpuHeld<CGpuSamplerState> made;
    EXPECT_EQ(device->CreateSamplerState(anisotropic, &made), GPU_OK);
    // Nothing but the limit changes from the accepted description, so the refusal can only come
    // from 17.
    anisotropic.maxAnisotropy = 17;
    GpuHeld<CGpuSamplerState> refused;
    EXPECT_EQ(device->CreateSamplerState(anisotropic, &refused), GPU_E_INVALIDARG);
}

TEST_F(GpuTexture, ViewOfALaterMipLevelSamplesThatLevel) {
    std::vector<Rgba> level0(16, Rgba{9, 9, 9, 255});
    const Rgba level1[4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {90, 90, 0, 255}};
    const Rgba level2{1, 1, 1, 255};
    // One entry per level, each with its own pitch: 16, 8 and 4 bytes for widths of 4, 2 and 1.
    const GpuSubresourceData initial[3] = {{level0.data(), 16}, {level1, 8}, {&level2, 4}};
    GpuTexture2DDesc desc = Desc(4, 4, GPU_FORMAT_R8G8B8A8_UNORM);
    desc.mipLevels = 3;
    GpuHeld<CGpuTexture2D> texture = MakeTexture(desc, initial);
    GpuViewDesc range;
    // The view covers level 1 alone. Levels 0 and 2 hold colours not found in level 1, so sampling
    // either would fail the comparison.
    range.mostDetailedMip = 1;
    range.mipLevels = 1;
    GpuHeld<CGpuShaderResourceView> view;
    ASSERT_EQ(device->CreateShaderResourceView(texture.get(), &range, &view), GPU_OK);
    // The target has the size of level 1, so pixel i shows texel i.
    const std::vector<Rgba> pixels = Sample(view.get(), 2, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixels[i], level1[i]) << "pixel " << i;
}

TEST_F(GpuTexture, RenderedTextureSamplesWithItsTopRowFirst) {
    // The extra bind flag lets the same texture be drawn into first and sampled later.
    Target drawn = MakeTarget(8, 8, GPU_FORMAT_R8G8B8A8_UNORM, 1, GPU_BIND_SHADER_RESOURCE);
    const float grey[4] = {0.2f, 0.2f, 0.2f, 1};
    context->ClearRenderTargetView(drawn.view.get(), grey);
    UseColourPipeline();
    BindTarget(drawn.view.get(), 8, 8);
    // From y = 1 down to 0.5 is a quarter of the clip height of 2, so the quad fills the top two
    // of eight rows. A flipped result would show orange in the last two.
    DrawColour(Quad(-1, 1, 1, 0.5f, {255, 128, 0, 255}));
    GpuHeld<CGpuShaderResourceView> view;
    ASSERT_EQ(device->CreateShaderResourceView(drawn.texture.get(), nullptr, &view), GPU_OK);

    const std::vector<Rgba> pixels = Sample(view.get(), 8, 8);
    const Rgba orange{255, 128, 0, 255};
    const Rgba clear{51, 51, 51, 255};
    // Rows are uniform across their width, so one column is enough.
    for (uint32_t y = 0; y < 8; ++y)
        EXPECT_EQ(pixels[y * 8 + 3], y < 2 ? orange : clear) << "row " << y;
}

TEST_F(GpuTexture, MultisampledDrawingResolvesToPartialEdgePixels) {
    uint32_t levels = 0;
    ASSERT_EQ(device->CheckMultisampleQualityLevels(GPU_FORMAT_R8G8B8A8_UNORM, 4, &levels), GPU_OK);
    // Four samples are not offered by every driver, and without them there is nothing to check.
    if (levels == 0) GTEST_SKIP() << "no 4x multisampling on this driver";
    constexpr uint32_t kSize = 16;
    Target many = MakeTarget(kSize, kSize, GPU_FORMAT_R8G8B8A8_UNORM, 4);
    const float black[4] = {0, 0, 0, 1};
    context->ClearRenderTargetView(many.view.get(), black);
    UseColourPipeline();
    BindTarget(many.view.get(), kSize, kSize);
    // The long edge runs through the centres of the pixels with x + y = 15.
    const Rgba red{255, 0, 0, 255};
    DrawColour({{-1, 1, 0, red}, {1, 1, 0, red}, {-1, -1, 0, red}});
    Target single = MakeTarget(kSize, kSize);
    // Averages the samples of each pixel into a single-sampled texture, which ReadRgba can then
    // copy to staging.
    context->ResolveSubresource(single.texture.get(), 0, many.texture.get(), 0,
                                GPU_FORMAT_R8G8B8A8_UNORM);

    const std::vector<Rgba> pixels = ReadRgba(single.texture.get());
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint8_t value = pixels[y * kSize + x].r;
            // The triangle covers the upper left half. Pixels with x + y below 14 lie wholly
            // inside and those above 16 wholly outside, while on 15 the edge splits the pixel and
            // the average must be a partial red. On 14 and 16 the edge touches just a corner, so
            // those pixels are left unchecked.
            if (x + y < 14) {
                ASSERT_EQ(value, 255) << "at " << x << ", " << y;
            } else if (x + y > 16) {
                ASSERT_EQ(value, 0) << "at " << x << ", " << y;
            } else if (x + y == 15) {
                ASSERT_TRUE(value > 0 && value < 255)
                    << "at " << x << ", " << y << ": " << int(value);
            }
        }
}

// The texture is typeless so that two views can read the same words differently: one as depth and
// stencil for the clear, the other as a colour channel for sampling.
TEST_F(GpuTexture, DepthStencilWordsKeepTheStencilInTheTopByte) {
    GpuTexture2DDesc depthDesc =
        Desc(4, 2, GPU_FORMAT_R24G8_TYPELESS, GPU_BIND_DEPTH_STENCIL | GPU_BIND_SHADER_RESOURCE);
    GpuHeld<CGpuTexture2D> depth = MakeTexture(depthDesc, nullptr);
    GpuViewDesc depthView;
    depthView.format = GPU_FORMAT_D24_UNORM_S8_UINT;
    GpuHeld<CGpuDepthStencilView> dsv;
    ASSERT_EQ(device->CreateDepthStencilView(depth.get(), &depthView, &dsv), GPU_OK);

    // A clear, read back.
    context->ClearDepthStencilView(dsv.get(), GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL, 0.5f, 7);
    std::vector<uint8_t> bytes = ReadBytes(depth.get());
    uint32_t word = 0;
    std::memcpy(&word, bytes.data(), 4);
    EXPECT_EQ(word >> 24, 7u);
    // Half of 0xFFFFFF is 8388607.5, which no integer meets exactly, so either neighbour passes.
    EXPECT_NEAR(double(word & 0xFFFFFF), 0.5 * 0xFFFFFF, 1.0);

    // Words written through a staging texture come back unchanged.
    GpuTexture2DDesc stagingDesc = Desc(4, 2, GPU_FORMAT_R24G8_TYPELESS, 0);
    stagingDesc.usage = GPU_USAGE_STAGING;
    stagingDesc.cpuAccessFlags = GPU_CPU_ACCESS_READ | GPU_CPU_ACCESS_WRITE;
    GpuHeld<CGpuTexture2D> staging = MakeTexture(stagingDesc, nullptr);
    // Each word has the stencil in its top byte and depth in the lower 24 bits: 0x02FFFFFF is
    // stencil 2 at depth 1. The two parts vary independently, so losing or swapping either shows.
    const uint32_t words[8] = {0x01000000, 0x02FFFFFF, 0xFF400000, 0x00000001,
                               0x80123456, 0x7F654321, 0x00800000, 0xFFFFFFFF};
    GpuMappedSubresource mapped;
    ASSERT_EQ(context->Map(staging.get(), 0, GPU_MAP_READ_WRITE, &mapped), GPU_OK);
    // The rows are placed by the mapped pitch, which may be more than their 16 bytes.
    for (uint32_t row = 0; row < 2; ++row)
        std::memcpy(static_cast<uint8_t*>(mapped.data) + row * mapped.rowPitch, &words[row * 4],
                    16);
    // The staging texture has to be unmapped before the copy can read it.
    context->Unmap(staging.get(), 0);
    context->CopyResource(depth.get(), staging.get());
    bytes = ReadBytes(depth.get());
    // Stops here if the read failed, so that memcmp does not run past a shorter buffer.
    ASSERT_EQ(bytes.size(), sizeof words);
    EXPECT_EQ(std::memcmp(bytes.data(), words, sizeof words), 0);

    // The depth view samples the depth as red.
    GpuViewDesc sampled;
    sampled.format = GPU_FORMAT_R24_UNORM_X8_TYPELESS;
    GpuHeld<CGpuShaderResourceView> srv;
    ASSERT_EQ(device->CreateShaderResourceView(depth.get(), &sampled, &srv), GPU_OK);
    const std::vector<Rgba> pixels = Sample(srv.get(), 4, 2);
    for (int i = 0; i < 8; ++i) {
        // The mask drops the stencil, which must not affect the sampled red: 0xFF400000 has depth
        // 0x400000 / 0xFFFFFF, about 0.25, and gives a red near 64.
        const double depthValue = (words[i] & 0xFFFFFF) / double(0xFFFFFF);
        EXPECT_NEAR(pixels[i].r, depthValue * 255, 1.0) << "texel " << i;
    }
}

} // namespace
