// A sequence's text tracks drawn through the room's draw pass on the real device: the glow,
// outline and drop shadow that a track's effect tracks set show around its text in a
// distance-field font and not around the plain text beside it; a font that is not a
// distance-field font draws both texts alike.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/run/frame/frame.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_playback.h"
#include "tests/layer/layer_gl_fixture.h"
#include "tests/sequence/text_track_game.h"
#include "tests/support/game_load.h"

namespace {

constexpr int32_t kShift = kStyledX - kPlainX;

class TextTrackTest : public LayerGlTest {
  protected:
    void TearDown() override {
        Run_FreeLiveRooms();
        Sequence_Shutdown();
        GR_Text_Shutdown();
        Font_Shutdown();
        LayerGlTest::TearDown();
    }

    // Loads the game with the styled text's effect tracks and a 20-pixel font, a distance-field
    // one when asked, starts the room, runs a step and draws a frame.
    std::vector<Pixel> Draw(const std::vector<TextEffectTrack>& effects, bool sdf) {
        const std::vector<uint8_t> file = TextTrackGame_Build(effects, ASSETS_DIR "/shaders");
        EXPECT_TRUE(TestGame_Load(file, TestGame_FillWithoutCode));
        CFontLF* font = Font_Get(Font_AddFile("DejaVuSans.ttf", 20, false, false, 32, 127));
        EXPECT_EQ(Font_Count(), 1) << "the text keys name font 0";
        if (!font) return {};
        font->SetSDF(sdf);
        EXPECT_TRUE(Sequence_Prepare());
        ObjectLists_Build(0);
        Room_Start(0, false);
        Run_Update();
        EXPECT_TRUE(GR_D3D_BeginFrame());
        Run_DrawAll();
        std::vector<Pixel> screen = ReadScreen();
        GR_D3D_EndFrame(false);
        return screen;
    }

    static const Pixel& At(const std::vector<Pixel>& screen, int32_t x, int32_t y) {
        return screen[size_t(y * kWidth + x)];
    }

    // Chebyshev distance of every pixel left of the styled column to the plain text's ink
    // (0 on it).
    static std::vector<int32_t> PlainDistances(const std::vector<Pixel>& screen) {
        std::vector<int32_t> d(screen.size(), 1000);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kShift; ++x) {
                if (At(screen, x, y).r <= 128) continue;
                for (int32_t yy = 0; yy < kHeight; ++yy)
                    for (int32_t xx = 0; xx < kShift; ++xx) {
                        int32_t& cell = d[size_t(yy * kWidth + xx)];
                        cell = std::min(cell, std::max(std::abs(xx - x), std::abs(yy - y)));
                    }
            }
        return d;
    }
};

// One effect from its tracks: around the plain text's ink at the distances given (or, for the
// shadow, at its offset from the ink) the styled text shows the effect's colour.
struct EffectCase {
    const char* name;
    std::vector<TextEffectTrack> tracks;
    int32_t near, far;              // distances from the ink that show the colour
    int32_t offset;                 // the shadow's offset to the right, 0 for none
    bool (*coloured)(const Pixel&); // the effect's colour
};

const EffectCase kEffects[] = {
    {"outline",
     {{"texteffect_outlineDist", 29, false, 0, {3}},
      {"texteffect_outlineColour", 30, true, 0xFF0000FF, {}}},
     1,
     2,
     0,
     [](const Pixel& p) { return p.r > 150 && p.g < 80 && p.b < 80; }},
    {"glow",
     {{"texteffect_glowEnd", 27, false, 0, {7}},
      {"texteffect_glowColour", 28, true, 0xFF00FF00, {}}},
     2,
     4,
     0,
     [](const Pixel& p) { return p.g > 20 && p.r < 20 && p.b < 20; }},
    {"shadow",
     {{"textEffect_shadowOffset", 32, false, 0, {6, 0}},
      {"textEffect_shadowColour", 33, true, 0xFFFF0000, {}}},
     0,
     0,
     6,
     [](const Pixel& p) { return p.b > 150 && p.r < 60 && p.g < 60; }},
};

class TextEffectTest : public TextTrackTest, public testing::WithParamInterface<EffectCase> {};

TEST_P(TextEffectTest, ShowsAroundTheStyledTextOfADistanceFieldFont) {
    const EffectCase& c = GetParam();
    const std::vector<Pixel> screen = Draw(c.tracks, true);
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    const std::vector<int32_t> distance = PlainDistances(screen);
    int32_t ink = 0, checked = 0, shown = 0, farLit = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x + c.offset < kShift; ++x) {
            const int32_t d = distance[size_t(y * kWidth + x)];
            ink += d == 0;
            const Pixel& styled = At(screen, x + kShift + c.offset, y);
            if (c.offset != 0) {
                // Ink whose shifted place the text itself does not cover.
                if (d != 0 || distance[size_t(y * kWidth + x + c.offset)] <= 1) continue;
            } else {
                if (d > 10) farLit += styled.r + styled.g + styled.b > 30;
                if (d < c.near || d > c.far) continue;
            }
            ++checked;
            shown += c.coloured(styled);
        }
    ASSERT_GT(ink, 40) << "the plain text draws";
    ASSERT_GT(checked, 20);
    EXPECT_GT(shown, checked * 9 / 10) << shown << " of " << checked;
    EXPECT_EQ(farLit, 0);
    // The plain text has no effect: nothing beside its edge (left of where the styled text's
    // effects may reach).
    int32_t lit = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kShift - 10; ++x)
            if (distance[size_t(y * kWidth + x)] > 1)
                lit +=
                    At(screen, x, y).r > 30 || At(screen, x, y).g > 30 || At(screen, x, y).b > 30;
    EXPECT_EQ(lit, 0);
}

INSTANTIATE_TEST_SUITE_P(Effects, TextEffectTest, testing::ValuesIn(kEffects),
                         [](const testing::TestParamInfo<EffectCase>& info) {
                             return std::string(info.param.name);
                         });

// The same effect tracks with a font that is not a distance-field font: the glyphs draw plainly,
// both texts alike.
TEST_F(TextTrackTest, AFontWithoutDistanceFieldsDrawsTheEffectsTextPlainly) {
    const std::vector<Pixel> screen = Draw({{"texteffect_outlineDist", 29, false, 0, {3}},
                                            {"texteffect_outlineColour", 30, true, 0xFF0000FF, {}},
                                            {"textEffect_shadowOffset", 32, false, 0, {6, 0}}},
                                           false);
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    int32_t ink = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kShift; ++x) {
            ink += At(screen, x, y).r > 128;
            EXPECT_TRUE(Near(At(screen, x + kShift, y), At(screen, x, y), 0)) << x << "," << y;
        }
    EXPECT_GT(ink, 40);
}

} // namespace
