// The state cache: the translation tables, which state objects and constant buffers a change
// remakes, and what the built-in shaders' buffers hold.
#include "runner/draw/gpu/light_table.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/state_translate.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "tests/gfx/gfx_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

using StateCache = GfxTest;

// Runs without the fixture, because the translation functions are called directly with plain
// numbers. One number goes through five tables at once, although it means something different in
// each: 2 is the factor one, the operation subtract, the comparison less and the stencil operation
// zero.
TEST(StateTranslate, EveryValueMapsAsTheTablesSay) {
    struct Case {
        uint32_t value;
        GpuBlend colour, alpha;
        GpuBlendOp op;
        GpuComparison comparison;
        GpuStencilOp stencil;
    };
    // Numbers a table does not know fall back to a fixed result: factor zero, operation add,
    // comparison always, stencil keep. Rows 0, 12 and 16 show all of these together. Colour
    // factors turn into their alpha counterparts in the alpha column, as in row 3, because
    // Direct3D 11 does not accept colour factors for alpha.
    const Case cases[] = {
        {0, GPU_BLEND_ZERO, GPU_BLEND_ZERO, GPU_BLEND_OP_ADD, GPU_COMPARISON_ALWAYS,
         GPU_STENCIL_OP_KEEP},
        {1, GPU_BLEND_ZERO, GPU_BLEND_ZERO, GPU_BLEND_OP_REV_SUBTRACT, GPU_COMPARISON_NEVER,
         GPU_STENCIL_OP_KEEP},
        {2, GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLEND_OP_SUBTRACT, GPU_COMPARISON_LESS,
         GPU_STENCIL_OP_ZERO},
        {3, GPU_BLEND_SRC_COLOR, GPU_BLEND_SRC_ALPHA, GPU_BLEND_OP_MIN, GPU_COMPARISON_EQUAL,
         GPU_STENCIL_OP_REPLACE},
        {4, GPU_BLEND_INV_SRC_COLOR, GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_OP_MAX,
         GPU_COMPARISON_LESS_EQUAL, GPU_STENCIL_OP_INCR_SAT},
        {5, GPU_BLEND_SRC_ALPHA, GPU_BLEND_SRC_ALPHA, GPU_BLEND_OP_ADD, GPU_COMPARISON_GREATER,
         GPU_STENCIL_OP_DECR_SAT},
        {6, GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_OP_ADD,
         GPU_COMPARISON_NOT_EQUAL, GPU_STENCIL_OP_INVERT},
        {7, GPU_BLEND_DEST_ALPHA, GPU_BLEND_DEST_ALPHA, GPU_BLEND_OP_ADD,
         GPU_COMPARISON_GREATER_EQUAL, GPU_STENCIL_OP_INCR},
        {8, GPU_BLEND_INV_DEST_ALPHA, GPU_BLEND_INV_DEST_ALPHA, GPU_BLEND_OP_ADD,
         GPU_COMPARISON_ALWAYS, GPU_STENCIL_OP_DECR},
        {9, GPU_BLEND_DEST_COLOR, GPU_BLEND_DEST_ALPHA, GPU_BLEND_OP_ADD, GPU_COMPARISON_ALWAYS,
         GPU_STENCIL_OP_KEEP},
        {10, GPU_BLEND_INV_DEST_COLOR, GPU_BLEND_INV_DEST_ALPHA, GPU_BLEND_OP_ADD,
         GPU_COMPARISON_ALWAYS, GPU_STENCIL_OP_KEEP},
        {11, GPU_BLEND_SRC_ALPHA_SAT, GPU_BLEND_SRC_ALPHA_SAT, GPU_BLEND_OP_ADD,
         GPU_COMPARISON_ALWAYS, GPU_STENCIL_OP_KEEP},
        {12, GPU_BLEND_ZERO, GPU_BLEND_ZERO, GPU_BLEND_OP_ADD, GPU_COMPARISON_ALWAYS,
         GPU_STENCIL_OP_KEEP},
        {14, GPU_BLEND_BLEND_FACTOR, GPU_BLEND_BLEND_FACTOR, GPU_BLEND_OP_ADD,
         GPU_COMPARISON_ALWAYS, GPU_STENCIL_OP_KEEP},
        {15, GPU_BLEND_INV_BLEND_FACTOR, GPU_BLEND_INV_BLEND_FACTOR, GPU_BLEND_OP_ADD,
         GPU_COMPARISON_ALWAYS, GPU_STENCIL_OP_KEEP},
        {16, GPU_BLEND_ZERO, GPU_BLEND_ZERO, GPU_BLEND_OP_ADD, GPU_COMPARISON_ALWAYS,
         GPU_STENCIL_OP_KEEP},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StateTranslate_ColourBlend(c.value), c.colour) << c.value;
        EXPECT_EQ(StateTranslate_AlphaBlend(c.value), c.alpha) << c.value;
        EXPECT_EQ(StateTranslate_BlendOp(c.value), c.op) << c.value;
        EXPECT_EQ(StateTranslate_Comparison(c.value), c.comparison) << c.value;
        EXPECT_EQ(StateTranslate_StencilOp(c.value), c.stencil) << c.value;
    }
    EXPECT_EQ(StateTranslate_CullMode(1), GPU_CULL_FRONT);
    EXPECT_EQ(StateTranslate_CullMode(2), GPU_CULL_BACK);
    EXPECT_EQ(StateTranslate_CullMode(3), GPU_CULL_NONE);
    EXPECT_EQ(StateTranslate_FillMode(1), GPU_FILL_WIREFRAME);
    EXPECT_EQ(StateTranslate_FillMode(2), GPU_FILL_WIREFRAME);
    EXPECT_EQ(StateTranslate_FillMode(3), GPU_FILL_SOLID);
    EXPECT_EQ(StateTranslate_Address(0), GPU_ADDRESS_WRAP);
    EXPECT_EQ(StateTranslate_Address(5), GPU_ADDRESS_CLAMP);
    // The result is a set of bits: 0x15 is 0x10 + 0x04 + 0x01, and the second argument alone
    // supplies 0x10. A third argument of 2 selects anisotropic filtering even when the other two
    // are 0.
    EXPECT_EQ(StateTranslate_Filter(1, 1, 1), 0x15u);
    EXPECT_EQ(StateTranslate_Filter(0, 1, 0), 0x10u);
    EXPECT_EQ(StateTranslate_Filter(0, 0, 2), GPU_FILTER_ANISOTROPIC);
}

// Draws one untextured triangle.
void DrawTriangle() {
    std::memset(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3), 0,
                48);
    VertexBuilder_Flush();
}

// Gives -1 for a buffer that does not exist, to tell it apart from one that exists with 0 uploads.
int32_t Uploads(RecBuffer* buffer) {
    return buffer ? buffer->uploads : -1;
}

// The first draw uploads whatever is due after Init, so the counts taken after it isolate the fog
// change. Vertex slot 0 holds the matrices, vertex slot 1 the vertex material and pixel slot 0 the
// pixel material.
TEST_F(StateCache, FogColourAloneReuploadsOnlyThePixelMaterial) {
    Init();
    DrawTriangle();
    RecContext& c = Context();
    const int32_t vertexMaterial = Uploads(c.vsBuffers[1]);
    const int32_t matrices = Uploads(c.vsBuffers[0]);
    const int32_t pixel = Uploads(c.psBuffers[0]);
    gpu.events.clear();
    // Red is in the low byte: 0x00FF8000 gives red 0, green 0x80 = 128 / 255 and blue 0xFF = 1. In
    // the pixel material the colour starts at byte 4.
    RenderStateManager::SetRenderState(RS_FOGCOLOR, 0x00FF8000);
    DrawTriangle();
    EXPECT_EQ(Uploads(c.psBuffers[0]), pixel + 1);
    EXPECT_EQ(Uploads(c.vsBuffers[1]), vertexMaterial);
    EXPECT_EQ(Uploads(c.vsBuffers[0]), matrices);
    EXPECT_TRUE(gpu.events.empty()) << "no state object was remade";
    float colour[3];
    std::memcpy(colour, c.psBuffers[0]->bytes.data() + 4, sizeof colour);
    EXPECT_FLOAT_EQ(colour[0], 0.0f);
    EXPECT_FLOAT_EQ(colour[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);

    // A blend change remakes the blend object alone.
    RenderStateManager::SetRenderState(RS_DESTBLEND, 2);
    DrawTriangle();
    EXPECT_EQ(gpu.events, std::vector<std::string>{"CreateBlendState"});
}

TEST_F(StateCache, AGameShaderDrawLeavesTheBuiltInBuffersDue) {
    Init();
    DrawTriangle();
    RecContext& c = Context();
    const int32_t before = Uploads(c.vsBuffers[0]);
    // Flushing with false applies the blend change and clears its bit, but keeps the constant
    // buffer bit set. The later flush with true can then still upload the matrices; clearing the
    // bit too early would leave the built-in shaders with old values.
    GR_StateCache_MarkDirty(STATE_DIRTY_CONSTANT_BUFFERS | STATE_DIRTY_BLEND);
    GR_StateCache_Flush(false);
    EXPECT_EQ(Uploads(c.vsBuffers[0]), before);
    EXPECT_EQ(g_StateCache.dirty, STATE_DIRTY_CONSTANT_BUFFERS);
    GR_StateCache_Flush(true);
    EXPECT_EQ(Uploads(c.vsBuffers[0]), before + 1);
    EXPECT_EQ(g_StateCache.dirty, 0u);
}

TEST_F(StateCache, ASamplerIsMadeOnlyForAStageWithATexture) {
    Init();
    DrawTriangle();
    gpu.events.clear();
    // The setting reaches the cache's values even though stage 2 has no texture; only the making
    // of the sampler object waits.
    RenderStateManager::SetSamplerState(2, SS_ADDRESSV, 0);
    DrawTriangle();
    EXPECT_EQ(std::count(gpu.events.begin(), gpu.events.end(), "CreateSamplerState"), 0);
    EXPECT_EQ(g_StateCache.values.addressV[2], 0u);
    // Setting a texture is enough to make the waiting sampler at the next draw, with no further
    // sampler change. The recorded call starts at slot 0 and covers 3 slots, so it includes stage
    // 2.
    GR_Texture_SetStage(2, g_DefaultStageTexture);
    DrawTriangle();
    EXPECT_EQ(std::count(gpu.events.begin(), gpu.events.end(), "CreateSamplerState"), 1);
    EXPECT_EQ(Context().Calls("PSSetSamplers").back(), "PSSetSamplers 0 3");
    GR_Texture_SetStage(2, nullptr);
}

TEST_F(StateCache, VertexMaterialHoldsTheReciprocalFogRange) {
    Init();
    struct Case {
        float start, end, reciprocal;
    };
    // The reciprocal is 1 / (end - start), so 0 to 4 gives 0.25. An empty range (10 to 10) or a
    // reversed one (10 to 5) gives 1 instead of a division by zero or a negative factor.
    for (const Case& c : {Case{10, 10, 1.0f}, Case{10, 5, 1.0f}, Case{0, 4, 0.25f}}) {
        // Render states are 32-bit integers, so a float is passed as its bit pattern; a numeric
        // conversion would store a different value.
        uint32_t bits;
        std::memcpy(&bits, &c.start, 4);
        RenderStateManager::SetRenderState(RS_FOGSTART, bits);
        std::memcpy(&bits, &c.end, 4);
        RenderStateManager::SetRenderState(RS_FOGEND, bits);
        RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
        DrawTriangle();
        // Mirrors the first 16 bytes of the vertex material, so the order and size of these fields
        // must match the buffer.
        struct {
            uint32_t lighting, fog;
            float start, reciprocal;
        } material;
        std::memcpy(&material, Context().vsBuffers[1]->bytes.data(), sizeof material);
        EXPECT_EQ(material.fog, 1u);
        EXPECT_EQ(material.start, c.start);
        EXPECT_EQ(material.reciprocal, c.reciprocal) << c.start << " " << c.end;
    }
}

TEST_F(StateCache, MatricesAndLightsReachTheirBuffers) {
    Init();
    Matrix world = Matrix_Identity();
    world.m[3][0] = 5;
    GR_SetMatrix(MATRIX_WORLD, world);
    g_Lights[2] = {1, LIGHT_DIRECTIONAL, 0, 0, 1, 0, 0.5f, 0.25f, 1, 1};
    g_Lights[5] = {1, LIGHT_POINT, 10, 20, 30, 40, 1, 0, 0, 1};
    g_AmbientColour[0] = 0.125f;
    // The lights and the ambient colour are written straight into globals, which tells the cache
    // nothing, so the lights have to be marked dirty by hand.
    GR_StateCache_MarkDirty(STATE_DIRTY_LIGHTS);
    RenderStateManager::SetLightingEnabled(1);
    std::memset(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, nullptr, VERTEX_FORMAT_NORMAL, 3), 0,
                108);
    VertexBuilder_Flush();
    RecContext& c = Context();
    // Three matrices of 16 floats make 192 bytes. World comes first, so its m[3][0] is float 12;
    // world-view-projection is the third and starts at float 32.
    ASSERT_EQ(c.vsBuffers[0]->bytes.size(), 192u);
    float matrices[48];
    std::memcpy(matrices, c.vsBuffers[0]->bytes.data(), sizeof matrices);
    EXPECT_EQ(matrices[12], 5.0f) << "world, row 3";
    Matrix expected;
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(matrices[32 + i], (&expected.m[0][0])[i]);

    // 528 bytes are 132 floats: 4 for the ambient colour, then 8 directional and 8 point lights of
    // 8 floats each. A light keeps its table index within its own group, so directional 2 starts
    // at float 4 + 16 = 20 and point 5 at 4 + 13 x 8 = 108.
    ASSERT_EQ(c.vsBuffers[2]->bytes.size(), 528u);
    float lights[132];
    std::memcpy(lights, c.vsBuffers[2]->bytes.data(), sizeof lights);
    EXPECT_EQ(lights[0], 0.125f);
    const float* directional2 = lights + 4 + 2 * 8;
    EXPECT_EQ(std::vector<float>(directional2, directional2 + 8),
              (std::vector<float>{0, 0, 1, 0, 0.5f, 0.25f, 1, 1}));
    const float* point5 = lights + 4 + (8 + 5) * 8;
    EXPECT_EQ(std::vector<float>(point5, point5 + 8),
              (std::vector<float>{10, 20, 30, 40, 1, 0, 0, 1}));
    // A slot without a light of its kind still holds a direction, but its colour is all zero, so
    // it adds no light.
    const float* unused = lights + 4 + 5 * 8; // directional 5: a point light is there
    EXPECT_EQ(std::vector<float>(unused, unused + 8), (std::vector<float>{0, 1, 0, 1, 0, 0, 0, 0}));
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertexShader->desc.constantBufferCount, 3u) << "the lit shader";
    // The light table and ambient colour are globals that outlive the test, so they are put back
    // for the tests that follow.
    g_Lights[2] = g_Lights[5] = LightEntry();
    g_AmbientColour[0] = 0;
}

} // namespace
