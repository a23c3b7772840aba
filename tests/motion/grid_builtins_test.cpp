// The mp_grid built-ins in the path game's room: the table's ids, cells and rectangles, cells
// blocked by instances, routes into paths, and the conversions with ds grids.
#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/instances/instance_flag.h"
#include "runner/motion/paths/motion_grid.h"
#include "tests/motion/path_game_fixture.h"

namespace {

using Cells = std::set<std::pair<int32_t, int32_t>>;
// Goes with an index from ds_grid_create through Ref, so the built-ins receive a tagged reference
// and not a bare number.
constexpr uint32_t kDsGridTag = 0x2000004;

class GridBuiltins : public PathGameTest {
  protected:
    // The room in 16-pixel cells: 20 × 15.
    int32_t RoomGrid() { return int32_t(Number("mp_grid_create", 0, 0, 20, 15, 16, 16)); }
    // Reads the grid back through the built-in and collects the cells that answer -1. The bounds
    // are those of RoomGrid, so the grid must be 20 × 15. An unknown id answers -1 too and would
    // come back as all 300 cells.
    Cells Blocked(int32_t grid) {
        Cells cells;
        for (int32_t c = 0; c < 20; ++c)
            for (int32_t r = 0; r < 15; ++r)
                if (Number("mp_grid_get_cell", grid, c, r) == -1) cells.insert({c, r});
        return cells;
    }
};

TEST_F(GridBuiltins, IdsCellsAndRectangles) {
    EXPECT_EQ(RoomGrid(), 0);
    // No slot is empty yet, so the table grows by one.
    EXPECT_EQ(RoomGrid(), 1);
    Call("mp_grid_destroy", 0);
    EXPECT_EQ(RoomGrid(), 0); // the empty slot first
    EXPECT_EQ(RoomGrid(), 2);
    int32_t maxIndex = 0;
    int32_t slots = 0;
    Call("mp_grid_destroy", 1);
    // Grids 0 and 2 are alive and slot 1 is empty: two grids, highest id 2, three slots. The count
    // of slots includes the empty one.
    EXPECT_EQ(Grid_Count(&maxIndex, &slots), 2);
    EXPECT_EQ(maxIndex, 2);
    EXPECT_EQ(slots, 3);

    Call("mp_grid_add_cell", 0, 3, 4);
    Call("mp_grid_add_cell", 0, 20, 4); // outside: nothing
    EXPECT_EQ(Number("mp_grid_get_cell", 0, 3, 4), -1);
    EXPECT_EQ(Number("mp_grid_get_cell", 0, 3, 5), 0);
    // A cell off the grid and a cell of an unknown grid both read as -1, the same answer as for a
    // blocked cell, so -1 alone doesn't prove that the cell exists.
    EXPECT_EQ(Number("mp_grid_get_cell", 0, -1, 5), -1);
    EXPECT_EQ(Number("mp_grid_get_cell", 7, 3, 5), -1);
    Call("mp_grid_clear_cell", 0, 3, 4);
    EXPECT_EQ(Blocked(0), Cells{});
    // The corners come right to left and bottom to top, so the call has to order them first.
    // Across, 40 / 16 is 2; down, 20 / 16 and 17 / 16 are both 1.
    Call("mp_grid_add_rectangle", 0, 40, 20, -20, 17); // columns 0..2 (-20/16 is -1), row 1
    EXPECT_EQ(Blocked(0), (Cells{{0, 1}, {1, 1}, {2, 1}}));
    // Both corners are inclusive: a rectangle from a point to itself still clears the cell that
    // holds it, here 16 / 16 = 1 in both directions.
    Call("mp_grid_clear_rectangle", 0, 16, 16, 16, 16);
    EXPECT_EQ(Blocked(0), (Cells{{0, 1}, {2, 1}}));
    Call("mp_grid_clear_all", 0);
    EXPECT_EQ(Blocked(0), Cells{});
    // Unknown ids do nothing.
    Call("mp_grid_add_cell", 9, 0, 0);
    Call("mp_grid_destroy", 9);
    Call("mp_grid_clear_all", -1);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(GridBuiltins, InstancesBlockTheCellsTheirBoxesCover) {
    const int32_t g = RoomGrid();
    Call("mp_grid_add_instances", g, OBJ_WALL, 0);
    Cells wall;
    // Column 6 is x 96 to 111 and rows 0 to 7 are y 0 to 127. The route test below relies on row 8
    // being the first open one.
    for (int32_t r = 0; r <= 7; ++r)
        wall.insert({6, r});
    EXPECT_EQ(Blocked(g), wall);
    // Every instance: the walker at (20, 20) and the post at (200, 100) too; precise gives the
    // same cells for solid blocks.
    Call("mp_grid_clear_all", g);
    Call("mp_grid_add_instances", g, -3, 1);
    Cells all = wall;
    // 20 / 16 is 1 both ways for the walker; for the post 200 / 16 is 12 and 100 / 16 is 6.
    all.insert({1, 1});
    all.insert({12, 6});
    EXPECT_EQ(Blocked(g), all);
    // A deactivated instance blocks nothing; one instance by id blocks its own cells.
    Call("mp_grid_clear_all", g);
    I(POST)->SetFlag(INSTANCE_FLAG_DEACTIVATED, true);
    Call("mp_grid_add_instances", g, POST, 0);
    EXPECT_EQ(Blocked(g), Cells{});
    // The flag has to be cleared again, or the call by reference below would block nothing either.
    I(POST)->SetFlag(INSTANCE_FLAG_DEACTIVATED, false);
    Call("mp_grid_add_instances", g, Ref(0x04000001, POST), 0);
    EXPECT_EQ(Blocked(g), (Cells{{12, 6}}));
}

TEST_F(GridBuiltins, RoutesAroundTheWallIntoAPath) {
    const int32_t g = RoomGrid();
    Call("mp_grid_add_instances", g, OBJ_WALL, 0);
    const int32_t p = Call("path_add")->v32;
    EXPECT_EQ(Number("mp_grid_path", g, p, 24, 24, 184, 24, 0), 1);
    // One point for the start and one for each move. The ends are the coordinates passed in, which
    // here are cell centres as well: 1 * 16 + 8 = 24 and 11 * 16 + 8 = 184.
    const int32_t n = int32_t(Number("path_get_number", p));
    EXPECT_EQ(Number("path_get_point_x", p, 0), 24);
    EXPECT_EQ(Number("path_get_point_x", p, n - 1), 184);
    // Under the wall's last row (7): ten across, seven down to row 8 and seven back up.
    EXPECT_EQ(n, 10 + 7 + 7 + 1);
    double lowest = 0;
    for (int32_t i = 0; i < n; ++i)
        lowest = std::max(lowest, Number("path_get_point_y", p, i));
    // The centre of row 8, y 136: the route goes no further down than it must to pass the wall.
    EXPECT_EQ(lowest, 8 * 16 + 8);
    EXPECT_EQ(Number("path_get_closed", p), 0);
    EXPECT_EQ(Number("mp_grid_get_cell", g, 3, 3), 0); // no label left behind

    // Ends in the wall or outside: 0 and the path kept.
    EXPECT_EQ(Number("mp_grid_path", g, p, 24, 24, 100, 24, 1), 0);
    // -24 / 16 is -1, off the grid. A start from -15 to -1 would truncate to column 0 and count as
    // inside.
    EXPECT_EQ(Number("mp_grid_path", g, p, -24, 24, 184, 24, 1), 0);
    EXPECT_EQ(Number("path_get_number", p), n);
    // Slot 1 holds no path, which is reported as an error; an end in the wall or outside is
    // answered with 0.
    Call("mp_grid_path", g, 1, 24, 24, 184, 24, 1);
    EXPECT_EQ(TakeError(), "Trying to assign to a non-existing path.");
    EXPECT_EQ(Number("mp_grid_path", 5, p, 24, 24, 184, 24, 1), 0);
}

// (value, x, y): true in column 3.
void Column3(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The built-in passes the cell's value first, so the column is argument 1.
    RealResult(r, Arg_GetReal(args, 1) == 3 ? 1 : 0);
}

TEST_F(GridBuiltins, ConversionsWithDsGrids) {
    const int32_t g = RoomGrid();
    Call("mp_grid_add_cell", g, 4, 5);
    const TV ds = Ref(kDsGridTag, Call("ds_grid_create", 20, 15)->v32);
    // A text in a free cell shows that the conversion writes every cell, the free ones as 0, and
    // not the blocked ones alone.
    Call("ds_grid_set", ds, 0, 0, "text");
    Call("mp_grid_to_ds_grid", g, ds);
    EXPECT_EQ(Number("ds_grid_get", ds, 4, 5), -1);
    EXPECT_EQ(Number("ds_grid_get", ds, 0, 0), 0);
    EXPECT_EQ(Number("ds_grid_get", ds, 19, 14), 0);

    // Without a function any value but 0 blocks, so 2.5 does. Cell (4, 5) was blocked before and
    // is now 0, so the conversion has to free cells as well as block them.
    Call("ds_grid_set", ds, 7, 8, 2.5);
    Call("ds_grid_set", ds, 4, 5, 0);
    Call("ds_grid_to_mp_grid", ds, g);
    EXPECT_EQ(Blocked(g), (Cells{{7, 8}}));
    const TV column3 = AddFunction("column3", Column3);
    // With a function its answer decides and not the value itself: (7, 8) still holds 2.5 but
    // becomes free, while all 15 zeros of column 3 block.
    Call("ds_grid_to_mp_grid", ds, g, column3);
    Cells column;
    for (int32_t r = 0; r < 15; ++r)
        column.insert({3, r});
    EXPECT_EQ(Blocked(g), column);
    EXPECT_EQ(TakeError(), "");

    const TV small = Ref(kDsGridTag, Call("ds_grid_create", 3, 3)->v32);
    struct Case {
        std::function<void()> call;
        const char* error;
    };
    const Case cases[] = {
        {[&] { Call("mp_grid_to_ds_grid", g, small); },
         "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
        {[&] { Call("mp_grid_to_ds_grid", 9, ds); }, "Invalid source or destination grid"},
        {[&] { Call("ds_grid_to_mp_grid", small, g); },
         "ds_grid_to_mp_grid :: Error, grid sizes do not match"},
        {[&] { Call("ds_grid_to_mp_grid", ds, 9); },
         "ds_grid_to_mp_grid :: Invalid source or destination grid"},
    };
    for (const Case& c : cases) {
        // The error is taken after each call, so a text left by one case can't be mistaken for
        // that of the next.
        c.call();
        EXPECT_EQ(TakeError(), c.error);
    }
    // The refused conversions into g wrote nothing: it still holds column 3 from the last good
    // one.
    EXPECT_EQ(Blocked(g), column);
}

} // namespace
