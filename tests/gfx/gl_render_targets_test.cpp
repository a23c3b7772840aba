// Several render targets at once on real OpenGL: a shader with four outputs draws one rectangle
// into the target of slot 0, the frame's own (the window's framebuffer when it has the window's
// size) or a surface, and into the surfaces bound in slots 1 to 3, each taking its output's
// colour.
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/gfx/gl_draw_helpers.h"

#include <algorithm>
#include <vector>

namespace {

const char* const kVertex = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 lf_Matrices[5];
void main() {
    gl_Position = lf_Matrices[4] * vec4(in_Position, 1.0);
}
)";

// Red, blue, green and yellow into the targets of slots 0 to 3.
const char* const kFragment = R"(#version 330 core
layout(location = 0) out vec4 out_Slot0;
layout(location = 1) out vec4 out_Slot1;
layout(location = 2) out vec4 out_Slot2;
layout(location = 3) out vec4 out_Slot3;
void main() {
    out_Slot0 = vec4(1.0, 0.0, 0.0, 1.0);
    out_Slot1 = vec4(0.0, 0.0, 1.0, 1.0);
    out_Slot2 = vec4(0.0, 1.0, 0.0, 1.0);
    out_Slot3 = vec4(1.0, 1.0, 0.0, 1.0);
}
)";

// The outputs' colours as surface pixels (0xAABBGGRR) and as screen pixels.
constexpr uint32_t kOutputs[4] = {0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF00FFFF};
constexpr uint32_t kBlack = 0xFF000000;

Pixel ScreenPixel(uint32_t word) {
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

struct TargetCase {
    const char* name;
    bool surfaceInSlot0;        // else the frame's own target
    std::vector<int32_t> slots; // the further slots given surfaces
};

class RenderTargetsTest : public GlBuiltinTest, public testing::WithParamInterface<TargetCase> {
  protected:
    std::unique_ptr<TV> Surface() {
        TV w = Real(kWidth), h = Real(kHeight);
        auto s = Call("surface_create", {&w, &h});
        TV black = Real(0), opaque = Real(1);
        Call("surface_set_target", {&s->v});
        Call("draw_clear_alpha", {&black, &opaque});
        Call("surface_reset_target");
        return s;
    }
    uint32_t At(RValue* surface, int32_t x, int32_t y) {
        TV px = Real(x), py = Real(y);
        return uint32_t(Number(Call("surface_getpixel_ext", {surface, &px, &py})));
    }
    // Binds the surface's colour texture in the slot of the current level (none for null); a
    // surface in slot 0 is its own depth target, as for surface_set_target.
    static void Set(int32_t slot, const std::unique_ptr<TV>* surface) {
        GPUTexture* texture =
            surface ? GR_Texture_GetGPU(GR_Surface_GetTexture(int32_t(Number(*surface)))) : nullptr;
        ASSERT_TRUE(GR_RenderTarget_Set(slot, texture, slot == 0 ? texture : nullptr));
    }
};

TEST_P(RenderTargetsTest, EachTargetTakesItsOutput) {
    const TargetCase& c = GetParam();
    datafile::DataFileWriter game;
    game.AddShader({"shd_four", 1, kVertex, kFragment, "", ""});
    Load(game);
    std::unique_ptr<TV> surfaces[4];
    for (auto& s : surfaces)
        s = Surface();
    ASSERT_TRUE(GR_D3D_BeginFrame());
    GR_D3D_Clear(kBlack, 1.0f, 0, 7);
    if (c.surfaceInSlot0) {
        ASSERT_TRUE(GR_RenderTarget_Push());
        Set(0, &surfaces[0]);
    }
    for (int32_t slot : c.slots)
        Set(slot, &surfaces[slot]);
    TV shader = Real(0);
    Call("shader_set", {&shader});
    DrawRectangle<TexturedVertex24>(VERTEX_FORMAT_TEXTURED, nullptr, 4, 4, 12, 12,
                                    [](float x, float y, float u, float v) {
                                        return TexturedVertex24{u, v, 0xFFFFFFFF, x, y, 0};
                                    });
    VertexBuilder_Flush();
    Call("shader_reset");
    if (c.surfaceInSlot0)
        GR_RenderTarget_Pop();
    else
        for (int32_t slot : c.slots)
            Set(slot, nullptr);
    EXPECT_EQ(TakeError(), "");

    const std::vector<Pixel> screen = ReadScreen();
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    const Pixel inside = screen[size_t(8 * kWidth + 8)], outside = screen[size_t(20 * kWidth + 20)];
    EXPECT_EQ(inside, ScreenPixel(c.surfaceInSlot0 ? kBlack : kOutputs[0])) << "the frame's target";
    EXPECT_EQ(outside, ScreenPixel(kBlack));
    if (c.surfaceInSlot0) {
        EXPECT_EQ(At(&surfaces[0]->v, 8, 8), kOutputs[0]) << "slot 0";
    }
    for (int32_t slot = 1; slot < 4; ++slot) {
        const bool set = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
        EXPECT_EQ(At(&surfaces[slot]->v, 8, 8), set ? kOutputs[slot] : kBlack) << "slot " << slot;
        EXPECT_EQ(At(&surfaces[slot]->v, 20, 20), kBlack) << "slot " << slot;
    }
    // The next frame draws and shows as usual.
    GR_D3D_EndFrame(true);
    ASSERT_TRUE(GR_D3D_BeginFrame());
    GR_D3D_Clear(0xFF00FF00, 1.0f, 0, 7);
    EXPECT_EQ(ReadScreen()[size_t(8 * kWidth + 8)], ScreenPixel(0xFF00FF00));
    GR_D3D_EndFrame(false);
}

INSTANTIATE_TEST_SUITE_P(Slots, RenderTargetsTest,
                         testing::Values(TargetCase{"FrameAndOneSurface", false, {1}},
                                         TargetCase{"FrameAndThreeSurfaces", false, {1, 2, 3}},
                                         TargetCase{"FrameAndTheLastSlot", false, {3}},
                                         TargetCase{"TwoSurfaces", true, {1}},
                                         TargetCase{"FourSurfaces", true, {1, 2, 3}}),
                         [](const testing::TestParamInfo<TargetCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
