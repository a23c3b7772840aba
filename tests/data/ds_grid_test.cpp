// ds_grid through its built-ins: cell operations, rectangles and disks, the region queries,
// grid-region combination against a snapshot model, resize, sort, shuffle, the text record and
// the checked and unchecked accessors.
#include "runner/core/util/random.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_grid_builtins.h"
#include "runner/data/ds/ds_pool.h"
#include "tests/data/ds_test_util.h"

#include <random>
#include <vector>

namespace {

using DsGrid = DsTest;

// Creation goes through the registered built-in, so the sizes arrive as reals, and the result is a
// handle whose index names a slot in g_DsGridPool. Callers keep the Res and pass it on to each
// later call.
Res NewGrid(int w, int h) {
    return Call("ds_grid_create", {&Real(w), &Real(h)});
}

// The grid's cells as reals, row by row.
std::vector<double> Cells(Res& grid) {
    // The store is taken straight from the pool, not through ds_grid_get, so reading cells adds
    // nothing to the console text that tests compare. The handle must name a live grid, as the
    // pointer is used without a check.
    const CDS_Grid* store = g_DsGridPool.Get(grid.Index());
    std::vector<double> cells;
    // The row is the outer loop, so cell (x, y) lands at x + y * width. In a grid 3 wide, cell (2,
    // 1) is element 5. The models and index checks below rely on this order.
    for (int y = 0; y < store->height; ++y)
        for (int x = 0; x < store->width; ++x)
            cells.push_back(store->Cell(x, y)->val);
    return cells;
}

// Each cell gets x + 10 * y, which spells out its own position: (2, 1) holds 12. Values stay
// distinct while the width is at most 10, so a moved or swapped cell shows up in a comparison.
void Fill(Res& grid, int w, int h) {
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            Call("ds_grid_set", {&grid, &Real(x), &Real(y), &Real(x + 10 * y)});
}

// Checks the text record in both directions: the exact text of a fresh grid, a round trip with
// mixed kinds, refused texts that must change nothing, and negative sizes.
TEST_F(DsGrid, NewGridTextAndReadingItBack) {
    Res grid = NewGrid(3, 2);
    EXPECT_EQ(Call("ds_grid_width", {&grid}).Num(), 3);
    EXPECT_EQ(Call("ds_grid_height", {&grid}).Num(), 2);
    // The first 24 digits depend on the grid's size, and each of the six zero cells adds the same
    // block of 24 digits, so the whole text has 24 + 6 * 24 = 168 characters.
    std::string expected = "5B0200000300000002000000";
    for (int i = 0; i < 6; ++i)
        expected += "000000000000000000000000";
    EXPECT_EQ(Call("ds_grid_write", {&grid}).Text(), expected);
    Fill(grid, 3, 2);
    // One string among the reals makes the record carry the kind of each cell as well as its
    // value.
    Call("ds_grid_set", {&grid, &Real(2), &Real(1), &Str("s")});
    Res text = Call("ds_grid_write", {&grid});
    // The target starts as 1 by 1, so the read has to replace its size along with its cells.
    // Afterwards (1, 1) holds 1 + 10 * 1 = 11.
    Res copy = NewGrid(1, 1);
    Call("ds_grid_read", {&copy, &text});
    EXPECT_EQ(Call("ds_grid_width", {&copy}).Num(), 3);
    EXPECT_EQ(Call("ds_grid_get", {&copy, &Real(1), &Real(1)}).Num(), 11);
    EXPECT_EQ(Call("ds_grid_get", {&copy, &Real(2), &Real(1)}).Text(), "s");
    // An unknown header, or sizes the text cannot hold, leave the grid as it was.
    Call("ds_grid_read", {&copy, &Str("5C0200000100000001000000000000000000000000000000")});
    Call("ds_grid_read", {&copy, &Str("5B020000FFFF0000FFFF0000")});
    // Comparing the full text with the one read earlier covers the sizes and all cells at once,
    // for both refused texts.
    EXPECT_EQ(Call("ds_grid_write", {&copy}).Text(), text.Text());
    // Negative sizes keep no cells, and nothing touches cells afterwards.
    Call("ds_grid_read", {&copy, &Str("5B020000FEFFFFFFFDFFFFFF")});
    // The read takes the negative width over as it is, where ds_grid_create below refuses one with
    // an error.
    EXPECT_EQ(Call("ds_grid_width", {&copy}).Num(), -2);
    Call("ds_grid_set", {&copy, &Real(0), &Real(0), &Real(1)});
    Call("ds_grid_shuffle", {&copy});
    Call("ds_grid_sort", {&copy, &Real(0), &Bool(true)});
    Call("ds_grid_clear", {&copy, &Real(1)});
    // After the set, shuffle, sort and clear the record is still just the opening digits with the
    // same sizes, with no cell text behind them.
    EXPECT_EQ(Call("ds_grid_write", {&copy}).Text(), "5B020000FEFFFFFFFDFFFFFF");
    Call("ds_grid_create", {&Real(-1), &Real(2)});
    EXPECT_EQ(TakeError(), "ds_grid_create :: invalid ds_grid size (-1, 2)");
}

// Walks one cell through strings and numbers, then checks what the set variants return and how
// positions outside the grid are reported.
TEST_F(DsGrid, CellOperations) {
    Res grid = NewGrid(2, 2);
    Call("ds_grid_set", {&grid, &Real(0), &Real(0), &Str("a")});
    // Adding a string to a string cell appends to it, so "a" becomes "abc".
    Call("ds_grid_add", {&grid, &Real(0), &Real(0), &Str("bc")});
    EXPECT_EQ(Call("ds_grid_get", {&grid, &Real(0), &Real(0)}).Text(), "abc");
    // Multiplying a string cell by a number leaves the string alone.
    Call("ds_grid_multiply", {&grid, &Real(0), &Real(0), &Real(3)});
    EXPECT_EQ(Call("ds_grid_get", {&grid, &Real(0), &Real(0)}).Text(), "abc");
    // Adding a number to a string cell replaces the string: the result is the real 2, with nothing
    // of "abc" converted or kept.
    Call("ds_grid_add", {&grid, &Real(0), &Real(0), &Real(2)});
    Res replaced = Call("ds_grid_get", {&grid, &Real(0), &Real(0)});
    EXPECT_EQ(replaced.Kind(), VALUE_REAL);
    EXPECT_EQ(replaced.Num(), 2);
    // Other numeric kinds take part as numbers: 2 + 5 gives 7, and true multiplies by 1, so the
    // cell stays 7.
    Call("ds_grid_add", {&grid, &Real(0), &Real(0), &I32(5)});
    Call("ds_grid_multiply", {&grid, &Real(0), &Real(0), &Bool(true)});
    EXPECT_EQ(Call("ds_grid_get", {&grid, &Real(0), &Real(0)}).Num(), 7);
    // The pre form returns the value just stored, the post form the one it replaced. Both calls
    // give 4 here, although the second stores 5.
    EXPECT_EQ(Call("ds_grid_set_pre", {&grid, &Real(1), &Real(1), &Real(4)}).Num(), 4);
    EXPECT_EQ(Call("ds_grid_set_post", {&grid, &Real(1), &Real(1), &Real(5)}).Num(), 4);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(console.text, "");
    // Column 2 is the first one outside a grid 2 wide. The post form has no old value to return
    // there, so the result is undefined.
    Res outside = Call("ds_grid_set_post", {&grid, &Real(2), &Real(0), &Real(5)});
    EXPECT_TRUE(outside.IsUndefined());
    Call("ds_grid_get", {&grid, &Real(0), &Real(-1)});
    Call("ds_grid_add", {&grid, &Real(9), &Real(9), &Real(1)});
    // One line per call, in call order. The read at [0,-1] is reported with the word "writing"
    // too, so the text does not tell reads from writes.
    EXPECT_EQ(console.text, "Grid 0, index out of bounds writing [2,0] - size is [2,2]\n"
                            "Grid 0, index out of bounds writing [0,-1] - size is [2,2]\n"
                            "Grid 0, index out of bounds writing [9,9] - size is [2,2]\n");

    // Unchecked accessors print nothing and still never leave the cells.
    console.text.clear();
    // The choice of accessors outlasts a single call, so the checked ones have to be selected
    // again before the last check expects console text.
    DS_SelectGridAccessors(false);
    Call("ds_grid_set", {&grid, &Real(5), &Real(5), &Real(1)});
    EXPECT_TRUE(Call("ds_grid_get", {&grid, &Real(-5), &Real(0)}).IsUndefined());
    Call("ds_grid_set", {&grid, &Real(1), &Real(0), &Real(8)});
    EXPECT_EQ(Call("ds_grid_get", {&grid, &Real(1), &Real(0)}).Num(), 8);
    EXPECT_EQ(console.text, "");
    DS_SelectGridAccessors(true);
    Call("ds_grid_get", {&grid, &Real(-5), &Real(0)});
    EXPECT_NE(console.text, "");
}

// Covers sums, extremes, means and finds over disks and rectangles, including strings among
// numbers and areas that hold no cells.
TEST_F(DsGrid, DisksAndRegionQueries) {
    Res grid = NewGrid(3, 3);
    Call("ds_grid_clear", {&grid, &Real(1)});
    Call("ds_grid_set", {&grid, &Real(0), &Real(0), &Real(100)});
    // Radius 1 around the middle takes the centre and its four direct neighbours, 5 ones. The
    // corners lie about 1.414 away, so radius 1.5 adds them: eight ones and the 100 give 108.
    EXPECT_EQ(Call("ds_grid_get_disk_sum", {&grid, &Real(1), &Real(1), &Real(1)}).Num(), 5);
    EXPECT_EQ(Call("ds_grid_get_disk_sum", {&grid, &Real(1), &Real(1), &Real(1.5)}).Num(), 108);
    EXPECT_EQ(Call("ds_grid_get_disk_max", {&grid, &Real(1), &Real(1), &Real(1)}).Num(), 1);
    // The disk is cut off at the grid's corner and leaves (0, 0), (1, 0) and (0, 1): (100 + 1 + 1)
    // / 3 = 34. The divisor is the number of cells visited, not the area of the disk.
    EXPECT_EQ(Call("ds_grid_get_disk_mean", {&grid, &Real(0), &Real(0), &Real(1)}).Num(), 34);
    // The corners come in reverse order and reach past the grid. They are ordered and clipped
    // first, so the rectangle is the whole grid.
    EXPECT_EQ(Call("ds_grid_get_sum", {&grid, &Real(2), &Real(2), &Real(-5), &Real(-5)}).Num(),
              108);

    Res small = NewGrid(3, 1);
    Call("ds_grid_set", {&small, &Real(0), &Real(0), &Real(1)});
    Call("ds_grid_set", {&small, &Real(1), &Real(0), &Real(2)});
    Call("ds_grid_set", {&small, &Real(2), &Real(0), &Str("x")});
    // The mean leaves the string out of both the sum and the count: (1 + 2) / 2 = 1.5. The plain
    // sum over the same cells reports an error instead.
    EXPECT_EQ(Call("ds_grid_get_mean", {&small, &Real(0), &Real(0), &Real(2), &Real(0)}).Num(),
              1.5);
    Call("ds_grid_get_sum", {&small, &Real(0), &Real(0), &Real(2), &Real(0)});
    EXPECT_EQ(TakeError(),
              "ds_grid_get_sum argument 1 incorrect type (string) expecting a Number (VVGR)");
    console.text.clear();
    // With no cell in the rectangle the maximum is undefined, while the mean is 0.
    EXPECT_TRUE(
        Call("ds_grid_get_max", {&small, &Real(5), &Real(5), &Real(9), &Real(9)}).IsUndefined());
    EXPECT_EQ(Call("ds_grid_get_mean", {&small, &Real(5), &Real(5), &Real(9), &Real(9)}).Num(), 0);
    EXPECT_EQ(Call("ds_grid_get_max", {&small, &Real(0), &Real(0), &Real(1), &Real(0)}).Num(), 2);
    EXPECT_EQ(Call("ds_grid_get_min", {&small, &Real(0), &Real(0), &Real(1), &Real(0)}).Num(), 1);
    EXPECT_EQ(console.text, "");
    // Taking in the string cell is what brings the warning. The calls above stayed on the two
    // numbers and printed nothing.
    Call("ds_grid_get_max", {&small, &Real(0), &Real(0), &Real(2), &Real(0)});
    EXPECT_EQ(
        console.text,
        "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    console.text.clear();
    // Radius 1 around (1, 0) covers all three cells, so the disk form meets the same mix and warns
    // under its own name.
    Call("ds_grid_get_disk_max", {&small, &Real(1), &Real(0), &Real(1)});
    EXPECT_EQ(console.text, "Warning:: ds_grid_get_disk_max called on grid with mix of strings "
                            "and numerical values\n");
    console.text.clear();
    // With this flag off the same mix of kinds prints nothing.
    g_DsGridDebug = false;
    Call("ds_grid_get_min", {&small, &Real(0), &Real(0), &Real(2), &Real(0)});
    EXPECT_EQ(console.text, "");

    // Finds visit column by column: (0, 1) comes before (2, 0).
    Res find = NewGrid(3, 2);
    Call("ds_grid_set", {&find, &Real(2), &Real(0), &Real(7)});
    Call("ds_grid_set", {&find, &Real(0), &Real(1), &Real(7)});
    // The value is 1e-9 away from the stored 7, so a find has to compare within the precision and
    // not for equality.
    TV seven = Real(7.000000001);
    EXPECT_EQ(
        Call("ds_grid_value_x", {&find, &Real(0), &Real(0), &Real(2), &Real(1), &seven}).Num(), 0);
    EXPECT_EQ(
        Call("ds_grid_value_y", {&find, &Real(0), &Real(0), &Real(2), &Real(1), &seven}).Num(), 1);
    EXPECT_EQ(
        Call("ds_grid_value_exists", {&find, &Real(0), &Real(0), &Real(2), &Real(1), &seven}).Num(),
        1);
    // The rectangle from (0, 0) to (1, 0) misses both sevens. A position query then answers -1 and
    // the exists query 0.
    EXPECT_EQ(
        Call("ds_grid_value_x", {&find, &Real(0), &Real(0), &Real(1), &Real(0), &seven}).Num(), -1);
    EXPECT_EQ(
        Call("ds_grid_value_exists", {&find, &Real(0), &Real(0), &Real(1), &Real(0), &seven}).Num(),
        0);
    // Radius 0.5 around a cell's position holds that cell alone, so this finds (2, 0), while the
    // next disk sees just (1, 1) and fails.
    EXPECT_EQ(Call("ds_grid_value_disk_x", {&find, &Real(2), &Real(0), &Real(0.5), &seven}).Num(),
              2);
    EXPECT_EQ(Call("ds_grid_value_disk_y", {&find, &Real(1), &Real(1), &Real(0.5), &seven}).Num(),
              -1);
    EXPECT_EQ(
        Call("ds_grid_value_disk_exists", {&find, &Real(0), &Real(0), &Real(1), &seven}).Num(), 1);
    // Centres and radii that do not convert to cells touch nothing.
    EXPECT_EQ(Call("ds_grid_get_disk_sum", {&find, &Real(1e10), &Real(-1e10), &Real(5)}).Num(), 0);
    EXPECT_EQ(
        Call("ds_grid_get_disk_sum", {&find, &Real(__builtin_nan("")), &Real(0), &Real(5)}).Num(),
        0);
}

// Disk bounds are clamped into the grid on both sides before they become cells: a centre far
// beyond the grid used to start the walk at the smallest integer, some 2^31 columns away.
TEST_F(DsGrid, DisksFarOutsideTheGridVisitNothing) {
    Res grid = NewGrid(3, 2);
    Call("ds_grid_clear", {&grid, &Real(1)});
    const double inf = __builtin_inf();
    // The grid holds six ones, so a sum of 6 means that every cell was visited and 0 that none
    // was. The rows mix far, infinite and negative inputs. In {-3e9, 1, 3e9 + 5} the disk reaches
    // column 5 and so covers the grid from far outside.
    const struct {
        double cx, cy, r, sum;
    } cases[] = {
        {3e9, 3e9, 1, 0}, {-3e9, -3e9, 1, 0}, {3e9, -3e9, 2, 0}, {1e300, 1e300, 1e9, 0},
        {0, 3e9, 1, 0},   {inf, 0, 1, 0},     {0, 0, 1e300, 6},  {-3e9, 1, 3e9 + 5, 6},
        {1, 0, inf, 6},   {3e9, 0, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call("ds_grid_get_disk_sum", {&grid, &Real(c.cx), &Real(c.cy), &Real(c.r)}).Num(),
                  c.sum)
            << c.cx << "," << c.cy << " r " << c.r;
        // Adding 0 sends the writing walk over the same disk but leaves the ones as they are, so
        // the next row starts from the same grid.
        Call("ds_grid_add_disk", {&grid, &Real(c.cx), &Real(c.cy), &Real(c.r), &Real(0)});
        // Each cell holds 1, so the find succeeds exactly when the disk covers at least one cell.
        EXPECT_EQ(Call("ds_grid_value_disk_exists",
                       {&grid, &Real(c.cx), &Real(c.cy), &Real(c.r), &Real(1)})
                      .Num(),
                  c.sum > 0 ? 1 : 0);
    }
}

// Region and disk operations against a direct model of the grid.
TEST_F(DsGrid, RegionAndDiskOperationsMatchAModel) {
    // The fixed seed makes the rounds repeat from run to run, so a failing round number can be
    // reproduced.
    std::mt19937 random(7);
    // The range passes the 6 by 5 grid on both sides, so rectangles come out inside, partly
    // outside or fully outside.
    std::uniform_int_distribution<int> coordinate(-3, 9);
    std::uniform_int_distribution<int> op(1, 3);
    const int w = 6, h = 5;
    Res grid = NewGrid(w, h);
    Fill(grid, w, h);
    std::vector<double> model = Cells(grid);
    // The empty first entry lets the operation numbers 1 to 3 index the names directly: 1 sets, 2
    // adds, 3 multiplies, as in apply.
    const char* names[] = {"", "ds_grid_set_region", "ds_grid_add_region",
                           "ds_grid_multiply_region"};
    const char* disks[] = {"", "ds_grid_set_disk", "ds_grid_add_disk", "ds_grid_multiply_disk"};
    auto apply = [](int o, double& cell, double v) {
        cell = o == 1 ? v : (o == 2 ? cell + v : cell * v);
    };
    for (int round = 0; round < 200; ++round) {
        int o = op(random);
        // The operand runs from -2 to 4 and so includes 0 and negative values.
        double v = round % 7 - 2;
        // Odd rounds test a rectangle, even ones a disk, all on the same grid.
        if (round % 2) {
            int x1 = coordinate(random), y1 = coordinate(random);
            int x2 = coordinate(random), y2 = coordinate(random);
            Call(names[o], {&grid, &Real(x1), &Real(y1), &Real(x2), &Real(y2), &Real(v)});
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) &&
                        y <= std::max(y1, y2))
                        apply(o, model[x + y * w], v);
        } else {
            // The scaling puts centres between cells, and the radius steps through 0, 0.8, 1.6,
            // 2.4 and 3.2. A cell exactly on the rim counts as inside.
            double cx = coordinate(random) * 0.7, cy = coordinate(random) * 0.6;
            double r = (round % 5) * 0.8;
            Call(disks[o], {&grid, &Real(cx), &Real(cy), &Real(r), &Real(v)});
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        apply(o, model[x + y * w], v);
        }
        // Each round builds on the state left by the one before, so the test stops at the first
        // difference.
        ASSERT_EQ(Cells(grid), model) << "round " << round;
    }
}

// Grid regions land with their clipped corner on (xpos, ypos); a grid combined onto itself
// reads every source cell before it is overwritten, as if from a snapshot.
TEST_F(DsGrid, GridRegionsMatchASnapshotModel) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(-4, 9);
    const int w = 6, h = 5;
    Res grid = NewGrid(w, h);
    // The second source is narrower and taller than the target, so clipping to the source and
    // clipping to the target give different limits.
    Res other = NewGrid(4, 7);
    Fill(grid, w, h);
    Fill(other, 4, 7);
    const char* names[] = {"", "ds_grid_set_grid_region", "ds_grid_add_grid_region",
                           "ds_grid_multiply_grid_region"};
    for (int round = 0; round < 300; ++round) {
        // The operation repeats every three rounds and the source every two, so six rounds in a
        // row pair each operation with both sources.
        int o = round % 3 + 1;
        bool self = round % 2 == 0;
        Res& source = self ? grid : other;
        const CDS_Grid* src = g_DsGridPool.Get(source.Index());
        int sw = src->width, sh = src->height;
        // Both copies are taken before the call. When the grid is its own source they start out
        // equal, but only the model is changed, so the snapshot keeps the old values.
        std::vector<double> snapshot = Cells(source);
        std::vector<double> model = Cells(grid);
        int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random),
            y2 = coordinate(random), xpos = coordinate(random), ypos = coordinate(random);
        // The corners are ordered, then clipped to the source. A span from -4 to -1 gives the
        // limits 0 and -1, and the loop below does not run.
        int sx0 = std::max(0, std::min(x1, x2)), sx1 = std::min(sw - 1, std::max(x1, x2));
        int sy0 = std::max(0, std::min(y1, y2)), sy1 = std::min(sh - 1, std::max(y1, y2));
        for (int sx = sx0; sx <= sx1; ++sx)
            for (int sy = sy0; sy <= sy1; ++sy) {
                // Offsets count from the clipped corner. For x1 = -2 and xpos = 3 the source
                // column 0 lands on column 3, not on 5.
                int dx = sx - sx0 + xpos, dy = sy - sy0 + ypos;
                // Target cells outside the grid are dropped one by one, and the rest of the
                // rectangle still lands.
                if (dx < 0 || dy < 0 || dx >= w || dy >= h) continue;
                double& cell = model[dx + dy * w];
                double v = snapshot[sx + sy * sw];
                cell = o == 1 ? v : (o == 2 ? cell + v : cell * v);
            }
        Call(names[o], {&grid, &source, &Real(x1), &Real(y1), &Real(x2), &Real(y2), &Real(xpos),
                        &Real(ypos)});
        ASSERT_EQ(Cells(grid), model) << "round " << round;
        // A grid multiplied with itself grows quickly, so the small distinct values are put back
        // after every tenth round.
        if (round % 10 == 9) Fill(grid, w, h);
    }
    // Shifted one column right onto itself, every cell of the rectangle is copied once.
    Fill(grid, w, h);
    // A plain walk from left to right would read column 1 after overwriting it and spread column 0
    // over the whole row.
    Call("ds_grid_set_grid_region",
         {&grid, &grid, &Real(0), &Real(0), &Real(4), &Real(4), &Real(1), &Real(0)});
    std::vector<double> shifted = Cells(grid);
    for (int y = 0; y < h; ++y) {
        // Column 0 lies left of the target rectangle and keeps its old values.
        EXPECT_EQ(shifted[y * w], 10 * y);
        for (int x = 1; x < w; ++x)
            EXPECT_EQ(shifted[x + y * w], x - 1 + 10 * y);
    }
}

// Covers what resizing keeps, how sorting moves whole rows, copying, and that a shuffle loses no
// cell.
TEST_F(DsGrid, ResizeCopySortAndShuffle) {
    Res grid = NewGrid(2, 2);
    Fill(grid, 2, 2);
    // Row 0 keeps 0 and 1 and gains a zero, while the row with 10 and 11 is cut off. Growing back
    // to three rows gives zeros, so the 10 does not return.
    Call("ds_grid_resize", {&grid, &Real(3), &Real(1)});
    EXPECT_EQ(Cells(grid), (std::vector<double>{0, 1, 0}));
    Call("ds_grid_resize", {&grid, &Real(1), &Real(3)});
    EXPECT_EQ(Cells(grid), (std::vector<double>{0, 0, 0}));

    Res table = NewGrid(3, 4);
    // Column 0 records the original row, so the checks can tell whether entire rows moved along
    // with their key in column 1.
    double keys[] = {3, 1, 4, 1};
    for (int y = 0; y < 4; ++y) {
        Call("ds_grid_set", {&table, &Real(0), &Real(y), &Real(y)});
        Call("ds_grid_set", {&table, &Real(1), &Real(y), &Real(keys[y])});
        Call("ds_grid_set", {&table, &Real(2), &Real(y), &Str("row")});
    }
    Call("ds_grid_sort", {&table, &Real(1), &Bool(true)});
    std::vector<double> cells = Cells(table);
    EXPECT_EQ(cells[1], 1);
    EXPECT_EQ(cells[4], 1);
    EXPECT_EQ(cells[7], 3);
    EXPECT_EQ(cells[10], 4);
    // Element 6 is column 0 of row 2, now the original row 0 with key 3. Element 9 belongs to
    // original row 2 with key 4. The order of the two rows with key 1 is left unchecked.
    EXPECT_EQ(cells[6], 0);
    EXPECT_EQ(cells[9], 2);
    Call("ds_grid_sort", {&table, &Real(1), &Bool(false)});
    EXPECT_EQ(Cells(table)[1], 4);
    std::vector<double> before = Cells(table);
    // Columns -1 and 3 lie just outside the three columns, and sorting by them must leave every
    // row in place.
    Call("ds_grid_sort", {&table, &Real(-1), &Bool(true)});
    Call("ds_grid_sort", {&table, &Real(3), &Bool(true)});
    EXPECT_EQ(Cells(table), before);

    Res copy = NewGrid(1, 1);
    Call("ds_grid_copy", {&copy, &table});
    EXPECT_EQ(Call("ds_grid_write", {&copy}).Text(), Call("ds_grid_write", {&table}).Text());
    // Copying a grid onto itself must not lose its cells before they are read.
    Call("ds_grid_copy", {&copy, &copy});
    EXPECT_EQ(Call("ds_grid_write", {&copy}).Text(), Call("ds_grid_write", {&table}).Text());

    Res shuffled = NewGrid(4, 4);
    Fill(shuffled, 4, 4);
    Res again = NewGrid(4, 4);
    Fill(again, 4, 4);
    Random_SetSeed(99);
    Call("ds_grid_shuffle", {&shuffled});
    // The first shuffle has drawn from the generator, so the seed is set again to give the second
    // grid the same order.
    Random_SetSeed(99);
    Call("ds_grid_shuffle", {&again});
    EXPECT_EQ(Cells(shuffled), Cells(again));
    // Equal values after sorting show that the shuffle only moved cells, with none lost or
    // doubled.
    std::vector<double> sorted = Cells(shuffled);
    std::sort(sorted.begin(), sorted.end());
    Res plain = NewGrid(4, 4);
    Fill(plain, 4, 4);
    std::vector<double> expected = Cells(plain);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(Cells(shuffled), Cells(plain));

    Call("ds_grid_destroy", {&plain});
    Call("ds_grid_width", {&plain});
    // Grid, table, copy, shuffled and again hold slots 0 to 4, so plain is 5. The "max" in the
    // text is the number of slots, 6, and index 5 fails because its slot is empty, not because it
    // is out of range.
    EXPECT_EQ(TakeError(),
              "ds_grid_width argument 1 invalid reference to (ds_grid) - requested 5 max is 6");
}

} // namespace
