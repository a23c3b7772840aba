// Grid routes on small grids against a brute-force search: walls with a gap, no route, ends in
// a wall or outside, diagonals on and off; the routes the walk-back order picks; the labels
// and the path left as they were when there is no route.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/motion/paths/motion_grid.h"
#include "runner/motion/paths/motion_path.h"

namespace {

// The cell size and the grid's origin in the room. As the origin is not (0, 0), a search that left
// it out of its sums would land in other cells: x 8 is column (8 - 5) / 10 = 0 and y 7 is row (7 +
// 20) / 10 = 2.
constexpr int32_t kCell = 10;
constexpr int32_t kLeft = 5;
constexpr int32_t kTop = -20;

// Column first, then row, so {5, 2} in the case tables is the character rows[2][5] of a picture.
struct Cell {
    int32_t c, r;
};

// Rows of '.' (free) and '#' (blocked).
using Picture = std::vector<std::string>;

// Turns a picture into a grid. The first row sets the width, so a picture needs at least one row
// and all its rows must be equally long.
CGrid Build(const Picture& rows) {
    CGrid grid(kLeft, kTop, int32_t(rows[0].size()), int32_t(rows.size()), kCell, kCell);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#') grid.Set(int32_t(c), int32_t(r), GRID_BLOCKED);
    return grid;
}

// Cells outside the picture count as blocked, so callers can ask about any neighbour. The range is
// tested before the lookup, which would otherwise read past the strings.
bool Free(const Picture& rows, int32_t c, int32_t r) {
    return r >= 0 && r < int32_t(rows.size()) && c >= 0 && c < int32_t(rows[0].size()) &&
           rows[size_t(r)][size_t(c)] == '.';
}

// A legal single move: one step across or down, or a diagonal with both cells beside it free.
bool Legal(const Picture& rows, Cell a, Cell b, bool diagonal) {
    // Only the target b is tested for being free; the caller must know that a is.
    const int32_t dc = b.c - a.c;
    const int32_t dr = b.r - a.r;
    if (!Free(rows, b.c, b.r) || std::abs(dc) > 1 || std::abs(dr) > 1 || (dc == 0 && dr == 0))
        return false;
    // Both cells beside a diagonal have to be free. In the picture "corners" below, (0, 0) to (1,
    // 1) is refused since (1, 0) and (0, 1) are walls.
    if (dc != 0 && dr != 0)
        return diagonal && Free(rows, a.c + dc, a.r) && Free(rows, a.c, a.r + dr);
    return true;
}

// Fewest moves from a to b by relaxing every move until nothing changes; -1 when unreachable.
int32_t Fewest(const Picture& rows, Cell a, Cell b, bool diagonal) {
    const auto w = int32_t(rows[0].size());
    const auto h = int32_t(rows.size());
    // INT_MAX marks a cell that has not been reached so far.
    std::vector<int32_t> d(size_t(w * h), INT_MAX);
    // Neither a nor b is checked against the picture, so the caller must pass cells inside it.
    d[size_t(a.r * w + a.c)] = 0;
    // Each pass offers every cell the distance of its neighbours plus one. Distances only fall and
    // never below 0, so a pass without change must come, and then no shorter way is left.
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                for (int32_t dr = -1; dr <= 1; ++dr)
                    for (int32_t dc = -1; dc <= 1; ++dc) {
                        const Cell from{c + dc, r + dr};
                        // Legal doesn't test the cell a move starts from, so it is tested here,
                        // which also keeps the index below in range. The step with dc and dr both
                        // 0 is refused by Legal.
                        if (!Free(rows, from.c, from.r) || !Legal(rows, from, {c, r}, diagonal))
                            continue;
                        const int32_t via = d[size_t(from.r * w + from.c)];
                        // Without the INT_MAX test, via + 1 would overflow for a neighbour not yet
                        // reached.
                        if (via != INT_MAX && via + 1 < d[size_t(r * w + c)]) {
                            d[size_t(r * w + c)] = via + 1;
                            changed = true;
                        }
                    }
    }
    const int32_t best = d[size_t(b.r * w + b.c)];
    return best == INT_MAX ? -1 : best;
}

// A point inside the cell, off its centre.
PathPoint Inside(Cell cell) {
    // 3 and 7 where the centre is 5 and 5, so a route that ended on the centre of its cell instead
    // of the point asked for would be noticed. Cell (0, 2) gives (8, 7). The third value is the
    // speed.
    return PathPoint{float(kLeft + cell.c * kCell + 3), float(kTop + cell.r * kCell + 7), 100};
}

Cell CellOfCentre(const PathPoint& p) {
    // Rounds down, so a point left of or above the grid gives a negative cell, which Legal
    // refuses. Truncation would turn -0.5 into 0 and hide it.
    return Cell{int32_t(std::floor((p.x - kLeft) / kCell)),
                int32_t(std::floor((p.y - kTop) / kCell))};
}

TEST(GridSearch, RoutesAgreeWithABruteForceSearch) {
    const Picture gap = {
        "......", "..#...", "..#...", "..#...", "......",
    };
    const Picture wall = {
        "..#...", "..#...", "..#...", "..#...", "..#...",
    };
    const Picture oneGap = {
        "...#....", "...#....", "........", "...#....", "...#....",
    };
    // Here (0, 0) has no way out, as both cells beside it are walls. From (2, 2) to (4, 3) cutting
    // corners through (3, 3) would take two moves; keeping the rule takes five, up through row 1
    // and down column 4.
    const Picture corners = {
        ".#...", "#....", "...#.", "..#..", ".....",
    };
    const Picture maze = {
        ".#.......", ".#.#####.", ".#.#...#.", ".#.#.#.#.", "...#.#...", "####.####", ".........",
    };
    struct Case {
        const char* what;
        const Picture& rows;
        Cell start, goal;
    };
    // The outside start uses column -2 as Inside turns it into x -12, and (-12 - 5) / 10 is -1.
    // Column -1 would give x -2, and (-2 - 5) / 10 is 0, a cell of the grid.
    const Case cases[] = {
        {"around a wall", gap, {0, 2}, {5, 2}},
        {"through the one gap", oneGap, {0, 0}, {7, 4}},
        {"no route", wall, {0, 0}, {5, 4}},
        {"start inside a wall", wall, {2, 1}, {5, 1}},
        {"goal inside a wall", gap, {0, 0}, {2, 3}},
        {"start outside", gap, {-2, 0}, {5, 0}}, // -1 truncates to column 0
        {"goal outside", gap, {0, 0}, {6, 0}},
        {"same cell", gap, {4, 4}, {4, 4}},
        {"blocked corners", corners, {0, 0}, {4, 4}},
        {"corner cut off", corners, {2, 2}, {4, 3}},
        {"maze", maze, {0, 0}, {8, 6}},
        {"maze inside", maze, {6, 4}, {4, 2}},
    };
    for (const Case& k : cases) {
        for (bool diagonal : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (diagonal ? " diagonal" : ""));
            CGrid grid = Build(k.rows);
            CPath path;
            path.AddPoint(-7, -7, 3); // what a failed search must leave
            const PathPoint from = Inside(k.start);
            const PathPoint to = Inside(k.goal);
            // Both ends must be free before Fewest is called, since it indexes its table with them
            // unchecked.
            const bool ends =
                Free(k.rows, k.start.c, k.start.r) && Free(k.rows, k.goal.c, k.goal.r);
            const int32_t fewest = ends ? Fewest(k.rows, k.start, k.goal, diagonal) : -1;
            // Inside gives whole numbers, so the casts lose nothing and the ends can be compared
            // exactly below.
            const bool found = grid.FindPath(&path, int32_t(from.x), int32_t(from.y), int32_t(to.x),
                                             int32_t(to.y), diagonal);
            // Outside a search only free and blocked cells remain.
            for (int32_t c = 0; c < grid.Columns(); ++c)
                for (int32_t r = 0; r < grid.Rows(); ++r)
                    ASSERT_EQ(grid.Get(c, r), Free(k.rows, c, r) ? GRID_FREE : GRID_BLOCKED);
            ASSERT_EQ(found, fewest >= 0);
            if (!found) {
                ASSERT_EQ(path.GetPointCount(), 1);
                // Speed 3 identifies the point put in before the search.
                EXPECT_EQ(path.GetPoint(0).speed, 3);
                continue;
            }
            EXPECT_EQ(path.GetKind(), 0);
            EXPECT_FALSE(path.GetClosed());
            const int32_t n = path.GetPointCount();
            // Even a route within one cell has two points, the start and the goal.
            ASSERT_GE(n, 2);
            EXPECT_EQ(path.GetPoint(0).x, from.x);
            EXPECT_EQ(path.GetPoint(0).y, from.y);
            EXPECT_EQ(path.GetPoint(n - 1).x, to.x);
            EXPECT_EQ(path.GetPoint(n - 1).y, to.y);
            // Cell centres between, each one legal move from the one before.
            Cell at = k.start;
            for (int32_t i = 1; i < n - 1; ++i) {
                const PathPoint p = path.GetPoint(i);
                // The route is turned back into cells to be judged by the picture's own rules, not
                // by the grid that made it.
                const Cell next = CellOfCentre(p);
                EXPECT_EQ(p.x, float(kLeft + next.c * kCell) + kCell / 2.0f) << i;
                EXPECT_EQ(p.y, float(kTop + next.r * kCell) + kCell / 2.0f) << i;
                EXPECT_EQ(p.speed, 100);
                EXPECT_TRUE(Legal(k.rows, at, next, diagonal)) << i;
                at = next;
            }
            // The points between the ends are one move each and the last step into the goal cell
            // is one more. Start and goal in the same cell make 0 moves, in neighbouring cells 1,
            // both with n = 2.
            const int32_t moves = n - 2 + (k.start.c == k.goal.c && k.start.r == k.goal.r ? 0 : 1);
            // Legal refuses a step that goes nowhere, so the two-point route within one cell must
            // not be put to it.
            if (n > 2) {
                EXPECT_TRUE(Legal(k.rows, at, k.goal, diagonal));
            }
            // Without diagonals the fewest moves; with them never more than without and never
            // fewer than the brute force allows.
            if (diagonal) {
                EXPECT_GE(moves, fewest);
                EXPECT_LE(moves, Fewest(k.rows, k.start, k.goal, false));
            } else {
                EXPECT_EQ(moves, fewest);
            }
        }
    }
}

// Pins the choice among equally short routes. From (16, 16) to (112, 112) without diagonals there
// are 20 routes of six moves, and the one expected goes down first. A change in the order in which
// neighbours are tried can break this test while the search test above still passes.
TEST(GridSearch, TheWalkBackPicksTheseRoutes) {
    using Route = std::vector<std::pair<float, float>>;
    struct Case {
        const char* what;
        bool blockColumn2;
        int32_t xg, yg;
        bool diagonal;
        Route route;
    };
    // All ends are cell centres, 0 * 32 + 16 = 16 and 3 * 32 + 16 = 112, so every point expected
    // is a centre.
    const Case cases[] = {
        {"across", false, 112, 16, false, {{16, 16}, {48, 16}, {80, 16}, {112, 16}}},
        {"down first",
         false,
         112,
         112,
         false,
         {{16, 16}, {16, 48}, {16, 80}, {16, 112}, {48, 112}, {80, 112}, {112, 112}}},
        {"diagonal", false, 112, 112, true, {{16, 16}, {48, 48}, {80, 80}, {112, 112}}},
        {"around",
         true,
         112,
         16,
         false,
         {{16, 16},
          {16, 48},
          {16, 80},
          {16, 112},
          {48, 112},
          {80, 112},
          {112, 112},
          {112, 80},
          {112, 48},
          {112, 16}}},
        {"around diagonally",
         true,
         112,
         16,
         true,
         {{16, 16},
          {48, 48},
          {48, 80},
          {48, 112},
          {80, 112},
          {112, 112},
          {112, 80},
          {112, 48},
          {112, 16}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CGrid grid(0, 0, 10, 10, 32, 32);
        // Blocks (2, 0) to (2, 2), so the first open crossing is row 3, at y 112. With diagonals
        // the route still goes straight through (2, 3), as a diagonal into or out of it would pass
        // beside the blocked (2, 2).
        if (k.blockColumn2)
            for (int32_t r = 0; r <= 2; ++r)
                grid.Set(2, r, GRID_BLOCKED);
        CPath path;
        ASSERT_TRUE(grid.FindPath(&path, 16, 16, k.xg, k.yg, k.diagonal));
        Route got;
        for (int32_t i = 0; i < path.GetPointCount(); ++i)
            got.emplace_back(path.GetPoint(i).x, path.GetPoint(i).y);
        EXPECT_EQ(got, k.route);
    }
}

// The test varies x alone: y 33 and 40 both fall in row 1. Set and cleared with the same corners,
// a rectangle must touch the same cells.
TEST(GridSearch, RectanglesTruncateTowardZeroAndClamp) {
    struct Case {
        int32_t x1, x2;
        int32_t firstColumn, lastColumn; // -1: nothing
    };
    // Clamping applies to a rectangle that reaches into the grid: -500 / 32 is -15 and becomes 0,
    // 900 / 32 is 28 and becomes 9. One wholly outside must not be pulled onto the edge, so -100
    // to -50 sets nothing.
    const Case cases[] = {
        {-20, -10, 0, 0},    // -2 / 32 and -1 / 32 are 0
        {-100, -50, -1, -1}, // -3 .. -1: outside
        {40, 100, 1, 3},     {100, 40, 1, 3}, {300, 900, 9, 9}, {-500, 5000, 0, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x1) + " " + std::to_string(k.x2));
        CGrid grid(0, 0, 10, 4, 32, 32);
        grid.SetRectangle(k.x1, 33, k.x2, 40, GRID_BLOCKED);
        for (int32_t c = 0; c < 10; ++c) {
            const bool inside = k.firstColumn >= 0 && c >= k.firstColumn && c <= k.lastColumn;
            EXPECT_EQ(grid.Get(c, 1), inside ? GRID_BLOCKED : GRID_FREE) << c;
            // Row 0 ends at y 31 and stays free.
            EXPECT_EQ(grid.Get(c, 0), GRID_FREE);
        }
        grid.SetRectangle(k.x1, 33, k.x2, 40, GRID_FREE);
        for (int32_t c = 0; c < 10; ++c)
            EXPECT_EQ(grid.Get(c, 1), GRID_FREE);
    }
}

TEST(GridSearch, TheQueueGrowsForLargeGrids) {
    // A serpentine corridor keeps thousands of cells queued at once on an open grid.
    CGrid grid(0, 0, 300, 300, 1, 1);
    CPath path;
    ASSERT_TRUE(grid.FindPath(&path, 0, 0, 299, 299, false));
    // No cell is blocked and cells are one unit wide, so coordinates are cell indexes: 299 moves
    // across and 299 down, plus the start point.
    EXPECT_EQ(path.GetPointCount(), 598 + 1);
    ASSERT_TRUE(grid.FindPath(&path, 299, 0, 0, 299, true));
    // Corner to opposite corner is 299 diagonal moves, plus the start point.
    EXPECT_EQ(path.GetPointCount(), 299 + 1);
    // A cell from the middle, to show that the search labels are gone after a large search as
    // well.
    EXPECT_EQ(grid.Get(150, 150), GRID_FREE);
}

} // namespace
