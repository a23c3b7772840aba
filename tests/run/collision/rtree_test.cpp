// The collision R-tree against a brute-force list of boxes: random inserts, moves and removals
// with rectangle and segment searches after each round, over a table of seeds.
#include "runner/run/collision/rtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Checks the collision R-tree by making the same inserts, moves and removals on the tree and on a
// plain map of boxes, then comparing what both find. RTreeOracle holds the two sides and the
// random generator, so a seed fixes the whole run. Its changes must keep tree and map in step,
// because CheckSearches takes the map as the truth and tests its boxes with Overlaps and
// SegmentHits. Separate tests cover the height, removal with a stale box, touching edges and
// stopping a search early.
struct Box {
    float min[2];
    float max[2];
};

// The tree never dereferences its data: small numbers stand in for instances.
CInstance* Data(uintptr_t k) {
    // Adding 1 keeps key 0 from becoming null, and the factor keeps keys apart: key 17 gives 288.
    return reinterpret_cast<CInstance*>((k + 1) * 16);
}

bool Collect(CInstance* data, void* user) {
    static_cast<std::set<CInstance*>*>(user)->insert(data);
    return true;
}

bool Overlaps(const Box& a, const Box& b) {
    // The comparisons include equality, so boxes that share just an edge or a corner overlap, and
    // a box that is a single point can be found.
    return a.min[0] <= b.max[0] && b.min[0] <= a.max[0] && a.min[1] <= b.max[1] &&
           b.min[1] <= a.max[1];
}

// Liang-Barsky clipping of the segment to the box with each maximum extended by 1.
bool SegmentHits(const Box& b, float x1, float y1, float x2, float y2) {
    // t0 and t1 bound the part of the segment still inside, as fractions of its length. For a box
    // from 10 to 20 in x and a level segment from 0 to 100 at a height within it, entry is at 0.1
    // and exit at 0.21, because the maximum counts as 21.
    double t0 = 0, t1 = 1;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(x1) - b.min[0], double(b.max[0]) + 1 - x1, double(y1) - b.min[1],
                         double(b.max[1]) + 1 - y1};
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to this side never crosses it, so only its position decides, and the
        // division by zero is avoided. A segment of zero length passes through here for all four
        // sides.
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        double t = q[k] / p[k];
        // A negative p means the segment enters across this side and can only raise t0; a positive
        // one means it leaves and can only lower t1. When t0 passes t1, nothing is left inside.
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

class RTreeOracle {
  public:
    explicit RTreeOracle(uint32_t seed) : rng(seed) {}

    std::mt19937 rng;
    CollisionRTree tree;
    // Sorted by key, so the nth entry that Pick takes is the same in each run with the same seed.
    std::map<uintptr_t, Box> boxes;
    // Grows with each insert and is not lowered by removals, so a removed entry's key is not used
    // again.
    uintptr_t next = 0;

    float Coord(float range) { return std::uniform_real_distribution<float>(0, range)(rng); }
    Box RandomBox() {
        float x = Coord(1000), y = Coord(1000);
        // Some boxes are points, as for instances without a sprite.
        bool point = std::uniform_int_distribution<int>(0, 9)(rng) == 0;
        return point ? Box{{x, y}, {x, y}} : Box{{x, y}, {x + Coord(60), y + Coord(60)}};
    }
    uintptr_t Pick() {
        auto it = boxes.begin();
        // There must be at least one box: with none, size() - 1 would wrap round to the largest
        // size_t.
        std::advance(it, std::uniform_int_distribution<size_t>(0, boxes.size() - 1)(rng));
        return it->first;
    }

    void Insert() {
        Box b = RandomBox();
        tree.Insert(b.min, b.max, Data(next));
        boxes[next++] = b;
    }
    void Move() {
        uintptr_t k = Pick();
        // The removal needs the box the entry was inserted with, so it comes before the map takes
        // the new one.
        ASSERT_TRUE(tree.Remove(boxes[k].min, boxes[k].max, Data(k)));
        Box b = RandomBox();
        tree.Insert(b.min, b.max, Data(k));
        boxes[k] = b;
    }
    void Remove() {
        uintptr_t k = Pick();
        ASSERT_TRUE(tree.Remove(boxes[k].min, boxes[k].max, Data(k)));
        boxes.erase(k);
    }

    void CheckSearches(int queries) {
        ASSERT_EQ(tree.Count(), static_cast<int32_t>(boxes.size()));
        for (int q = 0; q < queries; ++q) {
            Box query = RandomBox();
            std::set<CInstance*> found, expected;
            int32_t visited = tree.Search(query.min, query.max, Collect, &found);
            for (auto& [k, b] : boxes)
                if (Overlaps(b, query)) expected.insert(Data(k));
            ASSERT_EQ(found, expected);
            // The count catches an entry reported twice, which the sets would hide.
            ASSERT_EQ(visited, static_cast<int32_t>(expected.size()));

            float x1 = Coord(1000), y1 = Coord(1000), x2 = Coord(1000), y2 = Coord(1000);
            std::set<CInstance*> alongForward, alongBackward;
            tree.SearchSegment(x1, y1, x2, y2, Collect, &alongForward);
            tree.SearchSegment(x2, y2, x1, y1, Collect, &alongBackward);
            expected.clear();
            for (auto& [k, b] : boxes)
                if (SegmentHits(b, x1, y1, x2, y2)) expected.insert(Data(k));
            ASSERT_EQ(alongForward, expected);
            ASSERT_EQ(alongBackward, expected);
        }
    }
};

class RTreeSeedTest : public testing::TestWithParam<uint32_t> {};

TEST_P(RTreeSeedTest, MatchesBruteForceThroughInsertsMovesAndRemovals) {
    RTreeOracle o(GetParam());
    for (int i = 0; i < 400; ++i)
        o.Insert();
    o.CheckSearches(50);
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 150; ++i) {
            // A quarter of the steps insert, a quarter remove and the rest move, so the size stays
            // around 400 while the tree keeps being rebuilt.
            int what = std::uniform_int_distribution<int>(0, 3)(o.rng);
            if (what == 0)
                o.Insert();
            else if (what == 1 && o.boxes.size() > 1)
                o.Remove();
            else
                o.Move();
        }
        o.CheckSearches(30);
    }
    // Down to a few entries and back: dissolved nodes and a shrinking root.
    while (o.boxes.size() > 3)
        o.Remove();
    o.CheckSearches(20);
    // Three entries fit into one node, so the root must have shrunk back to a leaf, which is
    // height 0.
    EXPECT_EQ(o.tree.Height(), 0);
    for (int i = 0; i < 100; ++i)
        o.Insert();
    o.CheckSearches(20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RTreeSeedTest, testing::Values(1u, 7u, 42u, 1234u, 99991u));

TEST(RTreeTest, HeightGrowsLogarithmically) {
    RTreeOracle o(5);
    for (int i = 0; i < 5000; ++i)
        o.Insert();
    // Every node but the root holds at least 2 branches.
    EXPECT_GE(o.tree.Height(), 4);
    // Each level at least doubles the number of entries, and 2 to the power of 13 is 8192, more
    // than the 5000 inserted, so the height cannot pass 12.
    EXPECT_LE(o.tree.Height(), 12);
}

TEST(RTreeTest, RemovalFallsBackToTheWholeTreeAndReportsMissingData) {
    CollisionRTree tree;
    std::vector<Box> boxes;
    for (int i = 0; i < 50; ++i) {
        Box b{{float(i * 10), 0}, {float(i * 10 + 5), 5}};
        tree.Insert(b.min, b.max, Data(i));
        boxes.push_back(b);
    }
    // A stale box far from the entry still finds it.
    const float farMin[2] = {-500, -500}, farMax[2] = {-400, -400};
    EXPECT_TRUE(tree.Remove(farMin, farMax, Data(17)));
    EXPECT_FALSE(tree.Remove(boxes[17].min, boxes[17].max, Data(17)));
    // The box matches entry 3 but the data does not, so nothing may be removed; the count of 49
    // below confirms it.
    EXPECT_FALSE(tree.Remove(boxes[3].min, boxes[3].max, Data(999)));
    EXPECT_EQ(tree.Count(), 49);
    std::set<CInstance*> found;
    const float allMin[2] = {-1, -1}, allMax[2] = {1000, 1000};
    tree.Search(allMin, allMax, Collect, &found);
    EXPECT_EQ(found.size(), 49u);
    EXPECT_EQ(found.count(Data(17)), 0u);

    tree.RemoveAll();
    EXPECT_EQ(tree.Count(), 0);
    float boundsMin[2], boundsMax[2];
    EXPECT_FALSE(tree.Bounds(boundsMin, boundsMax));
}

TEST(RTreeTest, TouchingEdgesOverlapAndAVisitorCanStopTheSearch) {
    CollisionRTree tree;
    for (int i = 0; i < 20; ++i) {
        // Neighbouring boxes share an edge: entry 19 spans 19 to 20 in x and 0 to 1 in y.
        const float min[2] = {float(i), 0}, max[2] = {float(i) + 1, 1};
        tree.Insert(min, max, Data(i));
    }
    const float edgeMin[2] = {20, 1}, edgeMax[2] = {30, 5}; // touches only entry 19's corner
    std::set<CInstance*> found;
    tree.Search(edgeMin, edgeMax, Collect, &found);
    EXPECT_EQ(found, std::set<CInstance*>{Data(19)});

    struct Stop {
        CollisionRTree* tree;
        int seen = 0;
        bool searching = false;
    } stop{&tree};
    const float allMin[2] = {0, 0}, allMax[2] = {100, 100};
    int32_t visited = tree.Search(
        allMin, allMax,
        [](CInstance*, void* user) {
            auto* s = static_cast<Stop*>(user);
            // The flag is read inside the visit because it is set only while the search runs.
            s->searching = s->tree->IsSearching();
            // The third call returns false and ends the search; that last entry still counts as
            // visited, hence 3.
            return ++s->seen < 3;
        },
        &stop);
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(stop.seen, 3);
    EXPECT_TRUE(stop.searching);
    // Stopping early must clear the searching state just as a full search does.
    EXPECT_FALSE(tree.IsSearching());
}

} // namespace
