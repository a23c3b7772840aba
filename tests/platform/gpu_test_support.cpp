// The GPU test fixture and its helpers.
#include "gpu_test_support.h"

#include "platform/window/window.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

// Gives GPU tests a device, two ready pipelines (vertex colours and one texture) and the means to
// read results back. SetUp builds the shaders, layouts and states once per test, and TearDown
// releases them before the device and the window layer go. A test makes a target, selects a
// pipeline, binds the target, draws, and then reads the pixels on the CPU. The draw helpers set
// only the vertex buffer and topology, so the matching pipeline and a target must already be
// bound.
constexpr const char* kColourVs = R"(#version 330 core
in vec3 in_position;
in vec4 in_colour;
out vec4 v_colour;
void main() {
    gl_Position = vec4(in_position, 1.0);
    v_colour = in_colour;
}
)";

constexpr const char* kColourPs = R"(#version 330 core
in vec4 v_colour;
out vec4 target;
void main() {
    target = v_colour;
}
)";

// The `in_` names must match those SetUp ties to the POSITION and TEXCOORD semantics.
constexpr const char* kTexturedVs = R"(#version 330 core
in vec2 in_position;
in vec2 in_uv;
out vec2 v_uv;
void main() {
    gl_Position = vec4(in_position, 0.0, 1.0);
    v_uv = in_uv;
}
)";

// SetUp finds the sampler by the name `picture` and ties it to its texture and sampler slots, so a
// rename has to be made in both places.
constexpr const char* kTexturedPs = R"(#version 330 core
uniform sampler2D picture;
in vec2 v_uv;
out vec4 target;
void main() {
    target = texture(picture, v_uv);
}
)";

} // namespace

// GoogleTest prints colours through this when a comparison fails. The channels are cast because a
// uint8_t would be written as a character.
std::ostream& operator<<(std::ostream& out, const Rgba& colour) {
    return out << "(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ", "
               << int(colour.a) << ")";
}

// The uint8_t channels are promoted to int before the subtraction, so 3 - 5 gives -2 and does not
// wrap.
bool Near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// An ASSERT here returns from this function alone and leaves the later members null; a derived
// SetUp has to check HasFatalFailure before it uses the device.
void GpuTest::SetUp() {
    // Has to come before OsWindow_Startup, since SDL picks its video driver when video starts. The
    // final 1 overrides a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(OsWindow_Startup()) << OsWindow_LastError();
    const GpuFeatureLevel levels[] = {GPU_FEATURE_LEVEL_11_0, GPU_FEATURE_LEVEL_10_0};
    ASSERT_EQ(Gpu_GetFactory()->CreateDevice(GpuDriverType::Hardware, levels, 2, &device, &level,
                                             &context),
              GPU_OK);

    const GpuShaderInput colourInputs[] = {{"POSITION", 0, "in_position"},
                                           {"COLOR", 0, "in_colour"}};
    GpuShaderDesc vs{kColourVs, colourInputs, 2};
    ASSERT_EQ(device->CreateVertexShader(vs, &colourVs_), GPU_OK) << device->GetShaderLog();
    ASSERT_EQ(device->CreatePixelShader({kColourPs}, &colourPs_), GPU_OK) << device->GetShaderLog();
    // The offsets follow ColourVertex: three floats take 12 bytes, then the colour. UNORM turns
    // its bytes 0 to 255 into 0 to 1 for the shader.
    const GpuInputElement colourElements[] = {{"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0},
                                              {"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM, 0, 12}};
    ASSERT_EQ(device->CreateInputLayout(colourElements, 2, colourVs_.get(), &colourLayout_),
              GPU_OK);

    const GpuShaderInput texturedInputs[] = {{"POSITION", 0, "in_position"},
                                             {"TEXCOORD", 0, "in_uv"}};
    ASSERT_EQ(device->CreateVertexShader({kTexturedVs, texturedInputs, 2}, &texturedVs_), GPU_OK)
        << device->GetShaderLog();
    const GpuShaderBinding picture{"picture", 2, 3};
    GpuShaderDesc ps{kTexturedPs};
    // The description only points at `picture`, so that local has to live until the shader is
    // created.
    ps.textures = &picture;
    ps.textureCount = 1;
    ASSERT_EQ(device->CreatePixelShader(ps, &texturedPs_), GPU_OK) << device->GetShaderLog();
    const GpuInputElement texturedElements[] = {{"POSITION", 0, GPU_FORMAT_R32G32_FLOAT, 0, 0},
                                                {"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT, 0, 8}};
    ASSERT_EQ(device->CreateInputLayout(texturedElements, 2, texturedVs_.get(), &texturedLayout_),
              GPU_OK);

    GpuRasterizerDesc raster;
    raster.cullMode = GPU_CULL_NONE;
    ASSERT_EQ(device->CreateRasterizerState(raster, &noCull_), GPU_OK);
    GpuDepthStencilDesc depth;
    // With depth off, later draws cover earlier ones whatever their z.
    depth.depthEnable = false;
    ASSERT_EQ(device->CreateDepthStencilState(depth, &noDepth_), GPU_OK);
}

// GoogleTest runs this even after a failed SetUp, so each release has to cope with null. The held
// objects are reset by hand because their destructors would run only after the device and window
// layer are gone.
void GpuTest::TearDown() {
    noCull_.reset();
    noDepth_.reset();
    colourVs_.reset();
    colourPs_.reset();
    colourLayout_.reset();
    texturedVs_.reset();
    texturedPs_.reset();
    texturedLayout_.reset();
    if (context) context->Release();
    if (device) device->Release();
    OsWindow_Shutdown();
}

// ASSERT cannot be used in a function that returns a value, so a failure is recorded and the
// target still comes back, possibly with null members.
Target GpuTest::MakeTarget(uint32_t width, uint32_t height, GpuFormat format, uint32_t samples,
                           uint32_t extraBind) {
    Target target;
    GpuTexture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.sampleCount = samples;
    desc.bindFlags = GPU_BIND_RENDER_TARGET | extraBind;
    EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &target.texture), GPU_OK);
    EXPECT_EQ(device->CreateRenderTargetView(target.texture.get(), nullptr, &target.view), GPU_OK);
    return target;
}

// The staging texture takes its size and format from the source, so the caller need not know them.
// If it cannot be created the result is empty, which callers should rule out before indexing.
std::vector<uint8_t> GpuTest::ReadBytes(CGpuTexture2D* texture) {
    GpuTexture2DDesc desc = texture->GetDesc();
    desc.mipLevels = 1;
    desc.usage = GPU_USAGE_STAGING;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = GPU_CPU_ACCESS_READ;
    GpuHeld<CGpuTexture2D> staging;
    EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &staging), GPU_OK);
    if (!staging.get()) return {};
    // A null box copies the whole of level 0.
    context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, texture, 0, nullptr);
    GpuMappedSubresource mapped;
    EXPECT_EQ(context->Map(staging.get(), 0, GPU_MAP_READ, &mapped), GPU_OK);
    const uint32_t rowBytes = desc.width * Gpu_FormatBytes(desc.format);
    std::vector<uint8_t> bytes(size_t{rowBytes} * desc.height);
    // Mapped rows may be further apart than their contents. Copying row by row drops that padding:
    // a row of 40 RGBA pixels gives 160 bytes whatever the pitch.
    for (uint32_t row = 0; row < desc.height; ++row)
        std::memcpy(&bytes[size_t{row} * rowBytes],
                    static_cast<const uint8_t*>(mapped.data) + size_t{row} * mapped.rowPitch,
                    rowBytes);
    context->Unmap(staging.get(), 0);
    return bytes;
}

// Reinterprets the bytes without conversion, so the texture needs a format of four bytes per pixel
// in the order R, G, B, A.
std::vector<Rgba> GpuTest::ReadRgba(CGpuTexture2D* texture) {
    const std::vector<uint8_t> bytes = ReadBytes(texture);
    std::vector<Rgba> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), bytes.size());
    return pixels;
}

// With null `data` the buffer gets no initial contents. A dynamic buffer is given CPU write access
// so that it can be mapped.
GpuHeld<CGpuBuffer> GpuTest::MakeVertexBuffer(const void* data, uint32_t bytes, GpuUsage usage) {
    GpuHeld<CGpuBuffer> buffer;
    GpuBufferDesc desc{bytes, usage, GPU_BIND_VERTEX_BUFFER,
                       usage == GPU_USAGE_DYNAMIC ? GPU_CPU_ACCESS_WRITE : 0u};
    GpuSubresourceData initial{data};
    EXPECT_EQ(device->CreateBuffer(desc, data ? &initial : nullptr, &buffer), GPU_OK);
    return buffer;
}

// Unlike MakeVertexBuffer this has no case for null: `data` must point to `bytes` readable bytes.
GpuHeld<CGpuBuffer> GpuTest::MakeConstantBuffer(const void* data, uint32_t bytes) {
    GpuHeld<CGpuBuffer> buffer;
    GpuSubresourceData initial{data};
    EXPECT_EQ(device->CreateBuffer({bytes, GPU_USAGE_DEFAULT, GPU_BIND_CONSTANT_BUFFER, 0},
                                   &initial, &buffer),
              GPU_OK);
    return buffer;
}

// Overwrites the rasterizer, depth and blend states, so a test that wants its own must set them
// after this call. Targets and viewports stay as they are.
void GpuTest::UseColourPipeline() {
    context->VSSetShader(colourVs_.get());
    context->PSSetShader(colourPs_.get());
    context->IASetInputLayout(colourLayout_.get());
    context->RSSetState(noCull_.get());
    context->OMSetDepthStencilState(noDepth_.get(), 0);
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
}

// The caller still has to bind a texture view and a sampler to the slots of `picture`.
void GpuTest::UseTexturedPipeline() {
    context->VSSetShader(texturedVs_.get());
    context->PSSetShader(texturedPs_.get());
    context->IASetInputLayout(texturedLayout_.get());
    context->RSSetState(noCull_.get());
    context->OMSetDepthStencilState(noDepth_.get(), 0);
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
}

void GpuTest::BindTarget(CGpuRenderTargetView* view, uint32_t width, uint32_t height,
                         CGpuDepthStencilView* depth) {
    // A null view binds no colour target, which leaves depth-only drawing.
    context->OMSetRenderTargets(view ? 1 : 0, &view, depth);
    const GpuViewport viewport{0, 0, float(width), float(height), 0, 1};
    context->RSSetViewports(1, &viewport);
}

// Each call makes its own vertex buffer and drops its reference on return, after the draw has been
// issued.
void GpuTest::DrawColour(const std::vector<ColourVertex>& vertices, GpuTopology topology) {
    GpuHeld<CGpuBuffer> buffer =
        MakeVertexBuffer(vertices.data(), uint32_t(vertices.size() * sizeof(ColourVertex)));
    context->IASetVertexBuffers(0, buffer.get(), sizeof(ColourVertex), 0);
    context->IASetPrimitiveTopology(topology);
    context->Draw(uint32_t(vertices.size()), 0);
}

void GpuTest::DrawTextured(const std::vector<TexturedVertex>& vertices) {
    GpuHeld<CGpuBuffer> buffer =
        MakeVertexBuffer(vertices.data(), uint32_t(vertices.size() * sizeof(TexturedVertex)));
    context->IASetVertexBuffers(0, buffer.get(), sizeof(TexturedVertex), 0);
    // A strip makes a quad from four vertices given as top left, top right, bottom left, bottom
    // right.
    context->IASetPrimitiveTopology(GPU_TOPOLOGY_TRIANGLESTRIP);
    context->Draw(uint32_t(vertices.size()), 0);
}

GpuHeld<CGpuSamplerState> GpuTest::MakePointSampler() {
    GpuHeld<CGpuSamplerState> sampler;
    GpuSamplerDesc desc;
    desc.filter = 0;
    EXPECT_EQ(device->CreateSamplerState(desc, &sampler), GPU_OK);
    return sampler;
}

// The two triangles meet along the diagonal from top right to bottom left, and the fill rule gives
// each pixel on it to just one of them.
std::vector<ColourVertex> Quad(float left, float top, float right, float bottom, Rgba colour,
                               float z) {
    return {{left, top, z, colour},    {right, top, z, colour}, {left, bottom, z, colour},
            {left, bottom, z, colour}, {right, top, z, colour}, {right, bottom, z, colour}};
}

std::vector<ColourVertex> FullQuad(Rgba colour, float z) {
    return Quad(-1, 1, 1, -1, colour, z);
}
