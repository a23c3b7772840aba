// Nine-slice sprites of the data file drawn on real OpenGL: corners keep their size, edges and
// centre stretch or tile by their modes, narrow and mirrored draws. The expected colour of each
// probed pixel is the region of the frame that the layout puts there.
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "tests/gfx/gl_builtin_fixture.h"

#include <array>
#include <iterator>
#include <string>

namespace {

// Region colours of the 8 x 8 frame, borders 2: the centre has two colours, columns 2-3 and 4-5.
constexpr uint32_t TL = 0xFF0000FF, T = 0xFF00FF00, TR = 0xFFFF0000, L = 0xFF00FFFF;
constexpr uint32_t C1 = 0xFFFFFFFF, C2 = 0xFF808080, R = 0xFFFF00FF, BL = 0xFFFFFF00;
constexpr uint32_t B = 0xFF000080, BR = 0xFF008000, NONE = 0;

uint32_t FrameColour(uint32_t x, uint32_t y) {
    const int col = x < 2 ? 0 : x < 6 ? 1 : 2;
    const int row = y < 2 ? 0 : y < 6 ? 1 : 2;
    const uint32_t grid[3][3] = {{TL, T, TR}, {L, x < 4 ? C1 : C2, R}, {BL, B, BR}};
    return grid[row][col];
}

// A raw page of 16 x 16 with the frame at (0, 0) and its colours repeated around it.
std::vector<uint8_t> Page() {
    std::vector<uint8_t> bytes;
    for (uint32_t word : {0x20574152u, 16u, 16u, 0u})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(FrameColour(std::min(x, 7u), std::min(y, 7u)) >> (8 * i)));
    return bytes;
}

struct Probe {
    int32_t x, y;
    uint32_t colour;
};

class NineSliceTest : public GlBuiltinTest {
  protected:
    std::unique_ptr<TV> surface;

    void SetUp() override {
        GlBuiltinTest::SetUp();
        g_SpriteCullingOff = 1;
    }
    void TearDown() override {
        surface.reset();
        Sprite_FreeAll();
        GlBuiltinTest::TearDown();
    }

    // One sprite per mode set, in order.
    void LoadSprites(const std::vector<std::array<int32_t, 5>>& modeSets) {
        datafile::DataFileWriter w;
        w.AddTexturePage({0, 0, 16, 16, 0, Page()});
        datafile::PageEntryRecord e;
        e.width = e.targetWidth = e.frameWidth = 8;
        e.height = e.targetHeight = e.frameHeight = 8;
        const auto entry = int32_t(w.AddPageEntry(e));
        for (size_t i = 0; i < modeSets.size(); ++i) {
            datafile::SpriteRecord s;
            s.name = "spr_panel" + std::to_string(i);
            s.width = s.height = 8;
            s.bboxRight = s.bboxBottom = 7;
            s.collisionKind = 0;
            s.frames.push_back(entry);
            s.nineSlice = datafile::SpriteNineSlice{2, 2, 2, 2, true, modeSets[i]};
            w.AddSprite(s);
        }
        Load(w);
        TV sw = Real(40), sh = Real(20);
        surface = Call("surface_create", {&sw, &sh});
    }

    void Draw(double x, double xscale, double yscale, int32_t index = 0) {
        TV black = Real(0), zero = Real(0), sprite = Real(index), px = Real(x), py = Real(0);
        TV xs = Real(xscale), ys = Real(yscale), white = Real(0xFFFFFF), one = Real(1);
        Call("surface_set_target", {&surface->v});
        Call("draw_clear_alpha", {&black, &zero});
        Call("draw_sprite_ext", {&sprite, &zero, &px, &py, &xs, &ys, &zero, &white, &one});
        Call("surface_reset_target");
    }

    uint32_t At(int32_t x, int32_t y) {
        TV px = Real(x), py = Real(y);
        return uint32_t(Number(Call("surface_getpixel_ext", {&surface->v, &px, &py})));
    }
};

TEST_F(NineSliceTest, StretchedSlicesKeepTheCornersAndFillTheRest) {
    struct Case {
        const char* what;
        double x, xscale, yscale;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"24 x 16", 0, 3, 2,
         {{0, 0, TL}, {1, 1, TL}, {2, 0, T}, {21, 0, T}, {22, 0, TR}, {23, 1, TR}, {0, 2, L},
          {0, 13, L}, {0, 14, BL}, {23, 15, BR}, {12, 15, B}, {23, 8, R}, {3, 8, C1},
          {20, 8, C2}, {24, 8, NONE}, {3, 16, NONE}}},
        // Own size: the frame as it is.
        {"8 x 8", 0, 1, 1, {{1, 1, TL}, {3, 3, C1}, {4, 4, C2}, {6, 7, BR}, {8, 0, NONE}}},
        // Three wide: the left border, then the left column of the right border.
        {"3 wide", 0, 3.0 / 8, 1, {{0, 0, TL}, {1, 4, L}, {2, 0, TR}, {2, 4, R}, {3, 0, NONE}}},
        // One wide: only the left column, cut to the width.
        {"1 wide", 0, 1.0 / 8, 1, {{0, 0, TL}, {0, 4, L}, {1, 0, NONE}}},
        // Mirrored about x = 30: the left border ends at the draw position.
        {"xscale -3", 30, -3, 1,
         {{29, 0, TL}, {28, 0, TL}, {27, 0, T}, {8, 0, T}, {7, 0, TR}, {6, 0, TR}, {5, 0, NONE},
          {30, 0, NONE}, {29, 4, L}}},
    };
    LoadSprites({{0, 0, 0, 0, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Draw(c.x, c.xscale, c.yscale);
        for (const Probe& p : c.probes)
            EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    EXPECT_EQ(TakeError(), "");
}

TEST_F(NineSliceTest, CentreModesTileMirrorPlaceOnceOrHide) {
    // Drawn 24 x 16: the centre cell spans x 2-22 and y 2-14, the slice is 4 x 4 (columns C1 C1
    // C2 C2), so repeat puts copies at 2, 6, 10, 14 and 18.
    struct Case {
        int32_t mode;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {1, {{3, 3, C1}, {4, 3, C2}, {6, 3, C1}, {9, 3, C2}, {21, 3, C2}, {3, 13, C1}}},
        {2, {{3, 3, C1}, {4, 3, C2}, {6, 3, C2}, {8, 3, C1}, {10, 3, C1}, {13, 3, C2}}},
        {3, {{3, 3, C1}, {5, 3, C2}, {6, 3, NONE}, {3, 6, NONE}, {0, 6, L}}},
        {4, {{3, 3, NONE}, {12, 8, NONE}, {0, 3, L}, {12, 0, T}}},
        // Any other stored mode draws like mode 3.
        {9, {{3, 3, C1}, {6, 3, NONE}}},
    };
    std::vector<std::array<int32_t, 5>> modeSets;
    for (const Case& c : cases)
        modeSets.push_back({0, 0, 0, 0, c.mode});
    LoadSprites(modeSets);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].mode);
        Draw(0, 3, 2, int32_t(i));
        for (const Probe& p : cases[i].probes)
            EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    EXPECT_EQ(TakeError(), "");
}

} // namespace
