// Particles drawn on the real device (SDL's offscreen driver on Mesa's llvmpipe): a writer-built
// room whose layer holds a particle system made from an asset; the whole frame is drawn and the
// pixels read back are checked for facts: particles only inside the emitter's region, in the
// type's colour with normal blending and added to the room's colour with additive blending.
#include "runner/core/util/random.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/particles/particles.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "tests/layer/layer_gl_fixture.h"
#include "tests/particles/particle_game.h"
#include "tests/support/game_load.h"

namespace {

class ParticleDrawTest : public LayerGlTest {
  protected:
    void SetUp() override {
        LayerGlTest::SetUp();
        Particles_Init();
        Particles_InitShapes();
        Random_SetSeed(5);
    }
    void TearDown() override {
        Particles_Shutdown();
        LayerGlTest::TearDown();
    }

    // The screen after the room's first frame.
    std::vector<Pixel> Frame(bool additive) {
        EXPECT_TRUE(TestGame_Load(ParticleGame_Build(additive), TestGame_FillWithoutCode));
        Run_InitGame();
        EXPECT_NE(Run_CurrentRoom, nullptr);
        Run_DrawAll();
        return ReadScreen();
    }
};

// Room colour 0xBBGGRR as a pixel.
const Pixel kRoom = {0x00, 0x00, 0x80, 0xFF};

TEST_F(ParticleDrawTest, ParticlesShowOnlyInsideTheirRegionInTheirBlendColour) {
    for (bool additive : {false, true}) {
        SCOPED_TRACE(additive ? "additive" : "normal");
        const std::vector<Pixel> screen = Frame(additive);
        // A square of size 0.1 is 6.4 pixels wide around each particle of the region.
        const float margin = 3.2f + 1;
        const Pixel shown =
            additive ? Pixel{0xFF, 0x00, 0x80, 0xFF} : Pixel{0xFF, 0x00, 0x00, 0xFF};
        int32_t lit = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const Pixel p = screen[size_t(y * kWidth + x)];
                if (p == kRoom) continue;
                ++lit;
                EXPECT_TRUE(x >= kSparkLeft - margin && x <= kSparkRight + margin &&
                            y >= kSparkTop - margin && y <= kSparkBottom + margin)
                    << x << ", " << y;
                EXPECT_TRUE(Near(p, shown, 2)) << x << ", " << y << ": " << p;
            }
        // 40 squares of about 6 x 6 pixels over a 16 x 8 region cover most of it.
        EXPECT_GT(lit, 100);
        // The shape textures go before the game's textures, as at shut-down.
        Particles_Shutdown();
        FreeGame();
        Particles_InitShapes();
    }
}

TEST_F(ParticleDrawTest, DrawOrderAndSystemColourShowOnScreen) {
    Frame(false);
    int32_t type = ParticleType_Create();
    ParticleType& t = *ParticleType_Get(type);
    t.shape = 2;
    t.sizeXMin = t.sizeXMax = t.sizeYMin = t.sizeYMax = 0.25f;
    const int32_t order = ParticleSystem_CreateSlot(-1, true);
    ParticleSystem_CreateParticlesColour(order, 8, 8, type, 0x0000FF, 1);
    ParticleSystem_CreateParticlesColour(order, 8, 8, type, 0x00FF00, 1);
    const int32_t tinted = ParticleSystem_CreateSlot(-1, true);
    ParticleSystem_SetColour(tinted, 0x0000FF, 0.5f);
    t.alpha1 = 0.5f;
    ParticleSystem_CreateParticles(tinted, 52, 40, type, 1);
    auto at = [&](const std::vector<Pixel>& screen, int32_t x, int32_t y) {
        const Pixel p = screen[size_t(y * kWidth + x)];
        return std::vector<int32_t>{p.r, p.g, p.b};
    };
    auto near = [](std::vector<int32_t> got, std::vector<int32_t> want) {
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(got[k] - want[k]) > 2) return false;
        return true;
    };
    for (bool oldtonew : {true, false}) {
        SCOPED_TRACE(oldtonew);
        ParticleSystem_SetDrawOrder(order, oldtonew);
        Run_DrawAll();
        const std::vector<Pixel> screen = ReadScreen();
        // Oldest first puts the newest, green, on top.
        EXPECT_EQ(at(screen, 8, 8),
                  (oldtonew ? std::vector<int32_t>{0, 255, 0} : std::vector<int32_t>{255, 0, 0}));
        // White times red at a quarter alpha over the room's dark blue.
        EXPECT_TRUE(near(at(screen, 52, 40), {64, 0, 96}))
            << at(screen, 52, 40)[0] << " " << at(screen, 52, 40)[1] << " "
            << at(screen, 52, 40)[2];
    }
}

TEST_F(ParticleDrawTest, AShapeQuadIsCentredOnThePositionTruncated) {
    Frame(false);
    const int32_t type = ParticleType_Create();
    ParticleType& t = *ParticleType_Get(type);
    t.shape = 2;
    t.sizeXMin = t.sizeXMax = t.sizeYMin = t.sizeYMax = 0.25f;
    // Below a ten-thousandth of a degree the quad is not turned.
    t.angMin = t.angMax = 0.00005f;
    const int32_t system = ParticleSystem_CreateSlot(-1, true);
    ParticleSystem_CreateParticlesColour(system, 8.9f, 40.9f, type, 0xFFFFFF, 1);
    Run_DrawAll();
    const std::vector<Pixel> screen = ReadScreen();
    auto lit = [&](int32_t x, int32_t y) { return !(screen[size_t(y * kWidth + x)] == kRoom); };
    // 16 pixels square around (8, 40).
    EXPECT_TRUE(lit(0, 32));
    EXPECT_TRUE(lit(15, 47));
    EXPECT_FALSE(lit(16, 40));
    EXPECT_FALSE(lit(8, 31));
}

} // namespace
