// SDF fonts on llvmpipe: a FreeType font rasterised as distance fields draws through the three
// SDF shaders of the data file; an outline and a glow colour the pixels around the glyph, and
// the drop shadow draws beside it. The uniform values follow the settings.
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_sdf.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/text/text_draw.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/shaders/native_shader.h"
#include "tests/draw/font_test_game.h"
#include "tests/gfx/gl_fixture.h"

#include <fstream>
#include <sstream>

namespace {

// Renders the letter O from a FreeType font through the SDF shaders, reads the screen back and
// compares it pixel by pixel with a plain draw of the same letter. The fixture loads the shaders,
// adds the font and selects it; DrawO then produces one complete frame per call. The tests change
// font->effects between frames, and those settings last until changed again, so an effect has to
// be switched off before the next is judged alone. The last test needs no device and checks the
// arithmetic from settings to uniforms.
constexpr uint32_t kBlack = 0xFF000000;

std::string ReadAsset(const char* name) {
    std::ifstream in(std::string(ASSETS_DIR "/shaders/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SDFDrawTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves just that function, so the failure has to
        // be checked here before the device is used.
        if (HasFatalFailure()) return;
        TextureLoadManager_Create();
        g_TextureLoadManager->async = 0;
        datafile::DataFileWriter writer;
        const std::string vertex = ReadAsset("sdf.vsh");
        // The three programs share one vertex shader and differ in their fragment shaders. The
        // names matter, as the tests look the shaders up by them.
        writer.AddShader({"__vv_sdf_shader", 1, vertex, ReadAsset("sdf.fsh"), "", ""});
        writer.AddShader(
            {"__vv_sdf_effect_shader", 1, vertex, ReadAsset("sdf_effect.fsh"), "", ""});
        writer.AddShader({"__vv_sdf_blur_shader", 1, vertex, ReadAsset("sdf_blur.fsh"), "", ""});
        FontGame_Load(writer);
        font = Font_Get(Font_AddFile("DejaVuSans.ttf", 20, false, false, 32, 127));
        ASSERT_NE(font, nullptr) << console;
        font->SetSDF(true);
        // The font just added is the last in the table, so its index is the count less one.
        GR_Text_SetFont(Font_Count() - 1);
        GR_Draw_SetColourWord(0xFFFFFFFF);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the game with its fonts and textures, then the manager, then
        // the device.
        FontGame_Unload();
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
        GlDeviceTest::TearDown();
    }
    // Returns the screen row by row, kWidth pixels to a row. The clear to black means that any lit
    // channel comes from the text, and the pixels are read before the frame ends.
    std::vector<Pixel> DrawO(float x, float y) {
        EXPECT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(kBlack, 1.0f, 0, 7);
        GR_Text_Draw(x, y, "O", -1, -1);
        std::vector<Pixel> screen = ReadScreen();
        GR_D3D_EndFrame(false);
        return screen;
    }
    // Chebyshev distance of every pixel to the nearest pixel of the mask (0 inside).
    static std::vector<int32_t> Distances(const std::vector<bool>& mask) {
        // With an empty mask all cells keep 1000.
        std::vector<int32_t> d(mask.size(), 1000);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                if (!mask[size_t(y * kWidth + x)]) continue;
                for (int32_t yy = 0; yy < kHeight; ++yy)
                    for (int32_t xx = 0; xx < kWidth; ++xx) {
                        // The larger of the two steps counts: a pixel 3 across and 2 down is at
                        // distance 3, and a diagonal neighbour at 1.
                        const int32_t k = std::max(std::abs(xx - x), std::abs(yy - y));
                        int32_t& cell = d[size_t(yy * kWidth + xx)];
                        if (k < cell) cell = k;
                    }
            }
        return d;
    }
    // Belongs to the font table, which FontGame_Unload shuts down, so the fixture does not delete
    // it.
    CFontLF* font = nullptr;
};

TEST_F(SDFDrawTest, TheThreeShadersCompileAndFindTheirUniforms) {
    for (const char* name : {"__vv_sdf_shader", "__vv_sdf_effect_shader", "__vv_sdf_blur_shader"}) {
        const int32_t index = Shader_FindByName(name);
        // Stops here on a missing shader, because the index is used for Shader_Get next.
        ASSERT_GE(index, 0) << name;
        EXPECT_GE(Shader_Get(index)->nativeShader, 0) << name << console;
    }
    ShaderRecord* effect = Shader_Get(Shader_FindByName("__vv_sdf_effect_shader"));
    for (const char* u :
         {"lf_SDF_DrawGlow", "lf_SDF_Glow_MinMax", "lf_SDF_Glow_Col", "lf_SDF_DrawOutline",
          "lf_SDF_Outline_Thresh", "lf_SDF_Outline_Col", "lf_SDF_Core_Thresh", "lf_SDF_Core_Col"})
        EXPECT_GE(Shader_GetUniform(effect, u), 0) << u;
}

TEST_F(SDFDrawTest, OutlineAndGlowColourThePixelsAroundTheGlyph) {
    const std::vector<Pixel> plain = DrawO(16, 4);
    std::vector<bool> core(plain.size());
    int32_t inked = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        // Half-lit edge pixels count as glyph from 129 up; the dimmer ones fall into the ring
        // around it.
        core[i] = plain[i].r > 128;
        inked += core[i];
    }
    // Without enough glyph pixels the distances below would say nothing about the effects.
    ASSERT_GT(inked, 40) << "the plain SDF glyph draws";
    const std::vector<int32_t> distance = Distances(core);

    font->effects.enabled = true;
    font->effects.outlineEnabled = true;
    // The outline reaches 3 pixels, so distances 1 and 2 must be red and anything beyond 6 dark.
    // Distances 3 to 6, where it ends, are left unjudged.
    font->effects.outlineDistance = 3;
    font->effects.outlineColour = 0x0000FF; // red
    const std::vector<Pixel> outlined = DrawO(16, 4);
    int32_t ring = 0, redRing = 0, farLit = 0;
    for (size_t i = 0; i < outlined.size(); ++i) {
        if (distance[i] == 1 || distance[i] == 2) {
            ++ring;
            redRing += outlined[i].r > 150 && outlined[i].g < 80;
        }
        if (distance[i] > 6) farLit += outlined[i].r > 20;
        // Just the fully lit pixels have to stay white, since partly covered edge pixels may blend
        // with the red.
        if (distance[i] == 0 && plain[i].r > 250) {
            EXPECT_GT(outlined[i].g, 200) << i;
        }
    }
    ASSERT_GT(ring, 20);
    // Integer arithmetic: a ring of 25 pixels gives 22, so at least 23 must be red.
    EXPECT_GT(redRing, ring * 9 / 10) << "the ring just outside the glyph is the outline's";
    EXPECT_EQ(farLit, 0);

    font->effects.outlineEnabled = false;
    font->effects.glowEnabled = true;
    font->effects.glowStart = 0;
    // The glow runs from 0 to 7 pixels. The band at 2 to 4 lies well inside it, and beyond 12
    // green must be exactly 0.
    font->effects.glowEnd = 7;
    font->effects.glowColour = 0x00FF00; // green
    const std::vector<Pixel> glowing = DrawO(16, 4);
    int32_t band = 0, greenBand = 0;
    for (size_t i = 0; i < glowing.size(); ++i) {
        if (distance[i] >= 2 && distance[i] <= 4) {
            ++band;
            greenBand += glowing[i].g > 20 && glowing[i].r < 20;
        }
        if (distance[i] > 12) {
            EXPECT_EQ(glowing[i].g, 0) << i;
        }
    }
    // An empty band fails as well, since 0 is not greater than 0.
    EXPECT_GT(greenBand, band * 9 / 10) << "the glow fades out from the glyph";
    EXPECT_EQ(console, "");
}

TEST_F(SDFDrawTest, TheDropShadowDrawsFirstAtItsOffset) {
    const std::vector<Pixel> plain = DrawO(10, 4);
    font->effects.enabled = true;
    font->effects.dropShadowEnabled = true;
    // The vertical offset is left alone, so a pixel is compared with the one 20 to its right in
    // the same row.
    font->effects.dropShadowOffsetX = 20;
    font->effects.dropShadowColour = 0xFF0000; // blue
    EXPECT_TRUE(Font_SDFShadowPassNeeded(font, nullptr));
    const std::vector<Pixel> shadowed = DrawO(10, 4);
    int32_t moved = 0;
    // The limit on x keeps the shifted index from running into the next row.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x + 20 < kWidth; ++x) {
            const Pixel& source = plain[size_t(y * kWidth + x)];
            const Pixel& target = shadowed[size_t(y * kWidth + x + 20)];
            const Pixel& over = plain[size_t(y * kWidth + x + 20)];
            // Takes lit glyph pixels whose shifted place is dark in the plain draw. Where the
            // letter itself covers the shadow, blue could not be seen.
            if (source.r > 200 && over.r < 10) {
                EXPECT_GT(target.b, 150) << x + 20 << "," << y;
                EXPECT_LT(target.r, 60) << x + 20 << "," << y;
                ++moved;
            }
        }
    // Makes sure the loop really compared pixels.
    EXPECT_GT(moved, 20);
}

TEST(FontSDF, ThresholdsAndUniformsFollowTheSettings) {
    // The threshold is 0.5 - distance / (2 × spread): 4 at spread 8 gives 0.5 - 4/16 = 0.25.
    // Distances of 100 and -100 would give -5.75 and 6.75 and are held at 0.001 and 0.9999.
    EXPECT_FLOAT_EQ(Font_SDFThreshold(0, 8), 0.5f);
    EXPECT_FLOAT_EQ(Font_SDFThreshold(4, 8), 0.25f);
    EXPECT_FLOAT_EQ(Font_SDFThreshold(100, 8), 0.001f);
    EXPECT_FLOAT_EQ(Font_SDFThreshold(-100, 8), 0.9999f);
    FontEffectParams p;
    // Thickness moves the other edges outwards too: the glow's 1 and 5 become 2 and 6 in the
    // expected values.
    p.thickness = 1;
    p.glowEnabled = true;
    p.glowStart = 1;
    p.glowEnd = 5;
    p.glowColour = 0x00FF80;
    p.glowAlpha = 0.5f;
    p.dropShadowSoftness = 4;
    const SDFEffectUniforms u = Font_SDFUniforms(p, 8);
    EXPECT_EQ(u.drawGlow, 1);
    EXPECT_EQ(u.drawOutline, 0);
    // The far end of the glow gives the minimum, because field values fall with distance from the
    // glyph: 0.125 at the end, 0.375 at the start.
    EXPECT_FLOAT_EQ(u.glowMinMax[0], 0.5f - 6.0f / 16);
    EXPECT_FLOAT_EQ(u.glowMinMax[1], 0.5f - 2.0f / 16);
    // Colours keep red in the low byte, so 0x80 is the red part.
    EXPECT_FLOAT_EQ(u.glowColour[0], 128.0f / 255);
    EXPECT_FLOAT_EQ(u.glowColour[1], 1);
    EXPECT_FLOAT_EQ(u.glowColour[2], 0);
    EXPECT_FLOAT_EQ(u.glowColour[3], 0.5f);
    EXPECT_FLOAT_EQ(u.coreThreshold, 0.5f - 1.0f / 16);
    // Half the softness is taken to either side of the thickness: 1 + 2 = 3 gives 0.3125 and 1 - 2
    // = -1 gives 0.5625.
    EXPECT_FLOAT_EQ(u.blurMinMax[0], 0.5f - 3.0f / 16);
    EXPECT_FLOAT_EQ(u.blurMinMax[1], 1 - ((1.0f - 2.0f) / 16 + 0.5f));
}

} // namespace
