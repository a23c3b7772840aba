// Drawing through the OpenGL backend, read back pixel by pixel: clears, interpolated
// triangles in Direct3D's orientation, face culling, viewports and scissors with the
// upper-left origin, dynamic vertex buffers appended to, and constant buffers by slot.
#include "gpu_test_support.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Clears and draws into small render targets and compares the pixels read back with colours worked
// out by hand. The fixture prepares a 32 by 32 target filled with kClear, the colour pipeline and
// the binding, and a test then changes one part of the state, draws and checks the result, often
// through ExpectRect. State set on the context stays until it is set again, so the order of
// setting, clearing and drawing within a test matters. Tests that need other shaders or vertex
// layouts build them and replace that part of the pipeline.
constexpr Rgba kClear{10, 20, 30, 255};

class GpuDraw : public GpuTest {
  protected:
    static constexpr uint32_t kSize = 32;

    void SetUp() override {
        GpuTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would go on with a device that may not exist.
        if (HasFatalFailure()) return;
        target = MakeTarget(kSize, kSize);
        UseColourPipeline();
        BindTarget(target.view.get(), kSize, kSize);
        // Dividing by 255 gives fractions that an 8-bit target rounds back to 10, 20 and 30, so
        // pixels can be compared exactly with kClear.
        const float clear[4] = {kClear.r / 255.f, kClear.g / 255.f, kClear.b / 255.f, 1};
        context->ClearRenderTargetView(target.view.get(), clear);
    }

    // The pixels inside [left, right) x [top, bottom) must be `inside`, the others the clear
    // colour.
    void ExpectRect(const std::vector<Rgba>& pixels, uint32_t left, uint32_t top, uint32_t right,
                    uint32_t bottom, Rgba inside) {
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                // The right and bottom edges are outside, as in Direct3D rectangles. With all four
                // edges at 0 no pixel is inside, which is how tests ask for an untouched target.
                const bool in = x >= left && x < right && y >= top && y < bottom;
                ASSERT_EQ(pixels[y * kSize + x], in ? inside : kClear) << "at " << x << ", " << y;
            }
    }

    Target target;
};

TEST_F(GpuDraw, ClearsReadBackInEachFormatsByteOrder) {
    struct Case {
        GpuFormat format;
        float colour[4];
        std::vector<uint8_t> bytes;
    };
    // The fractions are whole steps of 1/255, and 0.2 is 51/255, so the bytes are exact. In the
    // B8G8R8A8 row the colour 51, 102, 153 has to come back as 153, 102, 51, and formats with
    // fewer channels drop the rest.
    const Case cases[] = {
        {GPU_FORMAT_R8G8B8A8_UNORM, {1, 0, 0, 1}, {255, 0, 0, 255}},
        {GPU_FORMAT_R8G8B8A8_UNORM, {51 / 255.f, 102 / 255.f, 153 / 255.f, 0}, {51, 102, 153, 0}},
        {GPU_FORMAT_B8G8R8A8_UNORM, {51 / 255.f, 102 / 255.f, 153 / 255.f, 1}, {153, 102, 51, 255}},
        {GPU_FORMAT_R8_UNORM, {0.2f, 1, 1, 1}, {51}},
        {GPU_FORMAT_R8G8_UNORM, {1, 0.2f, 1, 1}, {255, 51}},
    };
    for (const Case& test : cases) {
        Target made = MakeTarget(3, 2, test.format);
        context->ClearRenderTargetView(made.view.get(), test.colour);
        const std::vector<uint8_t> bytes = ReadBytes(made.texture.get());
        // Rows must come back without padding. A row of the one-channel target is 3 bytes, which
        // GL would by default align to 4, but 6 bytes in all are expected.
        ASSERT_EQ(bytes.size(), 6 * test.bytes.size());
        for (size_t pixel = 0; pixel < 6; ++pixel)
            for (size_t i = 0; i < test.bytes.size(); ++i)
                EXPECT_EQ(bytes[pixel * test.bytes.size() + i], test.bytes[i])
                    << "format " << test.format << " pixel " << pixel << " byte " << i;
    }

    Target floats = MakeTarget(2, 2, GPU_FORMAT_R32_FLOAT);
    const float value[4] = {0.375f, 0, 0, 0};
    context->ClearRenderTargetView(floats.view.get(), value);
    const std::vector<uint8_t> bytes = ReadBytes(floats.texture.get());
    float first = 0;
    // The bytes are copied into a float because reading them through a cast pointer would break
    // the aliasing rules. 0.375 is 3/8, exact in binary, so no tolerance is needed.
    std::memcpy(&first, bytes.data(), 4);
    EXPECT_EQ(first, 0.375f);
}

TEST_F(GpuDraw, ClearOfOneBoundTargetLeavesTheOthersAndTheBindingAsTheyWere) {
    constexpr Rgba kInk{0, 250, 0, 255};
    Target second = MakeTarget(kSize, kSize);
    Target loose = MakeTarget(kSize, kSize);
    CGpuRenderTargetView* const both[] = {target.view.get(), second.view.get()};
    context->OMSetRenderTargets(2, both, nullptr);
    GpuBlendDesc noColour;
    // With no channel writable a draw leaves no colour. GL applies its colour mask to clears too,
    // whereas the clears below must get through it.
    noColour.renderTarget[0].writeMask = 0;
    GpuHeld<CGpuBlendState> masked;
    ASSERT_EQ(device->CreateBlendState(noColour, &masked), GPU_OK);
    context->OMSetBlendState(masked.get(), nullptr, 0xFFFFFFFF);
    // Clears ignore the write mask, touch only their own target, bound or not.
    const float blue[4] = {0, 0, 1, 1};
    const float red[4] = {1, 0, 0, 1};
    context->ClearRenderTargetView(second.view.get(), blue);
    context->ClearRenderTargetView(loose.view.get(), red);
    // The empty rectangle demands kClear everywhere: clearing the second target must not reach the
    // first, although both are bound.
    ExpectRect(ReadRgba(target.texture.get()), 0, 0, 0, 0, kClear);
    ExpectRect(ReadRgba(second.texture.get()), 0, 0, kSize, kSize, {0, 0, 255, 255});
    ExpectRect(ReadRgba(loose.texture.get()), 0, 0, kSize, kSize, {255, 0, 0, 255});
    // Drawing still goes to the bound pair, masked as the blend state says.
    DrawColour(FullQuad(kInk));
    ExpectRect(ReadRgba(target.texture.get()), 0, 0, 0, 0, kClear);
    // A null state brings back the default, which writes all channels, so the next draw shows that
    // the clears left the first target bound.
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    // Clip x maps to (x + 1) / 2 * 32 and clip y to (1 - y) / 2 * 32, so this quad covers columns
    // and rows 0 to 15.
    DrawColour(Quad(-1, 1, 0, 0, kInk));
    ExpectRect(ReadRgba(target.texture.get()), 0, 0, 16, 16, kInk);
    ExpectRect(ReadRgba(loose.texture.get()), 0, 0, kSize, kSize, {255, 0, 0, 255});
}

TEST_F(GpuDraw, TriangleColoursInterpolateWithRowZeroAtTheTop) {
    // Clip (-1, 1) is the top-left corner of the target, (1, 1) top-right, (-1, -1)
    // bottom-left.
    DrawColour(
        {{-1, 1, 0, {255, 0, 0, 255}}, {1, 1, 0, {0, 255, 0, 255}}, {-1, -1, 0, {0, 0, 255, 255}}});
    const std::vector<Rgba> pixels = ReadRgba(target.texture.get());
    int checked = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const float fromEdge = kSize - px - py; // > 0 inside, along the long edge
            // The long edge runs through pixel centres, where coverage hangs on the fill rule, so
            // the pixels on it and one step to either side are left out.
            if (std::fabs(fromEdge) < 1.5f) continue;
            const Rgba got = pixels[y * kSize + x];
            if (fromEdge < 0) {
                ASSERT_EQ(got, kClear) << "at " << x << ", " << y;
                continue;
            }
            // The weights are linear in the pixel centre: green grows to the right, blue
            // downwards, and red takes the rest. Pixel (8, 4) has its centre at (8.5, 4.5), which
            // gives green 68, blue 36 and red 151.
            const float green = px / kSize;
            const float blue = py / kSize;
            const Rgba want{uint8_t(std::lround((1 - green - blue) * 255)),
                            uint8_t(std::lround(green * 255)), uint8_t(std::lround(blue * 255)),
                            255};
            ASSERT_TRUE(Near(got, want, 2))
                << "at " << x << ", " << y << ": " << got << " not " << want;
            ++checked;
        }
    // Pixels with x + y up to 29 are compared, 465 in all, so this catches a loop that skipped
    // nearly everything.
    EXPECT_GT(checked, 400);
}

TEST_F(GpuDraw, FrontFacesAreClockwiseUnlessAskedOtherwise) {
    const ColourVertex topLeft{-1, 1, 0, {200, 0, 0, 255}};
    const ColourVertex topRight{1, 1, 0, {200, 0, 0, 255}};
    const ColourVertex bottomLeft{-1, -1, 0, {200, 0, 0, 255}};
    struct Case {
        bool clockwise;
        GpuCullMode cull;
        bool frontCounterClockwise;
        bool drawn;
    };
    // A triangle is front-facing when its winding agrees with the flag, and is drawn unless that
    // side is culled. In the third case a clockwise triangle is a back face because the flag is
    // set, so culling back faces removes it.
    const Case cases[] = {
        {true, GPU_CULL_BACK, false, true},   {true, GPU_CULL_FRONT, false, false},
        {true, GPU_CULL_BACK, true, false},   {true, GPU_CULL_NONE, false, true},
        {false, GPU_CULL_BACK, false, false}, {false, GPU_CULL_FRONT, false, true},
        {false, GPU_CULL_BACK, true, true},
    };
    for (const Case& test : cases) {
        const float clear[4] = {0, 0, 0, 1};
        // Cleared each round, or a triangle drawn earlier would still be there when the next one
        // is culled.
        context->ClearRenderTargetView(target.view.get(), clear);
        GpuRasterizerDesc desc;
        desc.cullMode = test.cull;
        desc.frontCounterClockwise = test.frontCounterClockwise;
        GpuHeld<CGpuRasterizerState> state;
        ASSERT_EQ(device->CreateRasterizerState(desc, &state), GPU_OK);
        context->RSSetState(state.get());
        // Swapping the last two vertices reverses the winding but covers the same area, so the
        // pixel read below lies inside the triangle either way.
        if (test.clockwise)
            DrawColour({topLeft, topRight, bottomLeft});
        else
            DrawColour({topLeft, bottomLeft, topRight});
        const Rgba got = ReadRgba(target.texture.get())[4 * kSize + 4];
        EXPECT_EQ(got.r, test.drawn ? 200 : 0)
            << "clockwise " << test.clockwise << " cull " << int(test.cull) << " ccw front "
            << test.frontCounterClockwise;
    }
}

TEST_F(GpuDraw, ViewportAndScissorCountFromTheTopLeft) {
    constexpr Rgba kInk{0, 250, 0, 255};
    // Position and size, so it ends at column 24 and row 12. Counted from the bottom, as GL does,
    // the same numbers would fill rows 20 to 27.
    const GpuViewport viewport{8, 4, 16, 8, 0, 1};
    context->RSSetViewports(1, &viewport);
    DrawColour(FullQuad(kInk));
    ExpectRect(ReadRgba(target.texture.get()), 8, 4, 24, 12, kInk);

    // The upper half of clip space is the upper half of the viewport.
    const float clear[4] = {kClear.r / 255.f, kClear.g / 255.f, kClear.b / 255.f, 1};
    // The small viewport is still set, yet the clear has to cover the whole target, since
    // viewports do not limit clears.
    context->ClearRenderTargetView(target.view.get(), clear);
    DrawColour(Quad(-1, 1, 1, 0, kInk));
    ExpectRect(ReadRgba(target.texture.get()), 8, 4, 24, 8, kInk);

    // Scissor rectangles only count while the rasterizer state enables them; clears ignore
    // them.
    BindTarget(target.view.get(), kSize, kSize);
    // Edges rather than a size: 8 pixels wide and 4 high.
    const GpuRect scissor{2, 3, 10, 7};
    context->RSSetScissorRects(1, &scissor);
    GpuRasterizerDesc desc;
    desc.cullMode = GPU_CULL_NONE;
    desc.scissor = true;
    GpuHeld<CGpuRasterizerState> scissored;
    ASSERT_EQ(device->CreateRasterizerState(desc, &scissored), GPU_OK);
    context->RSSetState(scissored.get());
    // GL limits clears to an enabled scissor rectangle. If that happened here, ink from the draw
    // before would survive outside it, for example at (20, 5).
    context->ClearRenderTargetView(target.view.get(), clear);
    DrawColour(FullQuad(kInk));
    ExpectRect(ReadRgba(target.texture.get()), 2, 3, 10, 7, kInk);
}

TEST_F(GpuDraw, DynamicBufferKeepsEarlierDataWhenMappedWithoutOverwrite) {
    constexpr uint32_t kBytes = 0x90000;
    GpuHeld<CGpuBuffer> ring = MakeVertexBuffer(nullptr, kBytes, GPU_USAGE_DYNAMIC);
    struct Batch {
        GpuMap map;
        uint32_t offset;
        std::vector<ColourVertex> vertices;
    };
    // The third batch starts at an offset that is not a whole number of vertices.
    const Batch batches[] = {
        {GPU_MAP_WRITE_DISCARD, 0, Quad(-1, 1, 0, 0, {255, 0, 0, 255})},
        {GPU_MAP_WRITE_NO_OVERWRITE, 96, Quad(0, 1, 1, 0, {0, 255, 0, 255})},
        {GPU_MAP_WRITE_NO_OVERWRITE, 200, Quad(-1, 0, 0, -1, {0, 0, 255, 255})},
    };
    for (const Batch& batch : batches) {
        GpuMappedSubresource mapped;
        // The first map discards the old contents. The later ones promise not to touch bytes that
        // earlier draws may still be reading, so those bytes have to stay as they are.
        ASSERT_EQ(context->Map(ring.get(), 0, batch.map, &mapped), GPU_OK);
        // The mapped pointer is the start of the buffer, so the offset of the batch is added by
        // hand.
        std::memcpy(static_cast<uint8_t*>(mapped.data) + batch.offset, batch.vertices.data(),
                    batch.vertices.size() * sizeof(ColourVertex));
        context->Unmap(ring.get(), 0);
        // The batch offset goes into the binding and Draw starts at vertex 0. A start vertex could
        // not express an offset that falls inside a vertex.
        context->IASetVertexBuffers(0, ring.get(), sizeof(ColourVertex), batch.offset);
        context->IASetPrimitiveTopology(GPU_TOPOLOGY_TRIANGLELIST);
        context->Draw(uint32_t(batch.vertices.size()), 0);
    }
    // Read only after the last batch, so that a later map which lost or overwrote earlier vertices
    // shows as a missing quarter.
    const std::vector<Rgba> pixels = ReadRgba(target.texture.get());
    EXPECT_EQ(pixels[4 * kSize + 4], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixels[4 * kSize + 28], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixels[28 * kSize + 4], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixels[28 * kSize + 28], kClear);
}

TEST_F(GpuDraw, InputsReadFromTwoVertexBufferSlots) {
    // The pixel shader is still the one from UseColourPipeline. GLSL matches outputs to inputs by
    // name, so v_colour must keep its name and type.
    constexpr const char* kVs = R"(#version 330 core
in vec2 in_position;
in vec4 in_colour;
out vec4 v_colour;
void main() {
    gl_Position = vec4(in_position, 0.0, 1.0);
    v_colour = in_colour;
}
)";
    const GpuShaderInput inputs[] = {{"POSITION", 0, "in_position"}, {"COLOR", 0, "in_colour"}};
    GpuHeld<CGpuVertexShader> vs;
    ASSERT_EQ(device->CreateVertexShader({kVs, inputs, 2}, &vs), GPU_OK) << device->GetShaderLog();
    // Positions in slot 0 after 8 bytes of padding; colours in slot 1, 8 bytes apart.
    const GpuInputElement elements[] = {{"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM, 1, 4},
                                        {"POSITION", 0, GPU_FORMAT_R32G32_FLOAT, 0, 0}};
    GpuHeld<CGpuInputLayout> layout;
    ASSERT_EQ(device->CreateInputLayout(elements, 2, vs.get(), &layout), GPU_OK);
    // The leading pair is the 8 bytes of padding; six corners of two clockwise triangles covering
    // the whole target follow.
    const float positions[] = {0, 0, -1, 1, 1, 1, -1, -1, -1, -1, 1, 1, 1, -1};
    const Rgba green{0, 90, 0, 255};
    // Each vertex takes two entries and the element offset of 4 picks the second. Reading at
    // offset 0 would give the blank one.
    const Rgba colours[] = {{}, green, {}, green, {}, green, {}, green, {}, green, {}, green};
    GpuHeld<CGpuBuffer> positionBuffer = MakeVertexBuffer(positions, sizeof positions);
    GpuHeld<CGpuBuffer> colourBuffer = MakeVertexBuffer(colours, sizeof colours);
    context->IASetVertexBuffers(0, positionBuffer.get(), 8, 8);
    context->IASetVertexBuffers(1, colourBuffer.get(), 8, 0);
    context->IASetInputLayout(layout.get());
    context->VSSetShader(vs.get());
    context->IASetPrimitiveTopology(GPU_TOPOLOGY_TRIANGLELIST);
    context->Draw(6, 0);
    ExpectRect(ReadRgba(target.texture.get()), 0, 0, kSize, kSize, {0, 90, 0, 255});
}

TEST_F(GpuDraw, PairThatDoesNotLinkDrawsNothingAndLeavesTheLog) {
    constexpr const char* kVs = R"(#version 330 core
in vec3 in_position;
out vec2 v_shared;
void main() {
    gl_Position = vec4(in_position, 1.0);
    v_shared = in_position.xy;
}
)";
    // Each shader compiles alone; only linking finds that v_shared is a vec2 on one side and a
    // vec4 on the other.
    constexpr const char* kPs = R"(#version 330 core
in vec4 v_shared;
out vec4 target;
void main() {
    target = v_shared;
}
)";
    const GpuShaderInput input{"POSITION", 0, "in_position"};
    GpuHeld<CGpuVertexShader> vs;
    GpuHeld<CGpuPixelShader> ps;
    ASSERT_EQ(device->CreateVertexShader({kVs, &input, 1}, &vs), GPU_OK);
    ASSERT_EQ(device->CreatePixelShader({kPs}, &ps), GPU_OK);
    // An empty log here means that the text found after the draw comes from linking the pair.
    EXPECT_STREQ(device->GetShaderLog(), "");
    context->VSSetShader(vs.get());
    context->PSSetShader(ps.get());
    DrawColour(FullQuad({255, 255, 255, 255}));
    EXPECT_NE(std::string(device->GetShaderLog()).find("v_shared"), std::string::npos)
        << device->GetShaderLog();
    ExpectRect(ReadRgba(target.texture.get()), 0, 0, 0, 0, {});
}

TEST_F(GpuDraw, ConstantBuffersBindByNameToTheirStagesSlots) {
    constexpr const char* kVs = R"(#version 330 core
layout(std140) uniform Move { vec4 offset; };
in vec3 in_position;
void main() {
    gl_Position = vec4(in_position + offset.xyz, 1.0);
}
)";
    constexpr const char* kPs = R"(#version 330 core
layout(std140) uniform Tint { vec4 tint; };
out vec4 target;
void main() {
    target = tint;
}
)";
    const GpuShaderInput input{"POSITION", 0, "in_position"};
    // Both stages use slot 1 on purpose. GL has a single set of uniform buffer binding points for
    // all stages, so the backend has to keep the two slots apart.
    const GpuShaderBinding move{"Move", 1};
    const GpuShaderBinding tint{"Tint", 1};
    GpuShaderDesc vsDesc{kVs, &input, 1, &move, 1};
    GpuShaderDesc psDesc{kPs};
    psDesc.constantBuffers = &tint;
    psDesc.constantBufferCount = 1;
    GpuHeld<CGpuVertexShader> vs;
    GpuHeld<CGpuPixelShader> ps;
    ASSERT_EQ(device->CreateVertexShader(vsDesc, &vs), GPU_OK) << device->GetShaderLog();
    ASSERT_EQ(device->CreatePixelShader(psDesc, &ps), GPU_OK) << device->GetShaderLog();
    const GpuInputElement element{"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0};
    GpuHeld<CGpuInputLayout> layout;
    ASSERT_EQ(device->CreateInputLayout(&element, 1, vs.get(), &layout), GPU_OK);

    // Moves the quad by half the target, from columns 0 to 15 to columns 16 to 31.
    const float offset[4] = {1, 0, 0, 0};
    const float colour[4] = {0, 0, 1, 1};
    // Sits in slot 0 of both stages. If the vertex shader read it, the quad would move to clip x
    // -2 to -1, out of sight; as a tint it would come out black.
    const float decoy[4] = {-1, -1, 0, 1};
    GpuHeld<CGpuBuffer> moveBuffer = MakeConstantBuffer(offset, 16);
    GpuHeld<CGpuBuffer> tintBuffer = MakeConstantBuffer(colour, 16);
    GpuHeld<CGpuBuffer> decoyBuffer = MakeConstantBuffer(decoy, 16);
    CGpuBuffer* const vsSlots[] = {decoyBuffer.get(), moveBuffer.get()};
    CGpuBuffer* const psSlots[] = {decoyBuffer.get(), tintBuffer.get()};
    context->VSSetConstantBuffers(0, 2, vsSlots);
    context->PSSetConstantBuffers(0, 2, psSlots);
    context->VSSetShader(vs.get());
    context->PSSetShader(ps.get());
    context->IASetInputLayout(layout.get());
    DrawColour(Quad(-1, 1, 0, 0, {}));
    ExpectRect(ReadRgba(target.texture.get()), 16, 0, 32, 16, {0, 0, 255, 255});
}

} // namespace
