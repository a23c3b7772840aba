// Precise collisions of instances whose sprites come from the data file, against a brute-force
// oracle written here: every world pixel centre is taken back into each sprite's image in double
// precision and looked up in the mask rows the file was written from. Unrotated placements must
// agree exactly; rotated ones may differ only where a sample lies within a hair of a pixel edge.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/profiler/profiler.h"
#include "tests/draw/profile_calls.h"
#include "tests/draw/sprite_game.h"

namespace {

// A sprite as the oracle sees it: image rows, box and origin.
struct Shape {
    int32_t w, h, ox, oy;
    int32_t left, top, right, bottom;
    std::vector<std::string> rows;

    bool Solid(int64_t px, int64_t py) const {
        return px >= left && px <= right && py >= top && py <= bottom &&
               rows[size_t(py)][size_t(px)] == '#';
    }
};

struct Placement {
    double x, y, sx, sy, angle;
};

// Whether the world point falls on a solid pixel; `slack` widens (positive) or narrows
// (negative) the answer to every pixel within that distance of the sample in image space.
bool Covers(const Shape& s, const Placement& p, double X, double Y, double slack) {
    const double a = -p.angle * M_PI / 180.0;
    const double dx = X - p.x, dy = Y - p.y;
    const double u = (dx * std::cos(a) + dy * std::sin(a)) / p.sx + s.ox;
    const double v = (dy * std::cos(a) - dx * std::sin(a)) / p.sy + s.oy;
    if (slack == 0.0) return s.Solid(int64_t(std::floor(u)), int64_t(std::floor(v)));
    const double e = std::fabs(slack);
    bool any = false, all = true;
    for (double du : {-e, e})
        for (double dv : {-e, e}) {
            const bool hit = s.Solid(int64_t(std::floor(u + du)), int64_t(std::floor(v + dv)));
            any = any || hit;
            all = all && hit;
        }
    return slack > 0 ? any : all;
}

// The pixel centres of the region both sprites could reach.
template <class F> bool AnyCentre(double l, double t, double r, double b, F covered) {
    for (double X = std::floor(l) + 0.5; X < r; X += 1.0)
        for (double Y = std::floor(t) + 0.5; Y < b; Y += 1.0)
            if (covered(X, Y)) return true;
    return false;
}

class SpriteCollision : public SpriteGameTest {
  protected:
    std::mt19937 rng{20261214};
    std::vector<Shape> shapes;
    std::vector<CInstance*> instances;

    void SetUp() override {
        g_GameOptions.collisionCompatibility = false;
        for (int k = 0; k < 6; ++k) {
            Shape s;
            s.w = Int(3, 12);
            s.h = Int(3, 12);
            s.ox = Int(0, s.w - 1);
            s.oy = Int(0, s.h - 1);
            s.left = Int(0, s.w / 2);
            s.top = Int(0, s.h / 2);
            s.right = Int(s.w / 2, s.w - 1);
            s.bottom = Int(s.h / 2, s.h - 1);
            for (int y = 0; y < s.h; ++y) {
                std::string row;
                for (int x = 0; x < s.w; ++x)
                    row += Int(0, 99) < 55 ? '#' : '.';
                s.rows.push_back(row);
            }
            datafile::SpriteRecord r = SpriteGame_Bitmap(file, "spr" + std::to_string(k), s.w, s.h);
            r.xOrigin = s.ox;
            r.yOrigin = s.oy;
            r.bboxLeft = s.left;
            r.bboxTop = s.top;
            r.bboxRight = s.right;
            r.bboxBottom = s.bottom;
            r.masks = {datafile::Sprite_PackMask(s.rows, s.left, s.top, s.right, s.bottom)};
            file.AddSprite(r);
            shapes.push_back(s);
        }
        ASSERT_TRUE(Load());
    }

    void TearDown() override {
        for (CInstance* i : instances)
            delete i;
        CollisionTree_Reset();
        g_CollisionTree = CollisionTreeState{};
        g_GameOptions.collisionCompatibility = false;
        SpriteGameTest::TearDown();
    }

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    Placement Random(bool rotated) {
        static const double scales[] = {1, 1, 2, 0.5, -1, -2, 4};
        Placement p;
        p.x = 20 + Int(0, 40) / 4.0;
        p.y = 20 + Int(0, 40) / 4.0;
        p.sx = scales[Int(0, 6)];
        p.sy = scales[Int(0, 6)];
        p.angle = rotated ? Int(1, 359) + Int(0, 9) / 10.0 : 0.0;
        return p;
    }

    CInstance* Place(int32_t sprite, const Placement& p) {
        auto* i =
            new CInstance(float(p.x), float(p.y), 100000 + int32_t(instances.size()), -1, false);
        instances.push_back(i);
        i->SetSpriteIndex(sprite);
        i->SetImageXScale(float(p.sx));
        i->SetImageYScale(float(p.sy));
        i->SetImageAngle(float(p.angle));
        return i;
    }
};

TEST_F(SpriteCollision, InstancesAgreeWithTheOracle) {
    int hits = 0;
    for (bool rotated : {false, true}) {
        for (int n = 0; n < 400; ++n) {
            const int32_t a = Int(0, 5), b = Int(0, 5);
            const Placement pa = Random(rotated), pb = Random(rotated);
            CInstance* ia = Place(a, pa);
            CInstance* ib = Place(b, pb);
            const bool got = ia->CollisionInstance(ib, true);
            hits += got;
            auto both = [&](double slack) {
                return AnyCentre(0, 0, 80, 80, [&](double X, double Y) {
                    return Covers(shapes[size_t(a)], pa, X, Y, slack) &&
                           Covers(shapes[size_t(b)], pb, X, Y, slack);
                });
            };
            SCOPED_TRACE(testing::Message()
                         << "sprites " << a << ", " << b << " at (" << pa.x << ", " << pa.y << ") x"
                         << pa.sx << " y" << pa.sy << " r" << pa.angle << " and (" << pb.x << ", "
                         << pb.y << ") x" << pb.sx << " y" << pb.sy << " r" << pb.angle);
            if (!rotated) {
                ASSERT_EQ(got, both(0.0));
            } else {
                if (both(-1e-3)) {
                    ASSERT_TRUE(got);
                }
                if (!both(1e-3)) {
                    ASSERT_FALSE(got);
                }
            }
        }
    }
    // The placements give both answers often.
    EXPECT_GT(hits, 150);
    EXPECT_LT(hits, 650);
}

TEST_F(SpriteCollision, RectanglesAgreeWithTheOracle) {
    for (bool rotated : {false, true}) {
        for (int n = 0; n < 400; ++n) {
            const int32_t a = Int(0, 5);
            const Placement p = Random(rotated);
            CInstance* i = Place(a, p);
            const double l = 10 + Int(0, 120) / 4.0, t = 10 + Int(0, 120) / 4.0;
            const double r = l + Int(0, 40) / 4.0, b = t + Int(0, 40) / 4.0;
            const bool got = i->CollisionRectangle(float(l), float(t), float(r), float(b), true);
            auto inside = [&](double slack) {
                return AnyCentre(l, t, r + 1, b + 1, [&](double X, double Y) {
                    return X >= l && X <= r && Y >= t && Y <= b &&
                           Covers(shapes[size_t(a)], p, X, Y, slack);
                });
            };
            SCOPED_TRACE(testing::Message() << "sprite " << a << " at (" << p.x << ", " << p.y
                                            << ") x" << p.sx << " y" << p.sy << " r" << p.angle
                                            << " rect " << l << " " << t << " " << r << " " << b);
            if (!rotated) {
                ASSERT_EQ(got, inside(0.0));
            } else {
                if (inside(-1e-3)) {
                    ASSERT_TRUE(got);
                }
                if (!inside(1e-3)) {
                    ASSERT_FALSE(got);
                }
            }
        }
    }
}

// In the integer mode, unit scales and no rotation, each sprite covers the whole pixels
// i - round(x) + xOrigin of its image.
TEST_F(SpriteCollision, WholePixelInstancesAgreeWithTheOracle) {
    g_GameOptions.collisionCompatibility = true;
    for (int n = 0; n < 400; ++n) {
        const int32_t a = Int(0, 5), b = Int(0, 5);
        Placement pa{double(20 + Int(0, 10)), double(20 + Int(0, 10)), 1, 1, 0};
        Placement pb{double(20 + Int(0, 10)), double(20 + Int(0, 10)), 1, 1, 0};
        const bool got = Place(a, pa)->CollisionInstance(Place(b, pb), true);
        bool want = false;
        for (int64_t i = 0; i < 80 && !want; ++i)
            for (int64_t j = 0; j < 80 && !want; ++j)
                want = shapes[size_t(a)].Solid(i - int64_t(pa.x) + shapes[size_t(a)].ox,
                                               j - int64_t(pa.y) + shapes[size_t(a)].oy) &&
                       shapes[size_t(b)].Solid(i - int64_t(pb.x) + shapes[size_t(b)].ox,
                                               j - int64_t(pb.y) + shapes[size_t(b)].oy);
        ASSERT_EQ(got, want) << "sprites " << a << ", " << b << " at (" << pa.x << ", " << pa.y
                             << ") and (" << pb.x << ", " << pb.y << ")";
        // Each point of the sprite's whole pixels, from its own corner.
        const int64_t px = 20 + Int(0, 20), py = 20 + Int(0, 20);
        const bool point = Place(a, pa)->CollisionPoint(float(px), float(py), true);
        EXPECT_EQ(point, shapes[size_t(a)].Solid(px - int64_t(pa.x) + shapes[size_t(a)].ox,
                                                 py - int64_t(pa.y) + shapes[size_t(a)].oy));
    }
}

// An instance of a sprite with enabled nine-slice data takes its box through the slices: the
// box's edges in the border columns keep their pixel distance from the drawn edge.
class NineSliceBox : public SpriteGameTest {
  protected:
    void TearDown() override {
        g_GameOptions.collisionCompatibility = false;
        SpriteGameTest::TearDown();
    }
};

TEST_F(NineSliceBox, InstanceBoxesMapTheSpriteBoxThroughTheSlices) {
    datafile::SpriteRecord r = SpriteGame_Bitmap(file, "nine", 16, 16);
    r.bboxLeft = r.bboxTop = 2;
    r.bboxRight = r.bboxBottom = 13;
    r.nineSlice = datafile::SpriteNineSlice{4, 4, 4, 4, true, {}};
    file.AddSprite(r);
    ASSERT_TRUE(Load());
    struct Case {
        float xscale, yscale;
        bool integer;
        float box[4];
    } cases[] = {
        {2, 1, false, {102, 102, 130, 114}},
        {-2, 1, false, {70, 102, 98, 114}},
        {2, 1, true, {102, 102, 129, 113}},
        // Narrower than both borders: the right edge stops at the drawn width.
        {0.25f, 1, false, {102, 102, 104, 114}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xscale << " " << c.yscale << " " << c.integer);
        g_GameOptions.collisionCompatibility = c.integer;
        CInstance i(100, 100, 100001, -1, false);
        i.SetSpriteIndex(0);
        i.SetImageXScale(c.xscale);
        i.SetImageYScale(c.yscale);
        i.ComputeBoundingBox(false);
        EXPECT_FLOAT_EQ(i.bbox_left, c.box[0]);
        EXPECT_FLOAT_EQ(i.bbox_top, c.box[1]);
        EXPECT_FLOAT_EQ(i.bbox_right, c.box[2]);
        EXPECT_FLOAT_EQ(i.bbox_bottom, c.box[3]);
    }
}

// Each per-pixel test between instances runs inside the precise-collision marker while a
// profiled frame runs, in both coordinate modes, and only then; a box test alone opens none.
TEST_F(SpriteCollision, ProfiledFramesReportThePerPixelTests) {
    int32_t solid = -1;
    for (size_t k = 0; k < shapes.size() && solid < 0; ++k)
        for (int64_t p = 0; p < 144 && solid < 0; ++p)
            if (shapes[k].Solid(p % 12, p / 12)) solid = int32_t(k);
    ASSERT_GE(solid, 0);
    const Placement at{30, 30, 1, 1, 0}, far{70, 70, 1, 1, 0};
    const std::string report = testing::TempDir() + "sprite_collision_profile.txt";
    std::remove(report.c_str());
    Profiler_StartDump(report.c_str(), 0);
    EXPECT_TRUE(Place(solid, at)->CollisionInstance(Place(solid, at), true));
    {
        const ProfilerFrame frame;
        EXPECT_TRUE(Place(solid, at)->CollisionInstance(Place(solid, at), true));
        EXPECT_FALSE(Place(solid, at)->CollisionInstance(Place(solid, far), true));
        g_GameOptions.collisionCompatibility = true;
        EXPECT_TRUE(Place(solid, at)->CollisionInstance(Place(solid, at), true));
    }
    Profiler_Dump();
    Profiler_Shutdown();
    EXPECT_EQ(ProfileReport_CallsPerFrame(report, "[PreciseCollision]"), 2.0);
}

} // namespace
