// The OpenGL device's answers: feature levels, the adapter and outputs, shader compile logs
// with the source's own line numbers, input layouts checked against the vertex inputs, and
// descriptions Direct3D would refuse, and samplers handed out again for the same description.
#include "gpu_test_support.h"
#include "platform/window/window.h"

#include <string>
#include <vector>

namespace {

using GpuDevice = GpuTest;

// Asks for devices, shaders, layouts, textures, views and states, and compares the result code,
// the out pointer and sometimes the shader log with the expected answer. The first test makes its
// own devices through the factory; the others use the device and context of the fixture. Refusals
// mostly start from an accepted description and change one field, so a failure points at that
// field. State objects are compared by address, to see that the device hands out one object per
// description.
TEST(GpuFactory, FeatureLevelListWithLevel11_1IsRefusedLikeAnOlderRuntime) {
    // The last argument replaces a value already set, and the call stands before the first
    // CreateDevice because this test has no fixture to choose the video driver for it.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    struct Case {
        std::vector<GpuFeatureLevel> levels;
        GpuResult result;
        GpuFeatureLevel obtained;
    };
    // A list holding level 11_1 is refused as a whole, even though 11_0 follows it. In the
    // accepted rows the first entry is the one obtained, and an empty list gives 11_0.
    const Case cases[] = {
        {{GPU_FEATURE_LEVEL_11_1, GPU_FEATURE_LEVEL_11_0}, GPU_E_INVALIDARG, GPU_FEATURE_LEVEL_9_1},
        {{GPU_FEATURE_LEVEL_11_0, GPU_FEATURE_LEVEL_10_1, GPU_FEATURE_LEVEL_9_1},
         GPU_OK,
         GPU_FEATURE_LEVEL_11_0},
        {{GPU_FEATURE_LEVEL_10_1, GPU_FEATURE_LEVEL_10_0}, GPU_OK, GPU_FEATURE_LEVEL_10_1},
        {{}, GPU_OK, GPU_FEATURE_LEVEL_11_0},
    };
    for (const GpuDriverType driver : {GpuDriverType::Hardware, GpuDriverType::Warp})
        for (const Case& test : cases) {
            CGpuDevice* device = nullptr;
            CGpuContext* context = nullptr;
            // Starts at the level the refused row expects, so a failing call that writes some
            // other level is noticed.
            GpuFeatureLevel obtained = GPU_FEATURE_LEVEL_9_1;
            EXPECT_EQ(Gpu_GetFactory()->CreateDevice(driver, test.levels.data(),
                                                     uint32_t(test.levels.size()), &device,
                                                     &obtained, &context),
                      test.result);
            EXPECT_EQ(obtained, test.obtained);
            EXPECT_EQ(device != nullptr, test.result == GPU_OK);
            // EXPECT_EQ does not stop the test, so a refused creation reaches this point with a
            // null pointer.
            if (device) {
                EXPECT_EQ(device->GetFeatureLevel(), test.obtained);
                device->Release();
            }
            if (context) context->Release();
        }
}

// The outputs are the window layer's displays; the offscreen driver has none, so the runner keeps
// its own display size.
TEST_F(GpuDevice, AdapterAndOutputsComeFromGlAndTheDisplays) {
    EXPECT_GT(std::string(device->GetAdapterDesc().description).size(), 0u);
    GpuOutputDesc output;
    const int32_t count = OsDisplay_Count();
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        OsDisplay display;
        ASSERT_TRUE(OsDisplay_Get(i, display));
        ASSERT_EQ(device->GetOutputDesc(uint32_t(i), &output), GPU_OK);
        EXPECT_EQ(std::vector<int32_t>({output.desktop.left, output.desktop.top,
                                        output.desktop.right, output.desktop.bottom}),
                  std::vector<int32_t>({display.bounds.left, display.bounds.top,
                                        display.bounds.right, display.bounds.bottom}));
    }
    // The index equal to the count is the first one past the end: with no displays it is 0, so
    // even the first output is not found.
    EXPECT_EQ(device->GetOutputDesc(uint32_t(count), &output), GPU_ERROR_NOT_FOUND);
    EXPECT_EQ(device->GetOutputDesc(64, &output), GPU_ERROR_NOT_FOUND);
}

TEST_F(GpuDevice, ShaderThatDoesNotCompileFailsWithALogOfItsOwnLines) {
    constexpr const char* kBroken = R"(#version 330 core
out vec4 target;
void main() {
    target = undeclared_value;
}
)";
    GpuHeld<CGpuPixelShader> pixel;
    EXPECT_EQ(device->CreatePixelShader({kBroken}, &pixel), GPU_E_FAIL);
    EXPECT_EQ(pixel.get(), nullptr);
    const std::string pixelLog = device->GetShaderLog();
    EXPECT_NE(pixelLog.find("undeclared_value"), std::string::npos) << pixelLog;
    // The error stands on line 4 of the source as given.
    EXPECT_TRUE(pixelLog.find("0:4(") != std::string::npos ||
                pixelLog.find("0(4)") != std::string::npos)
        << pixelLog;

    // Vertex shaders get a main of the layer's own; their lines still count as written.
    constexpr const char* kBrokenVertex = R"(#version 330 core
in vec3 in_position;
void main() {
    gl_Position = vec4(in_position, missing);
}
)";
    const GpuShaderInput input{"POSITION", 0, "in_position"};
    GpuHeld<CGpuVertexShader> vertex;
    EXPECT_EQ(device->CreateVertexShader({kBrokenVertex, &input, 1}, &vertex), GPU_E_FAIL);
    const std::string vertexLog = device->GetShaderLog();
    EXPECT_TRUE(vertexLog.find("0:4(") != std::string::npos ||
                vertexLog.find("0(4)") != std::string::npos)
        << vertexLog;

    // No source at all is a bad argument, unlike source that does not compile, which gives
    // GPU_E_FAIL.
    EXPECT_EQ(device->CreatePixelShader({nullptr}, &pixel), GPU_E_INVALIDARG);
}

TEST_F(GpuDevice, InputLayoutMustFeedEveryInputOfTheShader) {
    // Each input takes part in gl_Position, since a GLSL compiler may drop inputs that have no
    // effect and the layout would then have nothing to feed.
    constexpr const char* kVs = R"(#version 330 core
in vec3 in_position;
in vec4 in_colour;
in vec2 in_uv;
void main() {
    gl_Position = vec4(in_position + in_colour.xyz + vec3(in_uv, 0.0), 1.0);
}
)";
    const GpuShaderInput inputs[] = {
        {"POSITION", 0, "in_position"}, {"COLOR", 0, "in_colour"}, {"TEXCOORD", 1, "in_uv"}};
    GpuHeld<CGpuVertexShader> vs;
    ASSERT_EQ(device->CreateVertexShader({kVs, inputs, 3}, &vs), GPU_OK) << device->GetShaderLog();
    struct Case {
        std::vector<GpuInputElement> elements;
        GpuResult result;
    };
    // The offsets follow one packed vertex in slot 0: three floats end at byte 12, the colour at
    // 16 and two texture coordinates at 24, where the normal starts.
    const GpuInputElement position{"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0};
    const GpuInputElement colour{"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM, 0, 12};
    const GpuInputElement uv1{"TEXCOORD", 1, GPU_FORMAT_R32G32_FLOAT, 0, 16};
    const GpuInputElement uv0{"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT, 0, 16};
    const GpuInputElement normal{"NORMAL", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 24};
    const GpuInputElement lowerCase{"color", 0, GPU_FORMAT_R8G8B8A8_UNORM, 0, 12};
    // Block-compressed formats have no size per vertex. Name, index and offset equal those of
    // colour, so the format alone decides.
    const GpuInputElement badFormat{"COLOR", 0, GPU_FORMAT_BC1_UNORM, 0, 12};
    const Case cases[] = {
        {{position, colour, uv1}, GPU_OK},
        {{uv1, normal, colour, position}, GPU_OK},      // extra elements, any order
        {{position, lowerCase, uv1}, GPU_OK},           // semantics ignore case
        {{position, colour}, GPU_E_INVALIDARG},         // TEXCOORD1 missing
        {{position, colour, uv0}, GPU_E_INVALIDARG},    // wrong semantic index
        {{position, badFormat, uv1}, GPU_E_INVALIDARG}, // not a vertex format
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A new holder each round, so that a layout from an earlier case cannot stand in for the
        // null pointer a refusal must leave.
        GpuHeld<CGpuInputLayout> layout;
        EXPECT_EQ(device->CreateInputLayout(cases[i].elements.data(),
                                            uint32_t(cases[i].elements.size()), vs.get(), &layout),
                  cases[i].result)
            << "case " << i;
        EXPECT_EQ(layout.get() != nullptr, cases[i].result == GPU_OK) << "case " << i;
    }
}

TEST_F(GpuDevice, DescriptionsDirect3DRefusesAreRefused) {
    GpuTexture2DDesc plain;
    plain.width = 4;
    plain.height = 4;
    plain.format = GPU_FORMAT_R8G8B8A8_UNORM;
    plain.bindFlags = GPU_BIND_SHADER_RESOURCE;
    GpuHeld<CGpuTexture2D> texture;
    // The starting description has to be accepted, or the refusals below would prove nothing about
    // the field they change.
    ASSERT_EQ(device->CreateTexture2D(plain, nullptr, &texture), GPU_OK);

    auto refused = [&](GpuTexture2DDesc desc) {
        GpuHeld<CGpuTexture2D> made;
        return device->CreateTexture2D(desc, nullptr, &made) == GPU_E_INVALIDARG &&
               made.get() == nullptr;
    };
    GpuTexture2DDesc desc = plain;
    desc.width = 0;
    EXPECT_TRUE(refused(desc));
    desc = plain;
    // One more than 16384, the longest side of a 2D texture in Direct3D 11.
    desc.width = 16385;
    EXPECT_TRUE(refused(desc));
    desc = plain;
    // A 4 by 4 texture has three levels, 4x4, 2x2 and 1x1, so a fourth cannot exist.
    desc.mipLevels = 4;
    EXPECT_TRUE(refused(desc));
    desc = plain;
    desc.format = GPU_FORMAT_UNKNOWN;
    EXPECT_TRUE(refused(desc));
    desc = plain;
    desc.bindFlags = GPU_BIND_DEPTH_STENCIL;
    EXPECT_TRUE(refused(desc));
    desc = plain;
    desc.usage = GPU_USAGE_STAGING;
    EXPECT_TRUE(refused(desc)); // staging textures bind nothing

    // Views need the matching bind flag.
    GpuHeld<CGpuRenderTargetView> target;
    // The texture was made with the shader resource flag alone, so neither kind of view fits it.
    EXPECT_EQ(device->CreateRenderTargetView(texture.get(), nullptr, &target), GPU_E_INVALIDARG);
    GpuHeld<CGpuDepthStencilView> depth;
    EXPECT_EQ(device->CreateDepthStencilView(texture.get(), nullptr, &depth), GPU_E_INVALIDARG);

    // Maps: dynamic buffers for writing only, staging textures only.
    GpuMappedSubresource mapped;
    EXPECT_EQ(context->Map(texture.get(), 0, GPU_MAP_READ, &mapped), GPU_E_INVALIDARG);
    GpuHeld<CGpuBuffer> fixed = MakeVertexBuffer(nullptr, 64);
    EXPECT_EQ(context->Map(fixed.get(), 0, GPU_MAP_WRITE_DISCARD, &mapped), GPU_E_INVALIDARG);
    GpuHeld<CGpuBuffer> dynamic = MakeVertexBuffer(nullptr, 64, GPU_USAGE_DYNAMIC);
    EXPECT_EQ(context->Map(dynamic.get(), 0, GPU_MAP_READ, &mapped), GPU_E_INVALIDARG);

    GpuBlendDesc blend;
    // The cast stores a number that names no enumerator here, and the state is refused although
    // blending is left as the description defaults it.
    blend.renderTarget[0].srcBlend = GpuBlend(12);
    GpuHeld<CGpuBlendState> blendState;
    EXPECT_EQ(device->CreateBlendState(blend, &blendState), GPU_E_INVALIDARG);
}

TEST_F(GpuDevice, SamplerOfAnEarlierDescriptionIsTheSameObject) {
    GpuSamplerDesc plain;
    plain.filter = 0;
    plain.addressU = GPU_ADDRESS_WRAP;
    GpuHeld<CGpuSamplerState> first;
    ASSERT_EQ(device->CreateSamplerState(plain, &first), GPU_OK);
    // Kept for comparing the address only; it holds no reference.
    CGpuSamplerState* const made = first.get();
    // Still the same object once the caller has let go of it: the device keeps it.
    first.reset();
    GpuHeld<CGpuSamplerState> again;
    ASSERT_EQ(device->CreateSamplerState(plain, &again), GPU_OK);
    EXPECT_EQ(again.get(), made);

    // Any field that differs makes another sampler.
    std::vector<GpuSamplerDesc> others(6, plain);
    others[0].filter = GPU_FILTER_MAG_LINEAR;
    others[1].addressV = GPU_ADDRESS_MIRROR;
    others[2].mipLodBias = 0.5f;
    others[3].borderColour[3] = 1;
    others[4].minLod = 1;
    others[5].maxLod = 2;
    // Keeping all six alive means no address can be reused, so different pointers really are
    // different objects.
    std::vector<GpuHeld<CGpuSamplerState>> held(others.size());
    for (size_t i = 0; i < others.size(); ++i) {
        ASSERT_EQ(device->CreateSamplerState(others[i], &held[i]), GPU_OK);
        EXPECT_NE(held[i].get(), made) << "description " << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(held[i].get(), held[j].get()) << "descriptions " << j << " and " << i;
    }
}

// Blend, depth-stencil and rasterizer states: the same description gives the same object, kept
// once the caller let go of it; any field that differs gives another.
template <class Interface, class Desc, class Create>
void ExpectStatesKeptByDescription(const Desc& plain, const std::vector<Desc>& others,
                                   Create create) {
    // Interface appears in no parameter type, so callers name it, while Desc and Create are
    // deduced. Create is called with a description and the address of the pointer to fill.
    GpuHeld<Interface> first;
    ASSERT_EQ(create(plain, &first), GPU_OK);
    Interface* const made = first.get();
    first.reset();
    GpuHeld<Interface> again;
    ASSERT_EQ(create(plain, &again), GPU_OK);
    EXPECT_EQ(again.get(), made);
    std::vector<GpuHeld<Interface>> held(others.size());
    for (size_t i = 0; i < others.size(); ++i) {
        ASSERT_EQ(create(others[i], &held[i]), GPU_OK);
        EXPECT_NE(held[i].get(), made) << "description " << i;
    }
}

TEST_F(GpuDevice, StatesOfAnEarlierDescriptionAreTheSameObject) {
    // A lambda cannot capture a member of the fixture by name, so the pointer is copied into a
    // local first.
    CGpuDevice* d = device;
    GpuBlendDesc blend;
    std::vector<GpuBlendDesc> blends(3, blend);
    // A changed field must differ from its default, or the entry would describe the plain state
    // and get the same object back.
    blends[0].renderTarget[0].blendEnable = true;
    blends[1].renderTarget[0].writeMask = 0x7;
    blends[2].alphaToCoverage = true;
    ExpectStatesKeptByDescription<CGpuBlendState>(
        blend, blends, [d](const GpuBlendDesc& desc, CGpuBlendState** out) {
            return d->CreateBlendState(desc, out);
        });
    GpuDepthStencilDesc depth;
    std::vector<GpuDepthStencilDesc> depths(2, depth);
    depths[0].depthWrite = false;
    // Changes only the back face, so a comparison that stopped at the front face would return the
    // plain state by mistake.
    depths[1].backFace.passOp = GPU_STENCIL_OP_INCR_SAT;
    ExpectStatesKeptByDescription<CGpuDepthStencilState>(
        depth, depths, [d](const GpuDepthStencilDesc& desc, CGpuDepthStencilState** out) {
            return d->CreateDepthStencilState(desc, out);
        });
    GpuRasterizerDesc raster;
    std::vector<GpuRasterizerDesc> rasters(2, raster);
    rasters[0].cullMode = GPU_CULL_NONE;
    rasters[1].slopeScaledDepthBias = 0.5f;
    ExpectStatesKeptByDescription<CGpuRasterizerState>(
        raster, rasters, [d](const GpuRasterizerDesc& desc, CGpuRasterizerState** out) {
            return d->CreateRasterizerState(desc, out);
        });
}

} // namespace
