// The eight built-in shaders on real OpenGL: all compile, and each pair draws once, with the
// alpha test, fog and one directional light visible in the pixels.
#include "runner/draw/gpu/light_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/shaders/builtin_shaders.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "tests/gfx/gl_draw_helpers.h"
#include "tests/gfx/gl_fixture.h"

#include <cstring>

namespace {

constexpr uint32_t kClearColour = 0xFF000000;
const Pixel kCleared = {0, 0, 0, 255};

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Pixel At(const std::vector<Pixel>& screen, int32_t x, int32_t y, int32_t width) {
    return screen[size_t(y * width + x)];
}

void DrawNormalRectangle(float left, float top, float right, float bottom, uint32_t colour) {
    DrawRectangle<NormalVertex36>(VERTEX_FORMAT_NORMAL, nullptr, left, top, right, bottom,
                                  [colour](float x, float y, float u, float v) {
                                      return NormalVertex36{x, y, 0, 0, 0, -1, colour, u, v};
                                  });
}

TEST_F(GlDeviceTest, AllEightBuiltInShadersCompile) {
    for (int pair = 0; pair < BUILTIN_PAIR_COUNT; ++pair) {
        EXPECT_NE(g_BuiltInShaders.vertex[pair], nullptr) << pair;
        EXPECT_NE(g_BuiltInShaders.pixel[pair], nullptr) << pair;
        EXPECT_NE(g_BuiltInShaders.plainPixel[pair], nullptr) << pair;
    }
    EXPECT_NE(g_BuiltInShaders.layout16, nullptr);
    EXPECT_NE(g_BuiltInShaders.layout24, nullptr);
    EXPECT_NE(g_BuiltInShaders.layout36, nullptr);
    EXPECT_EQ(console, "");
}

TEST_F(GlDeviceTest, TheAlphaTestDiscardsAtOrBelowTheReference) {
    GR_D3D_BeginFrame();
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 128);
    DrawColourRectangle(0, 0, 32, 48, 0x6400FF00);  // alpha 100: discarded
    DrawColourRectangle(32, 0, 64, 48, 0xC800FF00); // alpha 200: drawn
    const std::vector<Pixel> screen = ReadScreen();
    EXPECT_EQ(At(screen, 10, 20, kWidth), kCleared);
    EXPECT_EQ(At(screen, 50, 20, kWidth), (Pixel{0, 255, 0, 200}));
    GR_D3D_EndFrame(false);
    EXPECT_EQ(console, "");
}

TEST_F(GlDeviceTest, FogBlendsTowardsTheFogColourByViewDepth) {
    GR_D3D_BeginFrame();
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    // The 2D view puts z = 0 at view depth 16000: halfway from 15000 to 17000.
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    RenderStateManager::SetRenderState(RS_FOGCOLOR, 0x00FF0000);
    RenderStateManager::SetRenderState(RS_FOGSTART, FloatBits(15000));
    RenderStateManager::SetRenderState(RS_FOGEND, FloatBits(17000));
    DrawColourRectangle(0, 0, 64, 48, 0xFF0000FF);
    const std::vector<Pixel> screen = ReadScreen();
    EXPECT_TRUE(Near(At(screen, 30, 30, kWidth), Pixel{128, 0, 128, 255}, 2))
        << At(screen, 30, 30, kWidth);
    GR_D3D_EndFrame(false);
}

// Draws with the alpha test and fog off go through a pixel stage without them: turning either
// on or off between batches of one frame must change what the next batch draws.
TEST_F(GlDeviceTest, TheAlphaTestAndFogFollowTheirStatesFromBatchToBatch) {
    struct Step {
        uint32_t alphaTest, fog;
        Pixel expected;
    };
    const Step steps[] = {
        {0, 0, {0, 255, 0, 100}},   // drawn as it is
        {1, 0, kCleared},           // alpha 100 at or below 128: discarded
        {0, 0, {0, 255, 0, 100}},   // off again: drawn
        {0, 1, {128, 128, 0, 100}}, // fogged halfway to red
        {1, 1, kCleared},           // both on
        {0, 0, {0, 255, 0, 100}},
    };
    GR_D3D_BeginFrame();
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 128);
    RenderStateManager::SetRenderState(RS_FOGCOLOR, 0x000000FF);
    RenderStateManager::SetRenderState(RS_FOGSTART, FloatBits(15000));
    RenderStateManager::SetRenderState(RS_FOGEND, FloatBits(17000));
    float left = 0;
    for (const Step& step : steps) {
        RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, step.alphaTest);
        RenderStateManager::SetRenderState(RS_FOGENABLE, step.fog);
        DrawColourRectangle(left, 0, left + 10, 48, 0x6400FF00);
        left += 10;
    }
    const std::vector<Pixel> screen = ReadScreen();
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_TRUE(Near(At(screen, int32_t(i) * 10 + 5, 20, kWidth), steps[i].expected, 2))
            << "step " << i << ": " << At(screen, int32_t(i) * 10 + 5, 20, kWidth);
    GR_D3D_EndFrame(false);
    EXPECT_EQ(console, "");
}

TEST_F(GlDeviceTest, TheNormalPairsDrawUnlitAndLitByOneDirectionalLight) {
    GR_D3D_BeginFrame();
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    DrawNormalRectangle(0, 0, 32, 48, 0xFF00FF00);
    VertexBuilder_Flush();

    g_Lights[0] = {1, LIGHT_DIRECTIONAL, 0, 0, 1, 0, 0.5f, 0.25f, 1.0f, 1.0f};
    g_AmbientColour[0] = g_AmbientColour[1] = g_AmbientColour[2] = 0.1f;
    g_AmbientColour[3] = 1.0f;
    GR_StateCache_MarkDirty(STATE_DIRTY_LIGHTS);
    RenderStateManager::SetLightingEnabled(1);
    DrawNormalRectangle(32, 0, 64, 48, 0xFFFFFFFF);
    const std::vector<Pixel> screen = ReadScreen();
    EXPECT_EQ(At(screen, 10, 20, kWidth), (Pixel{0, 255, 0, 255})) << "unlit: the vertex colour";
    // The light faces the surface: its colour, plus the ambient, times white.
    EXPECT_TRUE(Near(At(screen, 50, 20, kWidth), Pixel{153, 89, 255, 255}, 2))
        << At(screen, 50, 20, kWidth);
    GR_D3D_EndFrame(false);
    g_Lights[0] = LightEntry();
    for (float& channel : g_AmbientColour)
        channel = 0;
    EXPECT_EQ(console, "");
}

} // namespace
