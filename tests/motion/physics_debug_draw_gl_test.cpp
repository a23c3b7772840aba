// The physics debug drawing on the real device, read back from the frame: a world's shapes
// filled where their fixtures lie in their bodies' colours, bounding boxes as outlines, centres
// of mass as two short axes, unmapped flags drawing nothing, and one body's outline in the
// current colour; the draw colour is put back afterwards.
#include <string>
#include <vector>

#include "platform/physics/physics_engine.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/motion/physics/physics_world.h"
#include "tests/gfx/gl_fixture.h"

namespace {

const Pixel kClear = {0, 0, 0, 255};
// The engine's colours for a static and an awake dynamic body, each component times 256.
const Pixel kStatic = {128, 230, 128, 255};
const Pixel kDynamic = {230, 179, 179, 255};
const Pixel kBounds = {230, 76, 230, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kCurrent = {0, 255, 0, 255}; // the draw colour set before drawing
constexpr uint32_t kCurrentWord = 0x00FF00;

// At 0.1 metres a pixel: a static 10 x 10 box from (10, 10) to (20, 20) and a dynamic circle of
// radius 6 about (40, 24).
struct Scene {
    CPhysicsWorld world{0.1f, 60, 0.0f, 0.0f};
    PhysBody* box = nullptr;
    PhysBody* ball = nullptr;
    Scene() {
        PhysBodyDef def;
        def.position = PhysVec{1.5f, 1.5f};
        box = PhysWorld_CreateBody(world.world, def);
        const PhysVec corners[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        PhysFixtureDef fixture;
        fixture.shape.kind = PHYS_SHAPE_POLYGON;
        fixture.shape.points = corners;
        fixture.shape.count = 4;
        PhysBody_CreateFixture(box, fixture);
        def.type = PHYS_BODY_DYNAMIC;
        def.position = PhysVec{4.0f, 2.4f};
        ball = PhysWorld_CreateBody(world.world, def);
        fixture.shape = PhysShape{};
        fixture.shape.radius = 0.6f;
        fixture.density = 1.0f;
        PhysBody_CreateFixture(ball, fixture);
    }
};

// A colour expected at a pixel, or anywhere within `reach` pixels of it (for thin lines).
struct Probe {
    int32_t x, y;
    Pixel colour;
    int32_t reach = 0;
};

struct DebugCase {
    const char* name;
    void (*draw)(Scene&);
    std::vector<Probe> probes;
    bool nothingElse; // the frame holds nothing but the probes' colours and the clear colour
};

const DebugCase kCases[] = {
    {"shapes",
     [](Scene& s) { s.world.DrawDebug(1); },
     {{15, 15, kStatic},
      {11, 11, kStatic},
      {19, 19, kStatic},
      {40, 24, kDynamic},
      {36, 24, kDynamic},
      {25, 15, kClear},
      {40, 32, kClear},
      {5, 5, kClear}},
     true},
    {"bounding boxes",
     [](Scene& s) { s.world.DrawDebug(8); },
     // The engine's boxes stand a little off the shapes.
     {{15, 9, kBounds, 1},
      {15, 22, kBounds, 1},
      {9, 15, kBounds, 1},
      {22, 15, kBounds, 1},
      {40, 17, kBounds, 1},
      {40, 31, kBounds, 1},
      {15, 15, kClear},
      {40, 24, kClear}},
     true},
    {"centres of mass",
     [](Scene& s) { s.world.DrawDebug(4); },
     {{17, 15, kRed, 1},
      {15, 17, kBlue, 1},
      {42, 24, kRed, 1},
      {40, 26, kBlue, 1},
      {12, 12, kClear}},
     true},
    {"unmapped flags", [](Scene& s) { s.world.DrawDebug(16 | 32 | 128); }, {}, true},
    {"one body",
     [](Scene& s) {
         CPhysicsObject object;
         object.body = s.box;
         object.DrawDebug(10.0f);
         object.body = nullptr;
     },
     {{15, 10, kCurrent, 1}, {20, 15, kCurrent, 1}, {15, 15, kClear}, {40, 24, kClear}},
     true},
};

class PhysicsDebugDrawGl : public GlDeviceTest, public ::testing::WithParamInterface<DebugCase> {};

bool FoundNear(const std::vector<Pixel>& screen, const Probe& p, int32_t width, int32_t height) {
    for (int32_t y = p.y - p.reach; y <= p.y + p.reach; ++y)
        for (int32_t x = p.x - p.reach; x <= p.x + p.reach; ++x)
            if (x >= 0 && y >= 0 && x < width && y < height &&
                screen[size_t(y * width + x)] == p.colour)
                return true;
    return false;
}

TEST_P(PhysicsDebugDrawGl, DrawsWhereTheFixturesAre) {
    const DebugCase& c = GetParam();
    Scene scene;
    ASSERT_TRUE(GR_D3D_BeginFrame());
    GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
    GR_Draw_SetAlpha(1.0f);
    GR_Draw_SetColour(kCurrentWord);
    c.draw(scene);
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFFu, kCurrentWord);
    VertexBuilder_Flush();
    const std::vector<Pixel> screen = ReadScreen();
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    for (const Probe& p : c.probes)
        EXPECT_TRUE(FoundNear(screen, p, kWidth, kHeight)) << p.x << "," << p.y << " " << p.colour;
    if (!c.nothingElse) return;
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        const Pixel& px = screen[size_t(i)];
        bool known = px == kClear;
        for (const Probe& p : c.probes)
            known = known || px == p.colour;
        ASSERT_TRUE(known) << i % kWidth << "," << i / kWidth << " " << px;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, PhysicsDebugDrawGl, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DebugCase>& info) {
                             std::string name;
                             for (const char* ch = info.param.name; *ch; ++ch)
                                 if (*ch != ' ') name += *ch;
                             return name;
                         });

} // namespace
