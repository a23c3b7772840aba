// Masks: the record's layout, the pixel look-up, the shaped builds by alpha, ellipse and diamond
// against shapes computed here, masks that outlive a change of the box, and the tile tests.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "runner/draw/sprites/sprite.h"
#include "tests/draw/sprite_game.h"

namespace {

class SpriteMasks : public SpriteGameTest {
  protected:
    // A run-time sprite of the size and frame count with its box over the whole image.
    static CSprite* RunTimeSprite(int32_t w, int32_t h, int32_t frames) {
        CSprite* s = Sprite_Get(Sprite_CreateNew());
        s->width = w;
        s->height = h;
        s->frameCount = frames;
        s->bboxRight = float(w - 1);
        s->bboxBottom = float(h - 1);
        return s;
    }
    static bool Bit(const CSprite* s, int32_t frame, int32_t x, int32_t y) {
        return s->TestMaskPoint(x, y, s->GetFrameMask(frame));
    }
};

TEST_F(SpriteMasks, LayoutAndLookUp) {
    datafile::SpriteRecord r = SpriteGame_Bitmap(file, "spr", 10, 5);
    r.masks = {datafile::Sprite_PackMask({"", "", "", "", ".........#"}, 0, 0, 9, 4)};
    file.AddSprite(r);
    ASSERT_TRUE(Load());
    const CSprite* s = Sprite_Get(0);
    const SpriteMask m = s->GetFrameMask(0);
    EXPECT_EQ(m.rows, 5);
    EXPECT_EQ(m.stride, 2);
    // Pixel (9, 4) is bit 6 of byte 9.
    EXPECT_EQ(m.bits[9], 0x40);
    EXPECT_TRUE(s->TestMaskPoint(9, 4, m));
    EXPECT_FALSE(s->TestMaskPoint(10, 4, m));
    EXPECT_FALSE(s->TestMaskPoint(9, 5, m));
    EXPECT_FALSE(s->TestMaskPoint(8, 4, m));
    // Without a mask every point is solid.
    EXPECT_TRUE(s->TestMaskPoint(100, -100, SpriteMask{}));
}

TEST_F(SpriteMasks, ToleranceKeepsOnlyAlphaAboveIt) {
    CSprite* s = RunTimeSprite(4, 1, 1);
    const uint32_t pixels[4] = {0x80FFFFFFu, 0x81000000u, 0x00FFFFFFu, 0xFF000000u};
    const float box[4] = {0, 0, 0, 0};
    s->collisionKind = SPRITE_COLLISION_PRECISE;
    s->BuildCollisionMask(true, BBOX_MODE_AUTOMATIC, box, MASK_KIND_PRECISE, 128u << 24, {pixels});
    // The automatic box follows the pixels above the tolerance.
    EXPECT_EQ(s->bboxLeft, 1.0f);
    EXPECT_EQ(s->bboxRight, 3.0f);
    EXPECT_FALSE(Bit(s, 0, 0, 0));
    EXPECT_TRUE(Bit(s, 0, 1, 0));
    EXPECT_FALSE(Bit(s, 0, 2, 0));
    EXPECT_TRUE(Bit(s, 0, 3, 0));
}

TEST_F(SpriteMasks, SharedShapedMasksCarryTheFirstFrame) {
    CSprite* s = RunTimeSprite(3, 1, 3);
    const uint32_t f0[3] = {0xFF000000u, 0, 0}, f1[3] = {0, 0xFF000000u, 0},
                   f2[3] = {0, 0, 0xFF000000u};
    const float box[4] = {0, 0, 0, 0};
    s->BuildCollisionMask(false, BBOX_MODE_FULL_IMAGE, box, MASK_KIND_PRECISE, 0, {f0, f1, f2});
    EXPECT_TRUE(Bit(s, 2, 2, 0));
    EXPECT_TRUE(Bit(s, 2, 0, 0));
    EXPECT_FALSE(Bit(s, 2, 1, 0));
    s->BuildCollisionMask(true, BBOX_MODE_FULL_IMAGE, box, MASK_KIND_PRECISE, 0, {f0, f1, f2});
    EXPECT_FALSE(Bit(s, 2, 0, 0));
    // The rectangle kind leaves no masks.
    s->BuildCollisionMask(true, BBOX_MODE_FULL_IMAGE, box, MASK_KIND_RECTANGLE, 0, {f0, f1, f2});
    EXPECT_EQ(s->GetFrameMask(0).bits, nullptr);
}

// Ellipse and diamond masks over boxes of several shapes, against the shapes computed here.
TEST_F(SpriteMasks, EllipseAndDiamondMasks) {
    const float boxes[][4] = {{0, 0, 9, 9},  {2, 1, 12, 6},      {0, 0, 0, 0},
                              {3, 3, 4, 10}, {1.5f, 0, 7.5f, 5}, {0, 0.5f, 6, 6.5f}};
    for (int32_t kind : {MASK_KIND_ELLIPSE, MASK_KIND_DIAMOND})
        for (const auto& box : boxes) {
            CSprite* s = RunTimeSprite(16, 16, 1);
            s->BuildCollisionMask(true, BBOX_MODE_MANUAL, box, kind, 0, {});
            const double cx = (box[0] + box[2]) / 2.0, cy = (box[1] + box[3]) / 2.0;
            const double rx = cx - box[0] + 0.5, ry = cy - box[1] + 0.5;
            for (int32_t py = 0; py < 16; ++py)
                for (int32_t px = 0; px < 16; ++px) {
                    const bool inBox = px >= box[0] && px <= box[2] && py >= box[1] && py <= box[3];
                    const double ex = (px - cx) / rx, ey = (py - cy) / ry;
                    const double d = kind == MASK_KIND_ELLIPSE ? ex * ex + ey * ey
                                                               : std::fabs(ex) + std::fabs(ey);
                    if (std::fabs(d - 1.0) < 1e-5) continue;
                    EXPECT_EQ(Bit(s, 0, px, py), inBox && d < 1.0)
                        << "kind " << kind << " box " << box[0] << "," << box[1] << "," << box[2]
                        << "," << box[3] << " pixel " << px << "," << py;
                }
        }
    // The ellipse of a 10 × 10 full box.
    CSprite* s = RunTimeSprite(10, 10, 1);
    const float none[4] = {0, 0, 0, 0};
    s->BuildCollisionMask(true, BBOX_MODE_FULL_IMAGE, none, MASK_KIND_ELLIPSE, 0, {});
    EXPECT_TRUE(Bit(s, 0, 0, 4));
    EXPECT_TRUE(Bit(s, 0, 9, 4));
    EXPECT_FALSE(Bit(s, 0, 0, 0));
}

// A data-file mask keeps the layout it was stored with when the box changes: it is never read
// past its bytes, and pixels outside the stored box are clear.
TEST_F(SpriteMasks, StoredMasksSurviveABoxChange) {
    datafile::SpriteRecord r = SpriteGame_Bitmap(file, "spr", 8, 8);
    r.bboxLeft = 2, r.bboxTop = 2, r.bboxRight = 3, r.bboxBottom = 3;
    r.masks = {datafile::Sprite_PackMask({"", "", "..##", "..##"}, 2, 2, 3, 3)};
    file.AddSprite(r);
    ASSERT_TRUE(Load());
    CSprite* s = Sprite_Get(0);
    s->bboxLeft = 0, s->bboxTop = 0, s->bboxRight = 7, s->bboxBottom = 7;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(Bit(s, 0, x, y), x >= 2 && x <= 3 && y >= 2 && y <= 3) << x << "," << y;
    // The shaped build leaves a data-file sprite as it is.
    const float box[4] = {0, 0, 1, 1};
    s->BuildCollisionMask(true, BBOX_MODE_MANUAL, box, MASK_KIND_ELLIPSE, 0, {});
    EXPECT_EQ(s->bboxRight, 7.0f);
    EXPECT_TRUE(Bit(s, 0, 3, 3));
}

TEST_F(SpriteMasks, OverlapTestsOfTheTilemaps) {
    const float box[4] = {10, 10, 20, 20};
    struct Case {
        float x1, y1, x2, y2;
        bool ellipse, line;
    } cases[] = {
        {0, 0, 9, 9, false, false},
        {5, 5, 15, 15, true, true},
        // The ellipse touches the box's left column; the steep segment passes right of it.
        {19, 0, 30, 30, true, false},
        {0, 14, 9.5f, 16, false, false},
        // Only the corner lattice point is shared, outside the ellipse.
        {20, 20, 30, 30, false, true},
        // A flat ellipse has no lattice point inside (0 / 0 is not at most 1).
        {-40, 15, 40, 15, false, true},
        {21, 10, 30, 20, false, false},
        {15, 15, 15, 15, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sprite_EllipseOverlapsRect(box, c.x1, c.y1, c.x2, c.y2), c.ellipse)
            << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        EXPECT_EQ(Sprite_LineOverlapsRect(box, c.x1, c.y1, c.x2, c.y2), c.line)
            << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
    // Far coordinates give an answer without walking out of range.
    EXPECT_FALSE(Sprite_EllipseOverlapsRect(box, -1e30f, -1e30f, -1e29f, -1e29f));
}

} // namespace

namespace {

// Tile tests against a brute force over the tile's world pixels: an 8 x 8 tileset sprite with a
// diagonal and a block, one tile at (16, 24), plain and mirrored, under random queries.
class TileCollisions : public SpriteMasks {
  protected:
    const CSprite* tileset = nullptr;
    const TileQuad world{{16, 24, 24, 16}, {24, 24, 32, 32}};
    const TileQuad plain{{0, 7, 7, 0}, {0, 0, 7, 7}};
    const TileQuad mirrored{{7, 0, 0, 7}, {0, 0, 7, 7}};

    void SetUp() override {
        SpriteMasks::SetUp();
        datafile::SpriteRecord r = SpriteGame_Bitmap(file, "tiles", 8, 8);
        r.masks = {datafile::Sprite_PackMask({"#.......", ".#......", "..#.....", "...#....",
                                              "....##..", "....##..", "........", "........"},
                                             0, 0, 7, 7)};
        file.AddSprite(r);
        AddSprites();
        ASSERT_TRUE(Load());
        tileset = Sprite_Get(0);
    }
    // Further sprites, written after the tileset.
    virtual void AddSprites() {}
    // The solid bit of the tile's pixel under a world point, by the tile's 7/8 scale and mirror.
    bool Solid(float X, float Y, bool mirror) const {
        if (X < 16 || X > 24 || Y < 24 || Y > 32) return false;
        float sx = (X - 16) * 7.0f / 8.0f, sy = (Y - 24) * 7.0f / 8.0f;
        if (mirror) sx = 7 - sx;
        return tileset->TestMaskPoint(int32_t(sx), int32_t(sy), tileset->GetFrameMask(0));
    }
};

TEST_F(TileCollisions, RectanglesEllipsesAndLinesAgreeWithTheTilePixels) {
    const SpriteMask mask = tileset->GetFrameMask(0);
    uint32_t seed = 12345;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int32_t n = 0; n < 400; ++n) {
        const bool mirror = n & 1;
        const TileQuad& source = mirror ? mirrored : plain;
        const float x1 = std::floor(next(10, 30)), x2 = x1 + std::floor(next(0, 8));
        const float y1 = std::floor(next(18, 38)), y2 = y1 + std::floor(next(0, 8));
        bool rect = false, ellipse = false, line = false;
        // The ellipse's lattice reaches the tile's right and bottom edges.
        for (int32_t px = 16; px <= 24; ++px)
            for (int32_t py = 24; py <= 32; ++py) {
                const float X = float(px) + 0.5f, Y = float(py) + 0.5f;
                if (X >= x1 && X <= x2 && Y >= y1 && Y <= y2) rect = rect || Solid(X, Y, mirror);
                const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
                const float ex = (float(px) - cx) / ((x2 - x1) / 2);
                const float ey = (float(py) - cy) / ((y2 - y1) / 2);
                if (ex * ex + ey * ey <= 1.0f && float(px) >= std::floor(std::max(x1, 16.0f)) &&
                    float(py) >= std::floor(std::max(y1, 24.0f)))
                    ellipse = ellipse || Solid(float(px), Y, mirror);
            }
        // A horizontal-ish segment sampled at the integer columns it crosses.
        const float ly2 = y1 + (x2 - x1) / 2;
        for (int32_t X = int32_t(std::max(16.0f, x1)); X <= int32_t(std::min(24.0f, x2)); ++X) {
            const float Y = x2 > x1 ? y1 + (float(X) - x1) / (x2 - x1) * (ly2 - y1) : ly2;
            line = line || Solid(float(X), Y, mirror);
        }
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " " << x2 << "," << y2 << " "
                                        << (mirror ? "mirrored" : "plain"));
        EXPECT_EQ(tileset->PreciseCollideTileRect(&mask, world, source, x2, y2, x1, y1), rect);
        if (x2 > x1 && y2 > y1) {
            EXPECT_EQ(tileset->PreciseCollideTileEllipse(&mask, world, source, x1, y1, x2, y2),
                      ellipse);
        }
        EXPECT_EQ(tileset->PreciseCollideTileLine(&mask, world, source, x1, y1, x2, ly2), line);
    }
    // Without a tile mask every source point inside the range is solid.
    EXPECT_TRUE(tileset->PreciseCollideTileRect(nullptr, world, plain, 0, 0, 17, 25));
    EXPECT_FALSE(tileset->PreciseCollideTileRect(nullptr, world, plain, 0, 0, 15, 23));
}

} // namespace

namespace {

// A placed sprite against the tile: a brute force over the pixel centres of the instance's box
// and the tile, each taken back into the sprite in double precision and into the tileset image.
// A 9 x 7 precise sprite with a part box, and a box-only sprite of the same shape.
class SpriteTileCollisions : public TileCollisions {
  protected:
    const std::vector<std::string> rows{".#.##.#..", "###..#.#.", ".##.#####", "#...#..#.",
                                        "##.###.##", ".#.#..##.", "#..##.#.#"};
    static constexpr int32_t kLeft = 1, kTop = 0, kRight = 7, kBottom = 5, kOx = 4, kOy = 3;

    void AddSprites() override {
        for (int32_t kind : {1, 0}) {
            datafile::SpriteRecord r = SpriteGame_Bitmap(file, "spr" + std::to_string(kind), 9, 7);
            r.xOrigin = kOx, r.yOrigin = kOy;
            r.bboxLeft = kLeft, r.bboxTop = kTop, r.bboxRight = kRight, r.bboxBottom = kBottom;
            r.collisionKind = kind;
            if (kind == 1) r.masks = {datafile::Sprite_PackMask(rows, kLeft, kTop, kRight, kBottom)};
            file.AddSprite(r);
        }
    }
    struct Placement {
        double x, y, sx, sy, angle;
    };
    // The image point of a world point.
    static void ToImage(const Placement& p, double X, double Y, double* u, double* v) {
        const double a = -p.angle * M_PI / 180.0;
        const double dx = X - p.x, dy = Y - p.y;
        *u = (dx * std::cos(a) + dy * std::sin(a)) / p.sx + kOx;
        *v = (dy * std::cos(a) - dx * std::sin(a)) / p.sy + kOy;
    }
    // The world box of the sprite's box as placed.
    static void WorldBox(const Placement& p, float box[4]) {
        const double a = -p.angle * M_PI / 180.0;
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        for (double u : {double(kLeft), double(kRight + 1)})
            for (double v : {double(kTop), double(kBottom + 1)}) {
                const double du = (u - kOx) * p.sx, dv = (v - kOy) * p.sy;
                const double X = p.x + du * std::cos(a) - dv * std::sin(a);
                const double Y = p.y + du * std::sin(a) + dv * std::cos(a);
                l = std::min(l, X), t = std::min(t, Y), r = std::max(r, X), b = std::max(b, Y);
            }
        box[0] = float(l), box[1] = float(t), box[2] = float(r), box[3] = float(b);
    }
    // Whether the sprite accepts the image point: inside its window and, when masked, solid.
    bool Accepts(bool masked, double u, double v) const {
        if (!(u >= kLeft && u < kRight + 1 && v >= kTop && v < kBottom + 1)) return false;
        return !masked || rows[size_t(v)][size_t(u)] == '#';
    }
    // The brute force; `slack` > 0 takes any image point within it, < 0 needs all of them.
    bool Oracle(bool masked, const Placement& p, const float box[4], bool tileMask, bool mirror,
                double slack) const {
        const bool rotated = p.angle != 0;
        for (double X = std::floor(std::max(double(box[0]), 16.0)) + 0.5;
             X < std::ceil(std::min(double(box[2]), 24.0)); X += 1)
            for (double Y = std::floor(std::max(double(box[1]), 24.0)) + 0.5;
                 Y < std::ceil(std::min(double(box[3]), 32.0)); Y += 1) {
                double u, v;
                ToImage(p, X, Y, &u, &v);
                bool sprite;
                if (!rotated && !masked) {
                    sprite = u >= kLeft && u < kRight + 1;
                } else {
                    const double e = std::fabs(slack);
                    bool any = false, all = true;
                    for (double du : {-e, e})
                        for (double dv : {-e, e}) {
                            const bool hit = Accepts(masked, u + du, v + dv);
                            any = any || hit;
                            all = all && hit;
                        }
                    sprite = slack >= 0 ? any : all;
                }
                if (sprite && (!tileMask || Solid(float(X), float(Y), mirror))) return true;
            }
        return false;
    }
};

TEST_F(SpriteTileCollisions, PlacedSpritesAgreeWithTheBruteForce) {
    const CSprite* spr[2] = {Sprite_Get(1), Sprite_Get(2)};
    const SpriteMask tiles = tileset->GetFrameMask(0);
    std::mt19937 rng(20261214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const double scales[] = {1, 2, 0.5, -1, -2, 4};
    int hits = 0, misses = 0;
    for (bool rotated : {false, true})
        for (int n = 0; n < 600; ++n) {
            const bool masked = n % 2 == 0, mirror = n % 3 == 0, tileMask = n % 5 != 0;
            const Placement p{12 + pick(0, 64) / 4.0, 20 + pick(0, 64) / 4.0, scales[pick(0, 5)],
                              scales[pick(0, 5)], rotated ? pick(1, 3599) / 10.0 : 0.0};
            float box[4];
            WorldBox(p, box);
            const bool got = spr[masked ? 0 : 1]->PreciseCollideSpriteTile(
                0, box, float(p.x), float(p.y), float(p.sx), float(p.sy), float(p.angle), world,
                mirror ? mirrored : plain, tileMask ? &tiles : nullptr, tileset);
            SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y << " scale " << p.sx
                                            << "," << p.sy << " angle " << p.angle
                                            << (masked ? " masked" : " box") << (mirror ? " mirrored" : "")
                                            << (tileMask ? "" : " no tile mask"));
            if (!rotated) {
                EXPECT_EQ(got, Oracle(masked, p, box, tileMask, mirror, 0));
            } else {
                // Only samples within a hair of a pixel edge may go either way.
                EXPECT_TRUE(got || !Oracle(masked, p, box, tileMask, mirror, -1e-3));
                EXPECT_TRUE(!got || Oracle(masked, p, box, tileMask, mirror, 1e-3));
            }
            (got ? hits : misses)++;
        }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST_F(SpriteTileCollisions, EdgesOfTheWindowsAndRanges) {
    const CSprite* s = Sprite_Get(2);
    // Unrotated at unit scale with the origin at (20, 28): columns 17 to 23 of the world.
    const float box[4] = {17, 25, 24, 31};
    // No tile mask: the first sample in the sprite's window hits, whatever the source range.
    EXPECT_TRUE(s->PreciseCollideSpriteTile(0, box, 20, 28, 1, 1, 0, world, plain, nullptr,
                                            tileset));
    // A box that reaches only the tile's right edge leaves no sample.
    const float edge[4] = {24, 25, 30, 31};
    EXPECT_FALSE(s->PreciseCollideSpriteTile(0, edge, 27, 28, 1, 1, 0, world, plain, nullptr,
                                             tileset));
    // A zero-size source quad gives an empty half-open range, so a turned sprite never hits.
    const TileQuad point{{3, 3, 3, 3}, {3, 3, 3, 3}};
    EXPECT_FALSE(s->PreciseCollideSpriteTile(0, box, 20, 28, 1, 1, 90, world, point, nullptr,
                                             tileset));
    EXPECT_TRUE(s->PreciseCollideSpriteTile(0, box, 20, 28, 1, 1, 90, world, plain, nullptr,
                                            tileset));
}

} // namespace
