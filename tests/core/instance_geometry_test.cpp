// Instance geometry: bounding boxes from masks, scales and angles in both collision modes, and
// the point, rectangle, ellipse, line and instance tests on boxes, oriented boxes and masks.
#include <cmath>
#include <limits>
#include <string>

#include "instance_test_util.h"
#include "runner/core/errors/error.h"
#include "runner/sequence/skeleton_instance.h"
#include "runner/sequence/skeleton_sprite.h"
#include "tests/support/error_capture.h"
#include "tests/support/script_error.h"

namespace {

class InstanceGeometryTest : public InstanceFixture {
  protected:
    // An instance of no object showing the sprite.
    CInstance* Show(int32_t sprite, float x, float y, float xscale = 1.0f, float yscale = 1.0f,
                    float angle = 0.0f) {
        // The setters only mark the box as stale. It still has to be computed, either by an
        // explicit call or by the first collision test.
        CInstance* i = Make(x, y);
        i->SetSpriteIndex(sprite);
        i->SetImageXScale(xscale);
        i->SetImageYScale(yscale);
        i->SetImageAngle(angle);
        return i;
    }
    static void ExpectBox(const CInstance* i, float l, float t, float r, float b) {
        // The tolerance absorbs float rounding from the turned cases; whole-pixel boxes would
        // match exactly.
        EXPECT_NEAR(i->bbox_left, l, 1e-4);
        EXPECT_NEAR(i->bbox_top, t, 1e-4);
        EXPECT_NEAR(i->bbox_right, r, 1e-4);
        EXPECT_NEAR(i->bbox_bottom, b, 1e-4);
    }
    // A 4 × 4 precise sprite with pixels (0, 0) and (3, 3) set.
    int32_t CornerMaskSprite() {
        // Only two opposite corners are set, so a test that falls back to the box gives a
        // different answer almost everywhere inside the sprite.
        int32_t s = AddSprite(4, 4, 0, 0, SPRITE_COLLISION_PRECISE);
        AddMask(s, {"#...", "....", "....", "...#"});
        return s;
    }
};

TEST_F(InstanceGeometryTest, BoundingBoxes) {
    struct Case {
        const char* name;
        int32_t size, xOrigin, yOrigin;
        float x, y, xscale, yscale, angle;
        // Selects whole-pixel mode, in which right and bottom name the last pixel covered: a
        // 16-pixel sprite at 0 ends at 15 there and at 16 otherwise.
        bool compat;
        float l, t, r, b;
    };
    // The corner of a square with half side 8 lies 8 * sqrt(2) = 11.31 from the centre, which is 2
    // * d, the reach of the box when turned by 45 degrees.
    const float d = 5.656854f; // 8 × cos 45°
    // Edges are position minus origin, times scale: with origin 8 at x 100 the box runs from 92 to
    // 108. A turn by 90 degrees sends local (u, v) to (v, -u), so the sprite ends up above its
    // origin. In the last row 0.5 and 2.5 round to 0 and 2, while the far edges 5.5 and 7.5 round
    // to 6 and 8, less one for the last pixel.
    const Case cases[] = {
        {"unit", 16, 0, 0, 0, 0, 1, 1, 0, false, 0, 0, 16, 16},
        {"unit whole pixels", 16, 0, 0, 0, 0, 1, 1, 0, true, 0, 0, 15, 15},
        {"origin", 16, 8, 8, 100, 50, 1, 1, 0, false, 92, 42, 108, 58},
        {"mirrored", 16, 0, 0, 0, 0, -1, 1, 0, false, -16, 0, 0, 16},
        {"mirrored whole pixels", 16, 0, 0, 0, 0, -1, 1, 0, true, -16, 0, -1, 15},
        {"scaled", 16, 8, 8, 0, 0, 2, 0.5f, 0, false, -16, -4, 16, 4},
        {"flipped", 16, 8, 8, 0, 0, 1, -1, 0, false, -8, -8, 8, 8},
        {"turned 90", 16, 0, 0, 0, 0, 1, 1, 90, false, 0, -16, 16, 0},
        {"turned 90 whole pixels", 16, 0, 0, 0, 0, 1, 1, 90, true, 0, -16, 15, -1},
        {"turned 45", 16, 8, 8, 0, 0, 1, 1, 45, false, -2 * d, -2 * d, 2 * d, 2 * d},
        {"rounding ties to even", 5, 0, 0, 0.5f, 2.5f, 1, 1, 0, true, 0, 2, 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameOptions.collisionCompatibility = c.compat;
        CInstance* i = Show(AddSprite(c.size, c.size, c.xOrigin, c.yOrigin), c.x, c.y, c.xscale,
                            c.yscale, c.angle);
        // The setters in Show must have left the box stale; computing it clears the mark.
        EXPECT_TRUE(i->IsBBoxDirty());
        i->ComputeBoundingBox(true);
        EXPECT_FALSE(i->IsBBoxDirty());
        ExpectBox(i, c.l, c.t, c.r, c.b);
    }
}

TEST_F(InstanceGeometryTest, NoSpriteGivesAPointThatCollidesWithNothing) {
    CInstance* i = Make(7, 9);
    CInstance* other = Show(AddSprite(32, 32), 0, 0);
    i->ComputeBoundingBox(true);
    // Without a sprite the box shrinks to the position. It still must not collide, not even with a
    // point exactly on it or an instance that surrounds it.
    ExpectBox(i, 7, 9, 7, 9);
    EXPECT_FALSE(i->CollisionPoint(7, 9, false));
    EXPECT_FALSE(i->CollisionRectangle(0, 0, 20, 20, false));
    EXPECT_FALSE(i->CollisionInstance(other, true));
    EXPECT_FALSE(other->CollisionInstance(i, true));
}

TEST_F(InstanceGeometryTest, BoxIsRecomputedOnlyWhenStale) {
    int32_t sprite = AddSprite(16, 16);
    CInstance* i = Show(sprite, 0, 0);
    EXPECT_TRUE(i->CollisionPoint(1, 1, false));
    // Moving only marks the box. The old left edge stays readable until the next collision test
    // recomputes it.
    i->SetPosition(100, 0);
    EXPECT_TRUE(i->IsBBoxDirty());
    EXPECT_EQ(i->bbox_left, 0.0f); // not yet
    EXPECT_FALSE(i->CollisionPoint(1, 1, false));
    EXPECT_TRUE(i->CollisionPoint(101, 1, false));
    ExpectBox(i, 100, 0, 116, 16);
    // Plants a wrong edge without marking the box stale. The hit at -400 is possible only if the
    // test trusted the stored value.
    i->bbox_left = -500.0f; // a clean box is not recomputed
    EXPECT_TRUE(i->CollisionPoint(-400, 1, false));
}

TEST_F(InstanceGeometryTest, MaskSpriteTakesPrecedence) {
    int32_t big = AddSprite(32, 32);
    int32_t small = AddSprite(4, 4);
    CInstance* i = Show(big, 0, 0);
    // The mask sprite alone decides the box: 4 pixels wide, although the instance shows a sprite
    // of 32.
    i->SetMaskIndex(small);
    i->ComputeBoundingBox(true);
    ExpectBox(i, 0, 0, 4, 4);
}

TEST_F(InstanceGeometryTest, InvalidBoundsAreReportedAndKeptOutOfTheTree) {
    AddObject(4, OBJECT_NEW_FLAGS | OBJECT_SOLID, AddSprite(8, 8));
    CInstance* i = Make(0, 0, 4);
    // An infinite x makes left and right infinite while top and bottom stay finite, which is what
    // the message prints.
    i->SetPosition(std::numeric_limits<float>::infinity(), 0);
    std::string error = ScriptError_Of([&] { i->ComputeBoundingBox(true); });
    // rfind with start position 0 returns 0 only if the text begins with this prefix, so the rest
    // of the message is left open.
    EXPECT_EQ(error.rfind("Attempting to set Instance id 100000 with Object Index 4 (obj4) "
                          "with invalid bound top 0.000000 bottom 8.000000 left inf",
                          0),
              0u)
        << error;
    EXPECT_FALSE(i->IsInTree());
    // The box counts as computed even though it was refused, so it is not marked for another
    // attempt.
    EXPECT_FALSE(i->IsBBoxDirty());
    // Clears the first report, so the second one is captured on its own.
    ErrorCapture_Reset();
    // No object 77 was added, so the message gives the index without a name in brackets. The
    // position is still infinite, which makes the new box invalid too.
    i->SetObjectIndex(77, false);
    i->SetSpriteIndex(AddSprite(8, 8));
    error = ScriptError_Of([&] { i->ComputeBoundingBox(true); });
    EXPECT_EQ(error.rfind("Attempting to set Instance id 100000 with Object Index 77 with "
                          "invalid bound",
                          0),
              0u)
        << error;
}

TEST_F(InstanceGeometryTest, TreeHoldsInstancesThatTakePartInCollisions) {
    int32_t sprite = AddSprite(8, 8);
    AddObject(1, OBJECT_NEW_FLAGS, sprite);
    AddObject(2, OBJECT_NEW_FLAGS | OBJECT_COLLISIONS, sprite);
    // The two objects differ only in the collisions flag, so that flag alone decides which
    // instance enters the tree.
    CInstance* plain = Make(0, 0, 1);
    CInstance* colliding = Make(0, 0, 2);
    plain->ComputeBoundingBox(true);
    colliding->ComputeBoundingBox(true);
    EXPECT_FALSE(plain->IsInTree());
    EXPECT_TRUE(colliding->IsInTree());
    // Changing the global switch does not move instances by itself; plain enters the tree when its
    // box is computed again.
    g_CollisionTree.allObjectsCollide = true;
    plain->ComputeBoundingBox(true);
    EXPECT_TRUE(plain->IsInTree());
    CollisionTree_RemoveInstance(plain);
    EXPECT_FALSE(plain->IsInTree());
}

TEST_F(InstanceGeometryTest, PointTests) {
    struct Case {
        float px, py;
        bool hit, hitWhole;
    };
    // Left and top edges belong to the box, right and bottom do not: 0 hits and 16 misses. Both
    // modes agree here, since a last whole pixel of 15 still covers points up to just below 16.
    const Case cases[] = {
        {0, 0, true, true},       {15.9f, 15.9f, true, true}, {16, 0, false, false},
        {-0.1f, 0, false, false}, {15.5f, 8, true, true},     {8, 16.2f, false, false},
    };
    int32_t sprite = AddSprite(16, 16);
    for (bool compat : {false, true}) {
        g_GameOptions.collisionCompatibility = compat;
        CInstance* i = Show(sprite, 0, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.px << ", " << c.py << (compat ? " whole" : ""));
            EXPECT_EQ(i->CollisionPoint(c.px, c.py, true), compat ? c.hitWhole : c.hit);
        }
    }
}

TEST_F(InstanceGeometryTest, DeadDeferredAndEmptyMasksNeverCollide) {
    int32_t sprite = AddSprite(16, 16);
    int32_t empty = AddSprite(16, 16, 0, 0, SPRITE_COLLISION_RECTANGLE, 0);
    CInstance* other = Show(sprite, 4, 4);
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing; the second
        // argument passes in the sprite without frames.
        void (*apply)(CInstance*, int32_t);
        bool collides;
    };
    // Being dead, being marked for a later destroy or having no frames ends all collisions.
    // Deactivation does not: these tests ignore it, so code that must skip deactivated instances
    // has to do so itself.
    const Case cases[] = {
        {"dead", [](CInstance* i, int32_t) { i->SetDead(true); }, false},
        {"deferred", [](CInstance* i, int32_t) { i->SetDestroyDeferred(true); }, false},
        {"no frames", [](CInstance* i, int32_t e) { i->SetSpriteIndex(e); }, false},
        {"deactivated", [](CInstance* i, int32_t) { i->SetDeactivated(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for each case, since the change made to it is not undone.
        CInstance* i = Show(sprite, 0, 0);
        c.apply(i, empty);
        EXPECT_EQ(i->CollisionPoint(2, 2, false), c.collides);
        EXPECT_EQ(i->CollisionRectangle(1, 1, 3, 3, false), c.collides);
        EXPECT_EQ(i->CollisionEllipse(1, 1, 5, 5, false), c.collides);
        EXPECT_EQ(i->CollisionLine(-5, 2, 5, 2, false), c.collides);
        EXPECT_EQ(i->CollisionInstance(other, true), c.collides);
    }
    CInstance* self = Show(sprite, 0, 0);
    // An instance overlaps itself completely, yet must not count as colliding with itself.
    EXPECT_FALSE(self->CollisionInstance(self, true));
}

TEST_F(InstanceGeometryTest, RectangleTests) {
    struct Case {
        float x1, y1, x2, y2;
        bool hit, hitWhole;
    };
    // With real coordinates a rectangle hits only if it covers a pixel centre, such as 0.5 or
    // 15.5: ending at 0.6 or starting at 15.4 hits, while ending at 0 or starting at 15.6 misses.
    // Whole pixels need only touch the first or last pixel, so those two misses become hits.
    const Case cases[] = {
        {-5, -5, -1, -1, false, false},
        {-5, -5, 0, 0, false, true}, // touches the corner: no pixel centre covered
        {-5, -5, 0.6f, 0.6f, true, true},
        {15.4f, 15.4f, 30, 30, true, true},
        {15.6f, 15.6f, 30, 30, false, true},
        {30, 30, 15.4f, 15.4f, true, true}, // corners in any order
        {15.2f, 0, 20, 4, true, true},
        {16, 0, 20, 4, false, false},
    };
    int32_t sprite = AddSprite(16, 16);
    for (bool compat : {false, true}) {
        g_GameOptions.collisionCompatibility = compat;
        CInstance* i = Show(sprite, 0, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2
                                            << (compat ? " whole" : ""));
            EXPECT_EQ(i->CollisionRectangle(c.x1, c.y1, c.x2, c.y2, false),
                      compat ? c.hitWhole : c.hit);
        }
    }
}

TEST_F(InstanceGeometryTest, FlatEllipseIsARectangle) {
    int32_t sprite = AddSprite(16, 16);
    // In each row one axis is shorter than a pixel, with 5.2 to 4.8 also running backwards. The
    // last row lies beyond the sprite, so the comparison covers misses as well as hits.
    const float flats[][4] = {
        {5, 0, 5, 10}, {5.2f, -3, 4.8f, 30}, {-4, 8, 30, 8.3f}, {40, 8, 50, 8}};
    for (bool compat : {false, true}) {
        g_GameOptions.collisionCompatibility = compat;
        CInstance* i = Show(sprite, 0, 0);
        for (const auto& f : flats) {
            SCOPED_TRACE(testing::Message() << f[0] << "," << f[1] << "," << f[2] << "," << f[3]);
            // Compared with the rectangle test instead of fixed answers, so the two have to stay
            // in step in both modes.
            EXPECT_EQ(i->CollisionEllipse(f[0], f[1], f[2], f[3], false),
                      i->CollisionRectangle(f[0], f[1], f[2], f[3], false));
        }
    }
}

TEST_F(InstanceGeometryTest, EllipseCornerTest) {
    CInstance* i = Show(AddSprite(16, 16), 0, 0);
    // The circle has centre (22, 22) and radius 8. The nearest box corner (16, 16) is 6 * sqrt(2)
    // = 8.49 away, just too far.
    EXPECT_FALSE(
        i->CollisionEllipse(14, 14, 30, 30, false)); // boxes overlap, the corner lies outside
    // Now the centre is (20, 20) and the corner is 4 * sqrt(2) = 5.66 away, inside the radius of
    // 8.
    EXPECT_TRUE(i->CollisionEllipse(12, 12, 28, 28, false));
    EXPECT_TRUE(i->CollisionEllipse(4, 14, 12, 30, false)); // centre within the box's x range
    EXPECT_TRUE(i->CollisionEllipse(-10, -10, 30, 30, false));
}

TEST_F(InstanceGeometryTest, LineTests) {
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        bool hit;
    };
    // The row clipped above the corner runs along x + y = -5: its own bounds overlap the box, but
    // the line passes outside, so comparing bounds is not enough. Along x + y = 0 the line just
    // touches (0, 0), and that counts as a hit.
    const Case cases[] = {
        {"across", -10, 8, 30, 8, true},
        {"above", -10, -1, 30, -1, false},
        {"right of", 20, -10, 30, 10, false},
        {"clipped above the corner", -10, 5, 5, -10, false},
        {"through the corner", -10, 10, 10, -10, true},
        {"vertical", 5, -10, 5, 30, true},
        {"reversed", 30, 8, -10, 8, true},
        {"inside", 2, 2, 3, 3, true},
    };
    CInstance* i = Show(AddSprite(16, 16), 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(i->CollisionLine(c.x1, c.y1, c.x2, c.y2, false), c.hit);
    }
}

// A 16 × 16 rotated-rectangle sprite turned 45° about its centre is a diamond: its box corners
// lie outside it.
TEST_F(InstanceGeometryTest, RotatedRectangleKindTestsTheTurnedBox) {
    int32_t diamond = AddSprite(16, 16, 8, 8, SPRITE_COLLISION_ROTATED_RECTANGLE);
    int32_t square = AddSprite(16, 16, 8, 8, SPRITE_COLLISION_RECTANGLE);
    int32_t dot = AddSprite(2, 2);
    for (int32_t sprite : {diamond, square}) {
        // The rectangle kind keeps testing the upright box around the turned sprite, so it also
        // hits in the corners that the diamond leaves free.
        bool boxOnly = sprite == square;
        SCOPED_TRACE(boxOnly ? "rectangle kind" : "rotated rectangle kind");
        CInstance* i = Show(sprite, 0, 0, 1, 1, 45);
        // The diamond is the area where |x| + |y| is at most 11.31. Point (10, 10) sums to 20 and
        // is outside, although the box reaches 11.31 on each axis; (5, 5) sums to 10 and is
        // inside. The shapes below repeat this pair of places.
        EXPECT_EQ(i->CollisionPoint(10, 10, false), boxOnly);
        EXPECT_TRUE(i->CollisionPoint(5, 5, false));
        EXPECT_EQ(i->CollisionRectangle(9, 9, 12, 12, false), boxOnly);
        EXPECT_TRUE(i->CollisionRectangle(4, 4, 12, 12, false));
        EXPECT_EQ(i->CollisionEllipse(9, 9, 12, 12, false), boxOnly);
        EXPECT_TRUE(i->CollisionEllipse(-2, -2, 2, 2, false));
        EXPECT_EQ(i->CollisionLine(9, 11, 11, 9, false), boxOnly);
        EXPECT_TRUE(i->CollisionLine(-20, 0, 20, 0, false));
        EXPECT_EQ(i->CollisionInstance(Show(dot, 9.5f, 9.5f), true), boxOnly);
        EXPECT_TRUE(i->CollisionInstance(Show(dot, 2, 2), true));
    }
}

TEST_F(InstanceGeometryTest, PreciseMaskTests) {
    int32_t sprite = CornerMaskSprite();
    for (bool compat : {false, true}) {
        SCOPED_TRACE(compat ? "whole pixels" : "real");
        g_GameOptions.collisionCompatibility = compat;
        CInstance* i = Show(sprite, 0, 0);
        EXPECT_TRUE(i->CollisionPoint(0.2f, 0.2f, true));
        EXPECT_FALSE(i->CollisionPoint(1.2f, 0.2f, true));
        EXPECT_TRUE(i->CollisionPoint(1.2f, 0.2f, false)); // not precise: the box answers
        EXPECT_TRUE(i->CollisionPoint(3.2f, 3.2f, true));
        // The rectangle up to 2.4 reaches no set pixel. The one up to 3.6 covers the centre of
        // pixel (3, 3) at 3.5.
        EXPECT_FALSE(i->CollisionRectangle(1, 1, 2.4f, 2.4f, true));
        EXPECT_TRUE(i->CollisionRectangle(1, 1, 3.6f, 3.6f, true));
        EXPECT_FALSE(i->CollisionEllipse(1, 0, 3, 2, true));
        // The circle has centre (4, 4) and radius 2; the centre of pixel (3, 3) is only 0.71 away.
        EXPECT_TRUE(i->CollisionEllipse(2, 2, 6, 6, true));
        // This segment stays between the set pixels of its row. The next one starts further left
        // and crosses pixel (0, 0).
        EXPECT_FALSE(i->CollisionLine(1.5f, 0.5f, 2.5f, 0.5f, true));
        EXPECT_TRUE(i->CollisionLine(-1, 0.5f, 2.5f, 0.5f, true));
        EXPECT_TRUE(i->CollisionLine(0.2f, 3.2f, 3.2f, 3.2f, true));
    }
}

// Per-pixel tests far beyond the 32-bit integers: a segment is walked only across the box, and
// pixel ranges and rounded positions are held at the integers' ends. What
// whole pixels answer out there means little; every test must answer without a conversion out
// of range or a walk across the integers.
TEST_F(InstanceGeometryTest, PreciseTestsFarBeyondTheIntegers) {
    int32_t sprite = CornerMaskSprite();
    for (bool compat : {false, true}) {
        SCOPED_TRACE(compat ? "whole pixels" : "real");
        g_GameOptions.collisionCompatibility = compat;
        CInstance* near = Show(sprite, 0, 0);
        // Six billion pixels long, beyond the 32-bit limit of 2147483647 at both ends, yet the
        // answer must be the same as for the short segment below.
        EXPECT_TRUE(near->CollisionLine(0.5f, -3e9f, 0.5f, 3e9f, true));
        EXPECT_FALSE(near->CollisionLine(1.5f, -3e9f, 1.5f, 3e9f, true));
        EXPECT_TRUE(near->CollisionLine(0.5f, -3.0f, 0.5f, 3.0f, true));
        CInstance* far = Show(sprite, 3e9f, -3e9f);
        // Floats near 3e9 are 256 apart, so adding the sprite's 4 pixels would change nothing; 512
        // is enough to give the shapes a real extent. The results are ignored on purpose: the
        // calls only have to return.
        far->CollisionRectangle(3e9f, -3e9f, 3e9f + 512, -3e9f + 512, true);
        far->CollisionEllipse(3e9f - 512, -3e9f - 512, 3e9f + 512, -3e9f + 512, true);
        far->CollisionPoint(3e9f, -3e9f, true);
        far->CollisionInstance(Show(sprite, 3e9f, -3e9f), true);
    }
}

TEST_F(InstanceGeometryTest, PreciseMaskFollowsScaleAndAngle) {
    int32_t sprite = CornerMaskSprite();
    CInstance* scaled = Show(sprite, 0, 0, 2, 2);
    // Doubling makes each mask pixel 2 wide: pixel (0, 0) covers 0 to 2 and pixel (3, 3) covers 6
    // to 8, while (2.5, 0.5) falls on the empty pixel (1, 0).
    EXPECT_TRUE(scaled->CollisionPoint(1.5f, 1.5f, true));
    EXPECT_FALSE(scaled->CollisionPoint(2.5f, 0.5f, true));
    EXPECT_TRUE(scaled->CollisionPoint(7.5f, 7.5f, true));
    // Turned 90° counter-clockwise about its top-left corner: local (u, v) lands on (v, -u).
    CInstance* turned = Show(sprite, 0, 0, 1, 1, 90);
    // Pixel (0, 0) has its centre at local (0.5, 0.5) and lands on (0.5, -0.5); pixel (3, 3) lands
    // on (3.5, -3.5). The two misses below map back to the empty corners (3, 0) and (0, 3).
    EXPECT_TRUE(turned->CollisionPoint(0.5f, -0.5f, true));
    EXPECT_TRUE(turned->CollisionPoint(3.5f, -3.5f, true));
    EXPECT_FALSE(turned->CollisionPoint(0.5f, -3.5f, true));
    EXPECT_FALSE(turned->CollisionPoint(3.5f, -0.5f, true));
}

TEST_F(InstanceGeometryTest, InstanceAgainstInstance) {
    struct Case {
        float x;
        bool hit, hitWhole;
    };
    // At 15.6 the overlap of 0.4 holds no pixel centre, and in whole pixels the position rounds to
    // 16, so both modes miss. At 15.4 the centre 15.5 is covered and the position rounds to 15, so
    // both hit.
    const Case cases[] = {{16, false, false},  {15.6f, false, false}, {15.4f, true, true},
                          {15.0f, true, true}, {-15.4f, true, true},  {-16, false, false}};
    int32_t sprite = AddSprite(16, 16);
    for (bool compat : {false, true}) {
        g_GameOptions.collisionCompatibility = compat;
        CInstance* a = Show(sprite, 0, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x << (compat ? " whole" : ""));
            CInstance* b = Show(sprite, c.x, 0);
            EXPECT_EQ(a->CollisionInstance(b, true), compat ? c.hitWhole : c.hit);
            // Asked from the other side as well, because the answer must not depend on which
            // instance does the testing.
            EXPECT_EQ(b->CollisionInstance(a, true), compat ? c.hitWhole : c.hit);
        }
    }
}

TEST_F(InstanceGeometryTest, PreciseInstancesCompareMasks) {
    int32_t corners = CornerMaskSprite();
    int32_t block = AddSprite(16, 16);
    for (bool compat : {false, true}) {
        SCOPED_TRACE(compat ? "whole pixels" : "real");
        g_GameOptions.collisionCompatibility = compat;
        CInstance* a = Show(corners, 0, 0);
        EXPECT_FALSE(
            a->CollisionInstance(Show(corners, 1, 1), true)); // (3,3) meets nothing, (0,0) neither
        EXPECT_TRUE(a->CollisionInstance(Show(corners, 3, 3), true)); // its (0,0) on our (3,3)
        // The mirror case: the other's pixel (3, 3) falls on our (0, 0).
        EXPECT_TRUE(a->CollisionInstance(Show(corners, -3, -3), true));
        // A rectangle-kind sprite is solid over its box.
        CInstance* wall = Show(block, 0, 0);
        // The other's set pixels land at (13, -3), above the wall, and at (16, 0), one column past
        // its last.
        EXPECT_FALSE(
            wall->CollisionInstance(Show(corners, 13, -3), true)); // both pixels just outside
        EXPECT_TRUE(wall->CollisionInstance(Show(corners, 12, 12), true));
        // Turned precise masks are compared after the turned boxes.
        CInstance* turned = Show(corners, 0, 0, 1, 1, 90);
        // Whole pixels sample the lattice points, where the turned pixel (0, 0) and the other's
        // pixel (0, 0) do not meet.
        EXPECT_EQ(turned->CollisionInstance(Show(corners, 0, -1), true), !compat);
        // The turned pixels cover the cells at (0, -1) and (3, -4), the other's those at (1, -2)
        // and (4, 1), so nothing meets in either mode although the boxes overlap.
        EXPECT_FALSE(turned->CollisionInstance(Show(corners, 1, -2), true));
    }
}

// A skeleton of one bone whose one animation lasts the given seconds.
CSkeletonSprite* SkeletonOf(double seconds) {
    // Returned as a raw pointer for the caller to store in a sprite's skeletonData. A text that
    // does not load is reported as a failure, but the object is still returned.
    auto* k = new CSkeletonSprite();
    const std::string json = R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": )"
                             R"({"root": {"rotate": [{"time": )" +
                             std::to_string(seconds) + "}]}}}}}";
    EXPECT_TRUE(k->LoadTexts(json, "p.png\nsize: 1,1\n", {})) << k->error;
    return k;
}

TEST_F(InstanceGeometryTest, SkeletonWithoutBoundsIsAPoint) {
    int32_t sprite = AddSprite(16, 16, 0, 0, SPRITE_COLLISION_SKELETON);
    // Kind and data have to be in place before Show assigns the sprite, because that is when the
    // instance is expected to get its skeleton.
    Sprite_Get(sprite)->kind = SPRITE_KIND_SKELETON;
    Sprite_Get(sprite)->skeletonData = SkeletonOf(1.0);
    CInstance* i = Show(sprite, 5, 6);
    ASSERT_NE(i->skeleton, nullptr);
    EXPECT_TRUE(i->CollidesBySkeleton());
    // The animation lasts one second and counts as 30 images, so the number comes from its length
    // and not from the sprite's frames.
    EXPECT_EQ(i->GetImageNumber(), 30);
    i->ComputeBoundingBox(true);
    // The one bone brings no bounding shape, so the box falls back to the position and even a
    // point exactly there misses.
    ExpectBox(i, 5, 6, 5, 6);
    EXPECT_FALSE(i->IsPrecise());
    EXPECT_FALSE(i->CollisionPoint(5, 6, true));
}

TEST_F(InstanceGeometryTest, MaskSkeletonFollowsTheMask) {
    int32_t skeletonMask = AddSprite(16, 16, 0, 0, SPRITE_COLLISION_SKELETON);
    Sprite_Get(skeletonMask)->skeletonData = SkeletonOf(1.0 / 3);
    CInstance* i = Show(AddSprite(8, 8), 0, 0);
    // The shown sprite has no skeleton and no mask is set yet, so there is nothing to make one
    // from.
    EXPECT_EQ(i->GetMaskSkeleton(), nullptr);
    i->SetMaskIndex(skeletonMask);
    // Makes the mask's skeleton and leaves the box computed, so the checks below can tell whether
    // a later call marks it stale again.
    i->PrepareCollision(true);
    ASSERT_NE(i->maskSkeleton, nullptr);
    EXPECT_FALSE(i->IsBBoxDirty());
    CSkeletonInstance* made = i->maskSkeleton;
    // Asking again must hand back the same object; a new one each time would discard its state and
    // force the box to be computed over and over.
    EXPECT_EQ(i->GetMaskSkeleton(), made); // same skeleton data: nothing changes
    EXPECT_FALSE(i->IsBBoxDirty());
    i->SetMaskIndex(-1);
    // Without the mask there is no mask skeleton any more, and the box that was based on it must
    // end up stale.
    EXPECT_EQ(i->GetMaskSkeleton(), nullptr);
    EXPECT_TRUE(i->IsBBoxDirty());
}

} // namespace
