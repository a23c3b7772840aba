// Render targets stored smaller than their size (GpuTest_SetTargetScale): draws, viewports,
// scissors, uploads, copies and read-backs keep every pixel where the full-size target has it,
// at the grain of the stored texels.
#include "gpu_test_support.h"
#include "platform/gpu/gpu_testing.h"

#include <functional>

namespace {

// Draws into, uploads to and copies between render targets while the target scale is 4, then
// compares every pixel read back with the colour a lambda names for its coordinates. The fixture
// sets the scale after the base class has created the device, and each test clears its targets
// first so that untouched pixels have a known colour. All edges used are multiples of kScale, so
// they fall between stored texels and the comparison can be exact.
constexpr uint32_t kScale = 4;
constexpr Rgba kClear{10, 20, 30, 255};
constexpr Rgba kRed{250, 0, 0, 255};
constexpr Rgba kGreen{0, 250, 0, 255};
constexpr Rgba kBlue{0, 0, 250, 255};

class GpuTargetScale : public GpuTest {
  protected:
    void SetUp() override {
        GpuTest::SetUp();
        GpuTest_SetTargetScale(kScale);
    }
    void TearDown() override {
        // The scale is set through a free function that takes no device, so it is put back to 1
        // for the fixtures that run afterwards.
        GpuTest_SetTargetScale(1);
        GpuTest::TearDown();
    }

    void Clear(const Target& target) {
        // Dividing by 255 gives floats that an 8-bit UNORM target rounds back to kClear exactly.
        const float clear[4] = {kClear.r / 255.f, kClear.g / 255.f, kClear.b / 255.f, 1};
        context->ClearRenderTargetView(target.view.get(), clear);
    }

    // Every pixel of the texture, whose size is given, is the colour `expected` names.
    void Expect(CGpuTexture2D* texture, uint32_t width, uint32_t height,
                const std::function<Rgba(uint32_t x, uint32_t y)>& expected) {
        const std::vector<Rgba> pixels = ReadRgba(texture);
        // Has to hold before the loops index `pixels`; the empty vector of a failed read stops
        // here too.
        ASSERT_EQ(pixels.size(), size_t{width} * height) << "read back at another size";
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                ASSERT_EQ(pixels[y * width + x], expected(x, y)) << "at " << x << ", " << y;
    }
};

// Right and bottom are excluded, as in GpuBox and GpuRect: x = 8 is outside 4..8 but inside 8..12,
// so neighbouring blocks share no pixel.
bool In(uint32_t x, uint32_t y, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

TEST_F(GpuTargetScale, DrawsFillTheirViewportAndScissorAtTheTargetsSize) {
    // 40 x 24 is stored as 10 x 6.
    constexpr uint32_t kWidth = 40;
    constexpr uint32_t kHeight = 24;
    Target target = MakeTarget(kWidth, kHeight);
    UseColourPipeline();
    BindTarget(target.view.get(), kWidth, kHeight);
    Clear(target);
    // Corner and size, so the red quad covers x 8..24 and y 4..16.
    const GpuViewport part{8, 4, 16, 12, 0, 1};
    context->RSSetViewports(1, &part);
    DrawColour(FullQuad(kRed));

    const GpuViewport whole{0, 0, float(kWidth), float(kHeight), 0, 1};
    context->RSSetViewports(1, &whole);
    GpuRasterizerDesc desc;
    // This state replaces the one UseColourPipeline set, so culling has to be turned off here
    // again.
    desc.cullMode = GPU_CULL_NONE;
    desc.scissor = true;
    GpuHeld<CGpuRasterizerState> scissored;
    ASSERT_EQ(device->CreateRasterizerState(desc, &scissored), GPU_OK);
    context->RSSetState(scissored.get());
    // Four edges, unlike the viewport: x 20..32 and y 8..20.
    const GpuRect scissor{20, 8, 32, 20};
    context->RSSetScissorRects(1, &scissor);
    DrawColour(FullQuad(kGreen));

    // Green is asked first because it was drawn last and hides red where the two overlap, at x
    // 20..24 and y 8..16.
    Expect(target.texture.get(), kWidth, kHeight, [](uint32_t x, uint32_t y) {
        return In(x, y, 20, 8, 32, 20) ? kGreen : In(x, y, 8, 4, 24, 16) ? kRed : kClear;
    });
}

TEST_F(GpuTargetScale, UploadsAndCopiesLandWhereTheFullSizeTargetHasThem) {
    constexpr uint32_t kSide = 16;
    Target first = MakeTarget(kSide, kSide);
    Target second = MakeTarget(kSide, kSide);
    Clear(first);
    Clear(second);
    // Red and green 4 x 4 blocks side by side from (4, 4).
    std::vector<Rgba> blocks(8 * 4);
    for (uint32_t i = 0; i < blocks.size(); ++i)
        blocks[i] = i % 8 < 4 ? kRed : kGreen;
    const GpuBox upload{4, 4, 0, 12, 8, 1};
    context->UpdateSubresource(first.texture.get(), 0, &upload, blocks.data(), 8 * 4, 0);
    Expect(first.texture.get(), kSide, kSide, [](uint32_t x, uint32_t y) {
        return In(x, y, 4, 4, 8, 8) ? kRed : In(x, y, 8, 4, 12, 8) ? kGreen : kClear;
    });

    // Into a texture kept at full size, then back into the second target elsewhere.
    GpuTexture2DDesc plainDesc;
    plainDesc.width = kSide;
    plainDesc.height = kSide;
    plainDesc.format = GPU_FORMAT_R8G8B8A8_UNORM;
    plainDesc.bindFlags = GPU_BIND_SHADER_RESOURCE;
    std::vector<Rgba> blue(kSide * kSide, kBlue);
    const GpuSubresourceData initial{blue.data(), kSide * 4, 0};
    GpuHeld<CGpuTexture2D> plain;
    ASSERT_EQ(device->CreateTexture2D(plainDesc, &initial, &plain), GPU_OK);
    // The upload box now selects the source, and its corner lands at (0, 8): red at x 0..4, green
    // at x 4..8. Blue around them shows that nothing else was written.
    context->CopySubresourceRegion(plain.get(), 0, 0, 8, 0, first.texture.get(), 0, &upload);
    Expect(plain.get(), kSide, kSide, [](uint32_t x, uint32_t y) {
        return In(x, y, 0, 8, 4, 12) ? kRed : In(x, y, 4, 8, 8, 12) ? kGreen : kBlue;
    });
    const GpuBox back{0, 8, 0, 8, 12, 1};
    context->CopySubresourceRegion(second.texture.get(), 0, 8, 12, 0, plain.get(), 0, &back);
    Expect(second.texture.get(), kSide, kSide, [](uint32_t x, uint32_t y) {
        return In(x, y, 8, 12, 12, 16) ? kRed : In(x, y, 12, 12, 16, 16) ? kGreen : kClear;
    });
}

} // namespace
