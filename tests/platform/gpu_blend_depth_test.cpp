// Output-merger states through the OpenGL backend: blend factors, operations and write
// masks computed here from Direct3D's formulas; depth tests, writes and ranges; stencil
// operations on front and back faces.
#include "gpu_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Draws quads and triangles into an 8 x 8 colour target with a depth-stencil buffer and compares
// the pixels read back with expected values. For blending, Factor, Combine and Blend work out the
// result on the CPU from two fixed colours, and the test clears to one and draws the other. The
// depth and stencil tests carry state from draw to draw, so their steps must keep their order.
// GpuOutputMerger clears its surfaces before each test.
constexpr uint32_t kSize = 8;

// The destination colour every blend case starts from and the colour drawn over it.
constexpr Rgba kDest{51, 102, 153, 204};
// As fractions this is 0.6, 0.2, 0.4 and about 0.502, over a destination of 0.2, 0.4, 0.6 and 0.8.
// The channels of each colour all differ, so a swapped channel or factor changes the result.
constexpr Rgba kSource{153, 51, 102, 128};
constexpr float kBlendFactor[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// Colours are taken as plain 0..1 fractions with no gamma conversion, so 51 becomes 0.2.
float Channel(const Rgba& colour, int i) {
    const uint8_t values[4] = {colour.r, colour.g, colour.b, colour.a};
    return values[i] / 255.0f;
}

// Direct3D's factor for channel i (3 is alpha).
float Factor(GpuBlend blend, int i) {
    // For i = 3 these are the alphas, so a colour factor used in the alpha equation gives alpha.
    const float s = Channel(kSource, i);
    const float d = Channel(kDest, i);
    const float sa = Channel(kSource, 3);
    const float da = Channel(kDest, 3);
    switch (blend) {
    case GPU_BLEND_ZERO:
        return 0;
    case GPU_BLEND_ONE:
        return 1;
    case GPU_BLEND_SRC_COLOR:
        return s;
    case GPU_BLEND_INV_SRC_COLOR:
        return 1 - s;
    case GPU_BLEND_SRC_ALPHA:
        return sa;
    case GPU_BLEND_INV_SRC_ALPHA:
        return 1 - sa;
    case GPU_BLEND_DEST_ALPHA:
        return da;
    case GPU_BLEND_INV_DEST_ALPHA:
        return 1 - da;
    case GPU_BLEND_DEST_COLOR:
        return d;
    case GPU_BLEND_INV_DEST_COLOR:
        return 1 - d;
    case GPU_BLEND_SRC_ALPHA_SAT:
        // With these colours the colour channels get min(0.502, 1 - 0.8) = 0.2, while alpha gets
        // 1.
        return i == 3 ? 1 : std::min(sa, 1 - da);
    case GPU_BLEND_BLEND_FACTOR:
        return kBlendFactor[i];
    case GPU_BLEND_INV_BLEND_FACTOR:
        return 1 - kBlendFactor[i];
    }
    return 0;
}

// The result may leave 0..1: red under REV_SUBTRACT with factors of one is 0.2 - 0.6 = -0.4. Blend
// does the clamping.
float Combine(GpuBlendOp op, float source, float dest) {
    switch (op) {
    case GPU_BLEND_OP_ADD:
        return source + dest;
    case GPU_BLEND_OP_SUBTRACT:
        return source - dest;
    case GPU_BLEND_OP_REV_SUBTRACT:
        return dest - source;
    case GPU_BLEND_OP_MIN:
        return std::min(source, dest);
    case GPU_BLEND_OP_MAX:
        return std::max(source, dest);
    }
    return 0;
}

// Predicts the pixel left by drawing kSource over kDest. For SRC_ALPHA and INV_SRC_ALPHA with ADD,
// red is 153 * 128/255 + 51 * 127/255 = 102.2, stored as 102. With blending off the source value
// passes through unchanged.
Rgba Blend(const GpuRenderTargetBlendDesc& desc) {
    uint8_t out[4];
    for (int i = 0; i < 4; ++i) {
        const bool alpha = i == 3;
        const float s = Channel(kSource, i);
        const float d = Channel(kDest, i);
        float value = s;
        if (desc.blendEnable) {
            const GpuBlendOp op = alpha ? desc.blendOpAlpha : desc.blendOp;
            // Minimum and maximum ignore the factors.
            const bool plain = op == GPU_BLEND_OP_MIN || op == GPU_BLEND_OP_MAX;
            const float fs = plain ? 1 : Factor(alpha ? desc.srcBlendAlpha : desc.srcBlend, i);
            const float fd = plain ? 1 : Factor(alpha ? desc.destBlendAlpha : desc.destBlend, i);
            value = Combine(op, s * fs, d * fd);
        }
        // Bits 0 to 3 stand for red, green, blue and alpha. The mask applies even with blending
        // off: 0x9 takes red and alpha from the source and keeps the destination's green and blue.
        if (!(desc.writeMask & (1 << i))) value = d;
        // Clamping has to come before the cast, since a negative or too large value would wrap in
        // a byte.
        out[i] = uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
    }
    return {out[0], out[1], out[2], out[3]};
}

// Gives each test a colour target and a 24-bit depth, 8-bit stencil buffer of the same size, both
// bound and cleared. Tests change the pipeline only through device and context.
class GpuOutputMerger : public GpuTest {
  protected:
    void SetUp() override {
        GpuTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the code below would go on without a working device.
        if (HasFatalFailure()) return;
        target = MakeTarget(kSize, kSize);
        GpuTexture2DDesc desc;
        desc.width = kSize;
        desc.height = kSize;
        desc.format = GPU_FORMAT_D24_UNORM_S8_UINT;
        desc.bindFlags = GPU_BIND_DEPTH_STENCIL;
        ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &depth), GPU_OK);
        ASSERT_EQ(device->CreateDepthStencilView(depth.get(), nullptr, &depthView), GPU_OK);
        UseColourPipeline();
        BindTarget(target.view.get(), kSize, kSize, depthView.get());
        const float black[4] = {0, 0, 0, 1};
        context->ClearRenderTargetView(target.view.get(), black);
        // Depth starts at 0.5, not at the far end, so a draw can fail the very first depth test.
        // Stencil starts at 0.
        context->ClearDepthStencilView(depthView.get(), GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL, 0.5f,
                                       0);
    }
    void TearDown() override {
        // The view goes before the texture it was made from, and both before the base class tears
        // down.
        depthView.reset();
        depth.reset();
        GpuTest::TearDown();
    }

    // The reference is the value that stencil tests compare with and REPLACE writes. A failed
    // ASSERT leaves only this helper, not the calling test.
    void UseDepthStencil(const GpuDepthStencilDesc& desc, uint32_t reference) {
        GpuHeld<CGpuDepthStencilState> state;
        ASSERT_EQ(device->CreateDepthStencilState(desc, &state), GPU_OK);
        context->OMSetDepthStencilState(state.get(), reference);
    }

    // The depth and stencil of each pixel, in Direct3D's word layout.
    std::vector<uint32_t> ReadDepthWords() {
        // Each pixel is one 32-bit word, depth in the low 24 bits and stencil in the top 8.
        // Callers index it as y * kSize + x.
        const std::vector<uint8_t> bytes = ReadBytes(depth.get());
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        return words;
    }

    Target target;
    GpuHeld<CGpuTexture2D> depth;
    GpuHeld<CGpuDepthStencilView> depthView;
};

TEST_F(GpuOutputMerger, BlendFactorsOperationsAndWriteMasks) {
    struct Case {
        GpuBlend src, dest;
        GpuBlendOp op;
        GpuBlend srcAlpha, destAlpha;
        GpuBlendOp opAlpha;
        // Cases that leave out the last two fields write all four channels with blending on.
        uint8_t mask = 0xF;
        bool enable = true;
    };
    // Together the cases use every factor and operation that Factor and Combine handle. Colour and
    // alpha often differ within a case, to show that the two equations are kept apart. The last
    // two cover partial write masks, with blending off and on.
    const Case cases[] = {
        {GPU_BLEND_SRC_ALPHA, GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_OP_ADD, GPU_BLEND_ONE,
         GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_OP_ADD},
        {GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLEND_OP_ADD, GPU_BLEND_ONE, GPU_BLEND_ONE,
         GPU_BLEND_OP_ADD},
        {GPU_BLEND_DEST_COLOR, GPU_BLEND_ZERO, GPU_BLEND_OP_ADD, GPU_BLEND_ZERO, GPU_BLEND_ONE,
         GPU_BLEND_OP_ADD},
        {GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLEND_OP_REV_SUBTRACT, GPU_BLEND_ONE, GPU_BLEND_ONE,
         GPU_BLEND_OP_SUBTRACT},
        {GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLEND_OP_MIN, GPU_BLEND_ONE, GPU_BLEND_ONE,
         GPU_BLEND_OP_MAX},
        {GPU_BLEND_BLEND_FACTOR, GPU_BLEND_INV_BLEND_FACTOR, GPU_BLEND_OP_ADD,
         GPU_BLEND_BLEND_FACTOR, GPU_BLEND_ZERO, GPU_BLEND_OP_ADD},
        {GPU_BLEND_INV_DEST_ALPHA, GPU_BLEND_DEST_ALPHA, GPU_BLEND_OP_ADD, GPU_BLEND_SRC_COLOR,
         GPU_BLEND_INV_SRC_COLOR, GPU_BLEND_OP_ADD},
        {GPU_BLEND_SRC_ALPHA_SAT, GPU_BLEND_INV_DEST_COLOR, GPU_BLEND_OP_ADD, GPU_BLEND_ONE,
         GPU_BLEND_ZERO, GPU_BLEND_OP_ADD},
        {GPU_BLEND_ONE, GPU_BLEND_ZERO, GPU_BLEND_OP_ADD, GPU_BLEND_ONE, GPU_BLEND_ZERO,
         GPU_BLEND_OP_ADD, 0x9, false},
        {GPU_BLEND_SRC_ALPHA, GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_OP_ADD, GPU_BLEND_ONE,
         GPU_BLEND_ZERO, GPU_BLEND_OP_ADD, 0x6},
    };
    const float dest[4] = {Channel(kDest, 0), Channel(kDest, 1), Channel(kDest, 2),
                           Channel(kDest, 3)};
    // With the depth test off, the buffer's 0.5 cannot reject the quad.
    GpuDepthStencilDesc noDepth;
    noDepth.depthEnable = false;
    UseDepthStencil(noDepth, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& test = cases[i];
        GpuBlendDesc desc;
        desc.renderTarget[0] = {test.enable,   test.src,       test.dest,    test.op,
                                test.srcAlpha, test.destAlpha, test.opAlpha, test.mask};
        GpuHeld<CGpuBlendState> state;
        ASSERT_EQ(device->CreateBlendState(desc, &state), GPU_OK);
        // The previous case's draw changed the target, so every case needs kDest put back first.
        context->ClearRenderTargetView(target.view.get(), dest);
        context->OMSetBlendState(state.get(), kBlendFactor, 0xFFFFFFFF);
        DrawColour(FullQuad(kSource));
        // This is the pixel at column 1, row 1; the quad covers the target evenly, so one pixel is
        // enough.
        const Rgba got = ReadRgba(target.texture.get())[kSize + 1];
        const Rgba want = Blend(desc.renderTarget[0]);
        // A difference of one step per channel is allowed for the GPU's rounding.
        EXPECT_TRUE(Near(got, want, 1)) << "case " << i << ": " << got << " not " << want;
    }
}

TEST_F(GpuOutputMerger, DepthTestWritesAndViewportRange) {
    struct Draw {
        float z;
        bool write;
        Rgba colour;
        bool passes;
    };
    // The clear left 0.5.
    const Draw draws[] = {
        {0.7f, true, {255, 0, 0, 255}, false},    {0.3f, true, {0, 255, 0, 255}, true},
        {0.4f, true, {0, 0, 255, 255}, false},    {0.1f, false, {255, 255, 0, 255}, true},
        {0.2f, true, {255, 255, 255, 255}, true}, {0.25f, true, {9, 9, 9, 255}, false},
    };
    // A nearer z passes. 0.3 is stored over 0.5, so 0.4 fails; 0.1 passes but is not written,
    // which is why 0.2 still passes against 0.3. That stores 0.2, and 0.25 then fails.
    for (const Draw& draw : draws) {
        GpuDepthStencilDesc desc;
        desc.depthWrite = draw.write;
        UseDepthStencil(desc, 0);
        // Read anew for each draw, since a rejected draw must leave whatever the earlier ones
        // drew.
        const Rgba before = ReadRgba(target.texture.get())[0];
        DrawColour(FullQuad(draw.colour, draw.z));
        EXPECT_EQ(ReadRgba(target.texture.get())[0], draw.passes ? draw.colour : before)
            << "z " << draw.z;
    }
    // The mask drops the stencil byte. The last depth written was 0.2, about 3355443 of 16777215.
    EXPECT_NEAR(double(ReadDepthWords()[0] & 0xFFFFFF), 0.2 * 0xFFFFFF, 2.0);

    // The viewport's depth range maps clip z 0..1 onto min..max; depth 0..1 is Direct3D's.
    GpuDepthStencilDesc always;
    // ALWAYS lets each depth replace the last; the rising values below would otherwise be
    // rejected.
    always.depthFunc = GPU_COMPARISON_ALWAYS;
    UseDepthStencil(always, 0);
    const GpuViewport viewport{0, 0, float(kSize), float(kSize), 0.25f, 0.75f};
    context->RSSetViewports(1, &viewport);
    for (const float z : {0.0f, 0.5f, 1.0f}) {
        DrawColour(FullQuad({1, 2, 3, 255}, z));
        // Clip z 0, 0.5 and 1 should store 0.25, 0.5 and 0.75. Under OpenGL's default -1..1 clip
        // range, z 0 would land on 0.5 instead.
        EXPECT_NEAR(double(ReadDepthWords()[9] & 0xFFFFFF), (0.25 + z * 0.5) * 0xFFFFFF, 2.0)
            << "z " << z;
    }
}

TEST_F(GpuOutputMerger, StencilOperationsOnFrontAndBackFaces) {
    // Left half: stencil 5 and nothing drawn (write mask 0).
    GpuBlendDesc noColour;
    // The stencil is still written when the colour mask is 0, so the draw marks pixels without
    // showing.
    noColour.renderTarget[0].writeMask = 0;
    GpuHeld<CGpuBlendState> masked;
    ASSERT_EQ(device->CreateBlendState(noColour, &masked), GPU_OK);
    context->OMSetBlendState(masked.get(), nullptr, 0xFFFFFFFF);
    GpuDepthStencilDesc replace;
    // With depth testing off, only the stencil test decides whether a pixel passes.
    replace.depthEnable = false;
    replace.stencilEnable = true;
    // Both faces replace, so the quad's winding does not matter.
    replace.frontFace.passOp = GPU_STENCIL_OP_REPLACE;
    replace.backFace.passOp = GPU_STENCIL_OP_REPLACE;
    UseDepthStencil(replace, 5);
    // Clip x from -1 to 0 covers columns 0 to 3 of the 8.
    DrawColour(Quad(-1, 1, 0, -1, {255, 255, 255, 255}));
    EXPECT_EQ(ReadRgba(target.texture.get())[0], (Rgba{0, 0, 0, 255}));

    // Drawing where the stencil equals 5 only colours the left half.
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    GpuDepthStencilDesc equal = replace;
    // KEEP in every case leaves the 5s and 0s in place for the face test below.
    equal.frontFace = {GPU_STENCIL_OP_KEEP, GPU_STENCIL_OP_KEEP, GPU_STENCIL_OP_KEEP,
                       GPU_COMPARISON_EQUAL};
    equal.backFace = equal.frontFace;
    UseDepthStencil(equal, 5);
    DrawColour(FullQuad({200, 0, 0, 255}));
    std::vector<Rgba> pixels = ReadRgba(target.texture.get());
    for (uint32_t x = 0; x < kSize; ++x)
        EXPECT_EQ(pixels[3 * kSize + x].r, x < kSize / 2 ? 200 : 0) << "column " << x;

    // Front faces (clockwise) and back faces take their own operations.
    GpuDepthStencilDesc sides = replace;
    // These work on the values already stored, 5 on the left and 0 on the right; the reference of
    // 0 plays no part in the new value.
    sides.frontFace.passOp = GPU_STENCIL_OP_INCR_SAT;
    sides.backFace.passOp = GPU_STENCIL_OP_DECR_SAT;
    UseDepthStencil(sides, 0);
    const Rgba any{};
    // The two triangles split the target along the diagonal from top right to bottom left, so each
    // pixel off that line is counted once.
    DrawColour({{-1, 1, 0, any}, {1, 1, 0, any}, {-1, -1, 0, any}}); // clockwise: top-left
    DrawColour({{1, -1, 0, any}, {1, 1, 0, any}, {-1, -1, 0, any}}); // counter-clockwise
    // Pixels clear of the shared diagonal, left (stencil 5) and right (0) in each triangle.
    const std::vector<uint32_t> words = ReadDepthWords();
    // Indices 0 and 6 lie in the top row, in the clockwise triangle. Column 7 there would sit on
    // the diagonal, so column 6 is read.
    EXPECT_EQ(words[0] >> 24, 6u);                       // front, 5 + 1
    EXPECT_EQ(words[6] >> 24, 1u);                       // front, 0 + 1
    EXPECT_EQ(words[(kSize - 1) * kSize + 1] >> 24, 4u); // back, 5 - 1
    // A wrapping decrement would give 255 here, so 0 shows that the operation saturates.
    EXPECT_EQ(words[kSize * kSize - 1] >> 24, 0u);       // back, 0 - 1 saturated
}

} // namespace
