// Masks: the record's layout, the pixel look-up, the shaped builds by alpha, ellipse and diamond
// against shapes computed here, masks that outlive a change of the box, and the tile tests.
#include <cmath>

#include "runner/draw/sprite.h"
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
        ASSERT_TRUE(Load());
        tileset = Sprite_Get(0);
    }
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
