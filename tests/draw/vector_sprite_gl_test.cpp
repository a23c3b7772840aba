// Vector sprites of the data file on real OpenGL: shapes read from the writer's blocks, drawn
// and read back (placement, colour transforms, clips, gradients, bitmap fills, fringes), the
// gradient colours, the masks, and blocks that do not hold together.
#include <cstdlib>

#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "runner/draw/vector/vector_shapes.h"
#include "tests/gfx/gl_builtin_fixture.h"

namespace {

using datafile::VectorFillRecord;
using datafile::VectorItemRecord;
using datafile::VectorMeshRecord;
using datafile::VectorObjectRecord;
using datafile::VectorShapesRecord;

// Builds small vector sprites as data file records, loads them through the writer, draws them on a
// 40 x 40 surface and compares single pixels with expected colours. The free helpers make the
// records, and LoadShapes turns them into sprite 0 next to a plain bitmap sprite 1. A drawing test
// then calls Begin, DrawExt, End and Expect in that order, because the pixels are read once the
// surface is no longer the target. Other tests look at the loaded CSprite, the gradient arithmetic
// or the block reader without drawing.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;
// Colours hold alpha in the top byte, then blue, green and red in the lowest, so 0xFF0000FF is
// opaque red. Zero is what Begin clears the surface to, which makes kNone mean that nothing was
// drawn at a pixel.
constexpr uint32_t kNone = 0;

// A w x h rectangle in pixels at the shape origin (twips), two triangles; with fringe edges
// along its four sides and diagonal normals.
VectorMeshRecord Rectangle(float w, float h, int32_t fill, int32_t line = -1) {
    VectorMeshRecord m;
    m.fillStyle = fill;
    m.lineStyle = line;
    // A pixel is 20 units: a width of 10 becomes 200.
    const float x = w * 20, y = h * 20;
    m.fillPoints = {0, 0, x, 0, x, y, 0, y};
    m.fillTriangles = {0, 1, 2, 0, 2, 3};
    m.fillEdges = {0, 1, 1, 2, 2, 3, 3, 0};
    // One normal pair per point, in the order of fillPoints; the reader refuses a mesh where the
    // two counts differ.
    m.fillNormals = {-1, -1, 1, -1, 1, 1, -1, 1};
    return m;
}

VectorFillRecord Solid(uint32_t colour) {
    VectorFillRecord f;
    f.colour = colour;
    return f;
}

VectorItemRecord Shape(std::vector<VectorFillRecord> fills, std::vector<VectorMeshRecord> meshes,
                       std::vector<uint32_t> lines = {}) {
    VectorItemRecord item;
    // The record wants fills, lines, meshes, while this function takes the lines last so that they
    // can be left out. The style numbers of a mesh index these two lists.
    item.subshapes.push_back({std::move(fills), std::move(lines), std::move(meshes)});
    return item;
}

VectorObjectRecord Place(int32_t item, int32_t depth, float x = 0, float y = 0) {
    VectorObjectRecord o;
    // The item is a position in the items list, not an item's id; bitmap fills are the ones that
    // refer to an id.
    o.item = item;
    o.depth = depth;
    // Two rows of three, with the translation third in each and in twentieths of a pixel: x = 20
    // gives 400.
    o.matrix = {1, 0, x * 20, 0, 1, y * 20};
    return o;
}

// Within a few steps per channel: alpha under 255 blends into the cleared surface.
bool Near(uint32_t a, uint32_t b) {
    // A difference of exactly 6 still passes, so kRed matches 0xFE0000FE as well. Tests that need
    // the exact value compare with EXPECT_EQ instead.
    for (int k = 0; k < 4; ++k)
        if (std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF)) > 6) return false;
    return true;
}

struct Probe {
    int32_t x, y;
    uint32_t colour;
};

class VectorSprite : public GlBuiltinTest {
  protected:
    std::unique_ptr<TV> surface;

    void SetUp() override {
        GlBuiltinTest::SetUp();
        g_SpriteCullingOff = 1;
    }
    void TearDown() override {
        // The fringe test ends with anti-aliasing switched on, so it is switched off here before
        // another test draws. The surface and the sprites go before the base class tears down what
        // they were made with.
        Call("draw_enable_swf_aa", {&off});
        surface.reset();
        Sprite_FreeAll();
        GlBuiltinTest::TearDown();
    }

    // Sprite 0 from the shapes; sprite 1 a plain blue bitmap over the page's blue half.
    void LoadShapes(const VectorShapesRecord& shapes, int32_t xorigin = 0, int32_t yorigin = 0) {
        datafile::DataFileWriter w;
        std::vector<uint8_t> page;
        for (uint32_t word : {0x20574152u, 8u, 4u, 0u})
            for (int i = 0; i < 4; ++i)
                page.push_back(uint8_t(word >> (8 * i)));
        // A 4 x 4 image of four colours on the left, blue on the right.
        const uint32_t quarters[4] = {kRed, kGreen, kBlue, 0xFFFFFFFF};
        // Pixels are written row by row, lowest byte first. On the left half, pixel (3, 0) takes
        // quarter 0 * 2 + 1, green, and pixel (0, 3) takes quarter 1 * 2 + 0, blue.
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                for (int i = 0; i < 4; ++i)
                    page.push_back(
                        uint8_t((x < 4 ? quarters[(y / 2) * 2 + x / 2] : kBlue) >> (8 * i)));
        w.AddTexturePage({0, 0, 8, 4, 0, page});
        datafile::PageEntryRecord image;
        image.width = image.targetWidth = image.frameWidth = 4;
        image.height = image.targetHeight = image.frameHeight = 4;
        // This is the first page entry added, so it has index 0, the number the version 8 test
        // gives as its image's tpe.
        const auto imageEntry = int32_t(w.AddPageEntry(image));
        datafile::SpriteRecord s;
        s.name = "spr_vector";
        s.kind = 1;
        s.xOrigin = xorigin;
        s.yOrigin = yorigin;
        s.collisionKind = 1;
        // A fixed box of 10 x 10 pixels, whatever shapes are passed in; the radius and mask tests
        // count on it.
        s.bboxRight = s.bboxBottom = 9;
        s.frames.push_back(imageEntry);
        s.vector = shapes;
        w.AddSprite(s);
        datafile::PageEntryRecord blue;
        blue.x = 4;
        blue.width = blue.targetWidth = blue.frameWidth = 4;
        blue.height = blue.targetHeight = blue.frameHeight = 4;
        datafile::SpriteRecord b;
        b.name = "spr_blue";
        b.width = b.height = 4;
        b.bboxRight = b.bboxBottom = 3;
        b.frames.push_back(int32_t(w.AddPageEntry(blue)));
        w.AddSprite(b);
        Load(w);
        TV sw = Real(40), sh = Real(40);
        surface = Call("surface_create", {&sw, &sh});
    }

    void Begin() {
        // Alpha is cleared along with the colour, so an untouched pixel reads as 0 and not as
        // opaque black.
        TV black = Real(0), zero = Real(0);
        Call("surface_set_target", {&surface->v});
        Call("draw_clear_alpha", {&black, &zero});
    }
    void End() { Call("surface_reset_target"); }

    void DrawExt(double sprite, double frame, double x, double y, double xs = 1, double ys = 1,
                 double angle = 0, double colour = 0xFFFFFF, double alpha = 1) {
        // Call takes pointers to its arguments, so the values sit in an array that lives until the
        // call returns.
        TV a[9] = {Real(sprite), Real(frame), Real(x),      Real(y),    Real(xs),
                   Real(ys),     Real(angle), Real(colour), Real(alpha)};
        Call("draw_sprite_ext", {&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8]});
    }

    uint32_t At(int32_t x, int32_t y) {
        TV px = Real(x), py = Real(y);
        return uint32_t(Number(Call("surface_getpixel_ext", {&surface->v, &px, &py})));
    }
    void Expect(const std::vector<Probe>& probes) {
        // The message after the check is only evaluated when the check fails, so the second read
        // of the pixel costs nothing in a passing run.
        for (const Probe& p : probes)
            EXPECT_TRUE(Near(At(p.x, p.y), p.colour))
                << p.x << "," << p.y << ": " << std::hex << At(p.x, p.y) << " for " << p.colour;
    }

    // Kept as members because Call needs the address of a value; TearDown uses off too.
    TV off = Real(0), on = Real(1);
};

// Frame 0: a red 10 x 10 square; frame 1: the same shape 20 px to the right with its green
// channel offset to full.
VectorShapesRecord TwoFrames() {
    VectorShapesRecord v;
    v.items.push_back(Shape({Solid(kRed)}, {Rectangle(10, 10, 0)}));
    // The order is left, right, top, bottom, so the sprite is 200 / 20 = 10 pixels each way. Frame
    // 1 draws beyond these bounds on purpose: they set the sprite's size and do not cut the
    // drawing.
    v.bounds = {0, 200, 0, 200};
    VectorObjectRecord moved = Place(0, 1, 20, 0);
    moved.offsets = {0, 255, 0, 0};
    v.frames = {{Place(0, 1)}, {moved}};
    return v;
}

TEST_F(VectorSprite, TheSpriteTakesItsSizeFramesAndRadiusFromTheTimeline) {
    LoadShapes(TwoFrames(), 5, 5);
    CSprite* s = Sprite_Get(0);
    ASSERT_TRUE(s && s->vectorShapes);
    EXPECT_EQ(s->kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->width, 10);
    EXPECT_EQ(s->height, 10);
    // The data file's box stays; the radius reaches its farthest corner from the origin.
    EXPECT_EQ(s->bboxRight, 9.0f);
    // With the origin at (5, 5), the corner (0, 0) lies at the square root of 50, about 7.07,
    // while (9, 9) is only about 5.66 away.
    EXPECT_EQ(s->cullRadius, 7); // the corner (0, 0)
    EXPECT_EQ(s->vectorShapes->items.size(), 1u);
    EXPECT_EQ(s->vectorShapes->timeline.bounds[1], 10.0f);
}

TEST_F(VectorSprite, FramesArePlacedByOriginScaleAngleAndColoured) {
    LoadShapes(TwoFrames(), 5, 5);
    const uint32_t red = 0xFE0000FE; // a byte times a full byte, shifted down: 254
    // With the origin at (5, 5), the square of frame 0 spans -5 to 5 around the draw position, and
    // that of frame 1 spans 15 to 25 in x. Mirrored at x = 30, frame 1 therefore covers 5 to 15;
    // turned by 90 at (20, 30), it covers 15 to 25 across and 5 to 15 down. The offset is added
    // after the multiplication, so green reaches 0xFF while red stops at 0xFE. Frame 3 of two is 3
    // mod 2 = 1.
    const struct {
        const char* what;
        double frame, x, y, xs, ys, angle, colour;
        std::vector<Probe> probes;
    } cases[] = {
        {"about the origin",
         0,
         10,
         10,
         1,
         1,
         0,
         0xFFFFFF,
         {{5, 5, red}, {14, 14, red}, {4, 10, kNone}, {15, 10, kNone}}},
        {"frame 1, offset green",
         1,
         0,
         10,
         1,
         1,
         0,
         0xFFFFFF,
         {{15, 5, 0xFE00FFFE}, {24, 14, 0xFE00FFFE}, {5, 10, kNone}}},
        {"frame 3 folds to 1", 3, 0, 10, 1, 1, 0, 0xFFFFFF, {{15, 5, 0xFE00FFFE}}},
        {"scaled twice",
         0,
         10,
         10,
         2,
         2,
         0,
         0xFFFFFF,
         {{0, 0, red}, {19, 19, red}, {21, 10, kNone}}},
        // A quarter turn: what lay right of the origin lies above it.
        {"turned 90",
         1,
         20,
         30,
         1,
         1,
         90,
         0xFFFFFF,
         {{20, 10, 0xFE00FFFE},
          {16, 6, 0xFE00FFFE},
          {24, 14, 0xFE00FFFE},
          {20, 25, kNone},
          {38, 30, kNone}}},
        {"mirrored", 1, 30, 20, -1, 1, 0, 0xFFFFFF, {{10, 20, 0xFE00FFFE}, {25, 20, kNone}}},
        {"tinted green", 0, 10, 10, 1, 1, 0, 0x00FF00, {{10, 10, 0xFE000000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Begin();
        DrawExt(0, c.frame, c.x, c.y, c.xs, c.ys, c.angle, c.colour);
        End();
        Expect(c.probes);
    }
}

TEST_F(VectorSprite, AClipShowsTheObjectsUpToItsDepthOnlyInsideItsShape) {
    VectorShapesRecord v;
    v.items.push_back(Shape({Solid(kRed)}, {Rectangle(10, 10, 0)}));
    v.items.push_back(Shape({Solid(kGreen)}, {Rectangle(30, 4, 0)}));
    v.bounds = {0, 600, 0, 600};
    VectorObjectRecord clip = Place(0, 1, 10, 0);
    // The clip square covers x from 10 to 20 and applies to depths up to 3. The bar at depth 2 is
    // 30 wide but shows only between those columns; the bar at depth 4 shows at x = 2 and x = 28
    // too.
    clip.clipDepth = 3;
    // Depth 2 lies under the clip; depth 4 is past it and draws whole.
    v.frames = {{clip, Place(1, 2, 0, 2), Place(1, 4, 0, 10)}};
    LoadShapes(v);
    Begin();
    DrawExt(0, 0, 0, 0);
    // The stencil is back as it was: a plain sprite draws everywhere afterwards.
    DrawExt(1, 0, 0, 30);
    End();
    Expect({{12, 3, 0xFE00FE00},
            {19, 3, 0xFE00FE00},
            {5, 3, kNone},
            {25, 3, kNone},
            {12, 6, kNone}, // the clip itself draws no colour
            {2, 12, 0xFE00FE00},
            {28, 12, 0xFE00FE00},
            {1, 31, kBlue}});
}

TEST_F(VectorSprite, GradientsBlendBetweenTheirStops) {
    VectorFillRecord g;
    g.type = 2;
    g.stops = {{0, kRed}, {255, kBlue}};
    VectorFillRecord three = g;
    // Two stops share ratio 128. The first is used at 128 itself and the second for what lies
    // above, which makes a hard edge from green to blue.
    three.stops = {{64, kRed}, {128, kGreen}, {128, kBlue}};
    const VectorFillRecord none = [] {
        VectorFillRecord f;
        f.type = 2;
        return f;
    }();
    // VectorGradient_ColourAt takes the runner's VectorFill, not the writer's record, so the stops
    // are copied across.
    const auto fill = [](const VectorFillRecord& r) {
        VectorFill f;
        f.type = VECTOR_FILL_GRADIENT;
        for (const auto& s : r.stops)
            f.stops.push_back({s.first, s.second});
        return f;
    };
    const struct {
        const VectorFillRecord& gradient;
        int32_t ratio;
        uint32_t colour;
    } cases[] = {
        {g, 0, kRed},
        {g, 255, kBlue},
        {g, 128, 0xFE7F007F}, // t = 128: both halves floored
        {g, -5, kRed},
        {g, 300, kBlue},
        {three, 10, kRed},       // below the first stop
        {three, 96, 0xFE007F7F}, // halfway from red to green
        {three, 128, kGreen},    // the first stop at or past the ratio
        {three, 200, kBlue},
        {none, 100, 0},
    };
    // Nothing is drawn here, so the results must match to the bit. Halfway, each stop gives 127
    // per full channel, and the two alphas add up to 254, hence 0xFE.
    for (const auto& c : cases)
        EXPECT_EQ(VectorGradient_ColourAt(fill(c.gradient), c.ratio), c.colour) << c.ratio;
}

TEST_F(VectorSprite, GradientAndBitmapFillsAreTextured) {
    VectorShapesRecord v;
    // At version 7 the bitmap fill takes its pixels from the image item's own bytes; the version 8
    // test below supplies no bytes and draws from a page entry.
    v.version = 7;
    // A linear gradient across a 20 px square: the gradient square (32768 wide) maps onto it.
    VectorFillRecord linear;
    linear.type = 2;
    // Maps shape units to gradient units: 0 goes to -16384 and 400 to 16384. The centre of pixel
    // 10 is 210, which lands at 210 / 400 * 256 = 134.4, so texel 134.
    linear.matrix = {32768.0f / 400, 0, -16384, 0, 32768.0f / 400, -16384, 0, 0, 1};
    linear.stops = {{0, kRed}, {255, kBlue}};
    // A radial gradient: the first stop at the centre.
    VectorFillRecord radial = linear;
    radial.gradientKind = 1;
    radial.stops = {{0, kGreen}, {255, kRed}};
    // The bitmap of item 2, 2 x 2 pixels stretched over 20 px.
    VectorFillRecord bitmap;
    bitmap.type = 3;
    // Matches the id of the image item below, which sits at position 2 in the list.
    bitmap.bitmapId = 7;
    bitmap.bitmapMode = 0x40; // clamped
    // Brings 400 units down to 2 bitmap pixels: the centre of pixel 2 is 50 and gives 0.25, texel
    // 0, and pixel 17 gives 1.75, texel 1.
    bitmap.matrix = {2.0f / 400, 0, 0, 0, 2.0f / 400, 0, 0, 0, 1};
    VectorItemRecord image;
    image.type = 2;
    image.id = 7;
    image.kind = 6; // 32-bit pixels stored as bytes 2, 1, 0, 3
    image.width = image.height = 2;
    for (uint32_t c : {kRed, kGreen, kBlue, 0xFFFFFFFFu}) {
        const uint8_t b[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
        image.image.insert(image.image.end(), {b[2], b[1], b[0], b[3]});
    }
    v.items.push_back(Shape({linear}, {Rectangle(20, 20, 0)}));
    v.items.push_back(Shape({radial}, {Rectangle(20, 20, 0)}));
    v.items.push_back(image);
    v.items.push_back(Shape({bitmap}, {Rectangle(20, 20, 0)}));
    v.bounds = {0, 400, 0, 400};
    // Frame 2 places item 3, since the image itself takes position 2.
    v.frames = {{Place(0, 1)}, {Place(1, 1)}, {Place(3, 1)}};
    LoadShapes(v);
    const struct {
        double frame;
        std::vector<Probe> probes;
    } cases[] = {
        // Texels 6, 134 and 249 of the 256: textured fills take the texel's own colour.
        {0, {{0, 10, 0xFF0500F9}, {10, 10, 0xFF850079}, {19, 10, 0xFFF80006}}},
        // Texel (33, 33) lies 2.8 texels from the centre, ratio 23; the corner is past 255.
        {1, {{10, 10, 0xFF00E816}, {0, 0, kRed}}},
        {2, {{2, 2, kRed}, {17, 2, kGreen}, {2, 17, kBlue}, {17, 17, 0xFFFFFFFF}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        Begin();
        DrawExt(0, c.frame, 0, 0);
        End();
        Expect(c.probes);
    }
}

TEST_F(VectorSprite, Version8FillsUseTheSpritesPageEntries) {
    VectorShapesRecord v;
    VectorFillRecord bitmap;
    bitmap.type = 3;
    bitmap.bitmapId = 3;
    bitmap.bitmapMode = 0x40;
    // Here 400 units cover the 4 pixels of the page entry: pixel 2 falls at 0.5 in the red quarter
    // and pixel 17 at 3.5 in the green one.
    bitmap.matrix = {4.0f / 400, 0, 0, 0, 4.0f / 400, 0, 0, 0, 1};
    VectorItemRecord image;
    image.type = 2;
    image.id = 3;
    image.width = image.height = 4;
    image.tpe = 0;
    v.items.push_back(image);
    v.items.push_back(Shape({bitmap}, {Rectangle(20, 20, 0)}));
    v.bounds = {0, 400, 0, 400};
    v.frames = {{Place(1, 1)}};
    LoadShapes(v);
    EXPECT_EQ(Sprite_Get(0)->vectorShapes->items[0].texture, -1); // nothing decoded
    Begin();
    DrawExt(0, 0, 0, 0);
    End();
    Expect({{2, 2, kRed}, {17, 2, kGreen}, {2, 17, kBlue}, {17, 17, 0xFFFFFFFF}});
}

TEST_F(VectorSprite, FringesFadeTheEdgesWhenAntiAliasingIsOn) {
    const auto shapes = [](int32_t version) {
        VectorShapesRecord v;
        v.version = version;
        v.items.push_back(Shape({Solid(kRed)}, {Rectangle(10, 10, 0)}));
        v.bounds = {0, 200, 0, 200};
        v.frames = {{Place(0, 1)}};
        return v;
    };
    // The fringe needs both the switch and a recent enough version: version 8 without the switch
    // and version 4 with it must leave the outside pixel untouched.
    const struct {
        int32_t version;
        bool antialias;
        bool fringe;
    } cases[] = {{8, false, false}, {8, true, true}, {4, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.antialias ? " aa" : ""));
        LoadShapes(shapes(c.version));
        Call("draw_enable_swf_aa", {c.antialias ? &on : &off});
        Begin();
        DrawExt(0, 0, 10, 10);
        End();
        // The pixel just outside the right edge is covered half by the fringe, which fades out.
        const uint32_t outside = At(20, 15);
        const uint32_t alpha = outside >> 24;
        if (c.fringe) {
            EXPECT_GT(alpha, 0u) << std::hex << outside;
            EXPECT_LT(alpha, 0xF0u) << std::hex << outside;
        } else {
            EXPECT_EQ(outside, kNone);
        }
        EXPECT_TRUE(Near(At(15, 15), 0xFE0000FE));
        // Every case loads a data file of its own, so the surface and sprites of this one are
        // released first.
        surface.reset();
        Sprite_FreeAll();
    }
}

TEST_F(VectorSprite, LinesDrawInTheirColourAndOversizedMeshesAreSkipped) {
    VectorShapesRecord v;
    VectorMeshRecord line;
    line.lineStyle = 0;
    line.linePoints = {0, 0, 400, 0, 400, 40, 0, 40};
    line.lineTriangles = {0, 1, 2, 0, 2, 3};
    VectorMeshRecord big = Rectangle(10, 10, 0, 0);
    big.lineStyle = 0;
    big.linePoints = line.linePoints;
    big.lineTriangles = line.lineTriangles;
    // The vector holds two floats per point, hence the halving. The loop stops at 65537 points,
    // one more than 16-bit indices can address.
    for (float y = 300; big.fillPoints.size() / 2 <= 65536; y += 1)
        big.fillPoints.insert(big.fillPoints.end(), {0, y});
    // Four normals for 65537 points would make the reader refuse the block, and the test would
    // never reach the check made while drawing.
    big.fillNormals.clear();
    big.fillEdges.clear();
    v.items.push_back(Shape({Solid(kRed)}, {line}, {kGreen}));
    v.items.push_back(Shape({Solid(kRed)}, {big}, {kGreen}));
    v.bounds = {0, 400, 0, 400};
    v.frames = {{Place(0, 1)}, {Place(1, 1)}};
    LoadShapes(v);
    Begin();
    DrawExt(0, 0, 0, 0);
    End();
    Expect({{10, 1, 0xFE00FE00}, {10, 3, kNone}});
    CaptureConsole capture;
    tagIConsole* saved = RunnerConsole;
    // Swapped in after frame 0 is drawn and put back before the checks, so the captured text
    // belongs to frame 1 alone.
    RunnerConsole = &capture;
    Begin();
    DrawExt(0, 1, 0, 0);
    End();
    RunnerConsole = saved;
    EXPECT_EQ(capture.text, "SWF subshape has too many verts!!\n");
    // The first probe lies on the line strip and the second in the fill: the whole subshape is
    // dropped, including its small line mesh.
    Expect({{10, 1, kNone}, {5, 5, kNone}});
}

TEST_F(VectorSprite, MasksAreDecodedFromRunsOfBits) {
    VectorShapesRecord v = TwoFrames();
    // A size given in the record wins over the bounds, which alone would make the sprite 10 x 10.
    v.width = 12;
    v.height = 11;
    // The box is 10 x 10: two bytes a row, sixteen bits. Frame 0: the first 10 bits set, then
    // the padding clear, every row; frame 1: a short stream, the rest clear.
    std::vector<uint8_t> rows;
    for (int r = 0; r < 10; ++r)
        rows.insert(rows.end(), {0x80 | 9, 5});
    v.masks = {rows, {0x80 | 2}};
    LoadShapes(v);
    CSprite* s = Sprite_Get(0);
    EXPECT_EQ(s->width, 12);
    EXPECT_EQ(s->height, 11);
    ASSERT_EQ(s->ownedMasks.size(), 2u);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(s->ownedMasks[0][2 * size_t(r)], 0xFF) << r;
        // The last 2 of the 10 set bits land at the top of the second byte, 0xC0, because the
        // leftmost pixel is the highest bit.
        EXPECT_EQ(s->ownedMasks[0][2 * size_t(r) + 1], 0xC0) << r;
    }
    EXPECT_EQ(s->ownedMasks[1][0], 0xE0);
    EXPECT_EQ(s->ownedMasks[1][1], 0x00);
    // Pixel (9, 9) is the last one set in its row. In frame 1 a single run sets pixels 0 to 2, so
    // pixel 3 is already clear.
    EXPECT_TRUE(s->TestMaskPoint(9, 9, s->GetFrameMask(0)));
    EXPECT_FALSE(s->TestMaskPoint(3, 0, s->GetFrameMask(1)));
}

TEST_F(VectorSprite, BlocksThatDoNotHoldTogetherReadAsNone) {
    const std::vector<uint8_t> good = datafile::Vector_Encode(TwoFrames());
    VectorShapesRecord badIndex = TwoFrames();
    // The rectangle has four points, so index 4 is the first one past the end; the fill style 1
    // below is likewise one past a list of one.
    badIndex.items[0].subshapes[0].meshes[0].fillTriangles[2] = 4;
    VectorShapesRecord badStyle = TwoFrames();
    badStyle.items[0].subshapes[0].meshes[0].fillStyle = 1;
    VectorShapesRecord badNormals = TwoFrames();
    badNormals.items[0].subshapes[0].meshes[0].fillNormals.resize(4);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"whole", good, true},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 4), false},
        {"a triangle past its points", datafile::Vector_Encode(badIndex), false},
        {"a fill style past the list", datafile::Vector_Encode(badStyle), false},
        {"normals for some points", datafile::Vector_Encode(badNormals), false},
        {"a huge count", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}, false},
    };
    for (const auto& c : cases) {
        // A fresh sprite per case, so the pointer check below shows that a refused block leaves no
        // half-read shapes behind.
        CSprite s;
        EXPECT_EQ(s.LoadVectorShapes(c.bytes.data(), uint32_t(c.bytes.size()), 0, 0), c.ok)
            << c.what;
        EXPECT_EQ(s.vectorShapes != nullptr, c.ok) << c.what;
    }
    CSprite s;
    EXPECT_FALSE(s.LoadVectorShapes(nullptr, 0, 0, 0));
}

} // namespace
