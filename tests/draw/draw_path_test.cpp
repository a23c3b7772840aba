// draw_path through the built-in registry on the recording device: one line strip of about a
// vertex per 4 pixels of length, sampled evenly by distance, moved to start at (x, y) unless
// absolute, one vertex more for closed paths, in the draw colour.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/motion/paths/motion_grid.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/error_display.h"
#include "tests/gfx/gfx_fixture.h"
#include "tests/support/error_text.h"

namespace {

struct Point {
    float x, y;
};

// Runs drawing built-ins by name, as a script would, and reads back what reached the recording
// device. Paths and grids live in global tables and are addressed by index, so a test builds its
// asset first and then passes the index as a real.
class DrawPathTest : public GfxTest {
  protected:
    // The built-ins must be registered before Call can look them up by name. Clearing the error
    // state last means an error seen in a test comes from the test itself.
    void SetUp() override {
        GfxTest::SetUp();
        Init();
        InitLFCFunctions();
        Error_ResetState();
    }
    // Frees the global tables before the base fixture goes down. The grid test addresses its grid
    // as 0, so no grid may survive from an earlier test.
    void TearDown() override {
        Grid_FreeAll();
        Path_FreeAll();
        Function_FreeAll();
        Error_ResetState();
        GfxTest::TearDown();
    }

    // The ASSERT inside returns from this helper only, so after an unknown name the test fails but
    // keeps running.
    void Call(const char* name, std::vector<double> numbers) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        // Sized once up front, because the pointers taken below would dangle if the vector grew.
        std::vector<RValue> values(numbers.size());
        std::vector<RValue*> pointers;
        for (size_t i = 0; i < numbers.size(); ++i) {
            values[i].val = numbers[i];
            values[i].flags = 0;
            values[i].kind = VALUE_REAL;
            pointers.push_back(&values[i]);
        }
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Builtin_Call(nullptr, nullptr, &result, int32_t(numbers.size()), index, pointers.data());
        RValue_Free(&result);
    }

    static int32_t AddPath(std::vector<Point> points, bool closed) {
        const int32_t index = Path_Add();
        CPath* path = Path_Get(index);
        for (const Point& p : points)
            path->AddPoint(p.x, p.y, 100.0f);
        path->SetClosed(closed);
        return index;
    }

    // The strip's vertices, after checking that one 16-byte line strip was drawn.
    std::vector<Point> Strip(uint32_t* colour = nullptr) {
        // Vertices stay in the batch until it is flushed, so without this the device would have
        // nothing to hand over. Taking the draws also empties the record, which lets a test call
        // this once per draw_path.
        VertexBuilder_Flush();
        std::vector<RecDraw> draws = TakeDraws();
        std::vector<Point> out;
        // An empty result stands for "nothing drawn" and leaves the caller's colour as it was.
        if (draws.empty()) return out;
        EXPECT_EQ(draws.size(), 1u);
        EXPECT_EQ(int(draws[0].topology), 3);
        EXPECT_EQ(draws[0].stride, 16u);
        for (uint32_t k = 0; k < draws[0].count; ++k) {
            // Position sits at bytes 0 and 4 and the colour at 12; bytes 8 to 11 are not checked.
            const uint8_t* p = draws[0].vertices.data() + size_t(k) * 16;
            Point v;
            std::memcpy(&v.x, p, 4);
            std::memcpy(&v.y, p + 4, 4);
            // Overwritten for each vertex, so the caller ends up with the colour of the last one.
            if (colour) std::memcpy(colour, p + 12, 4);
            out.push_back(v);
        }
        return out;
    }
};

TEST_F(DrawPathTest, VertexCountsRoundAQuarterOfTheLengthHalfToEven) {
    struct Case {
        float length;
        bool closed;
        size_t vertices;
    };
    // Ties show the rounding: 2 / 4 = 0.5 gives 0, 6 / 4 = 1.5 gives 2, 10 / 4 = 2.5 gives 2 and
    // 14 / 4 = 3.5 gives 4. Closed adds one, 40 giving 10 + 1, but a count that rounds to 0 draws
    // nothing even when closed.
    const Case cases[] = {
        {40, false, 10}, {2, false, 0},  {6, false, 2},  {10, false, 2},
        {14, false, 4},  {1, false, 0},  {40, true, 11}, {2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.closed ? " closed" : " open"));
        // A closed path of two points runs there and back: half the length each way.
        const float reach = c.closed ? c.length / 2 : c.length;
        const int32_t path = AddPath({{0, 0}, {reach, 0}}, c.closed);
        Call("draw_path", {double(path), 0, 0, 1});
        EXPECT_EQ(Strip().size(), c.vertices);
    }
}

TEST_F(DrawPathTest, PointsAreSampledEvenlyAndMovedToStartAtThePosition) {
    // An L of length 40: right 24, then down 16.
    const int32_t path = AddPath({{10, 20}, {34, 20}, {34, 36}}, false);
    // The point at distance d along the L, in the path's own coordinates; the corner lies at 24.
    auto along = [](float d) { return d <= 24 ? Point{10 + d, 20} : Point{34, 20 + (d - 24)}; };

    Call("draw_path", {double(path), 100, 50, 0});
    std::vector<Point> moved = Strip();
    ASSERT_EQ(moved.size(), 10u);
    for (size_t i = 0; i < moved.size(); ++i) {
        // The step is length / count, 4 here, so the strip stops one step short of the end. Vertex
        // 7 lies at distance 28, which is (34, 24) on the path and (124, 54) once moved.
        const Point e = along(40.0f * float(i) / 10.0f);
        EXPECT_NEAR(moved[i].x, e.x - 10 + 100, 1e-4) << i;
        EXPECT_NEAR(moved[i].y, e.y - 20 + 50, 1e-4) << i;
    }

    // Absolute: the path where it lies, whatever the position.
    Call("draw_path", {double(path), 100, 50, 1});
    std::vector<Point> absolute = Strip();
    ASSERT_EQ(absolute.size(), 10u);
    EXPECT_NEAR(absolute[0].x, 10, 1e-4);
    EXPECT_NEAR(absolute[9].x, 34, 1e-4);
    // Vertex 9 is at distance 36, 12 below the corner: 20 + 12 = 32, not the path's end at 36.
    EXPECT_NEAR(absolute[9].y, 32, 1e-4);

    // Closed: the loop back to the start counts, and one vertex more is drawn.
    const int32_t square = AddPath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    Call("draw_path", {double(square), 5, 5, 0});
    std::vector<Point> loop = Strip();
    // The perimeter of 40 gives 10 vertices plus one, spaced 40 / 11. Vertex 10 at 36.36 is on the
    // closing side, 3.64 short of the start, which proves that side is sampled too.
    ASSERT_EQ(loop.size(), 11u);
    EXPECT_NEAR(loop[1].x, 5 + 40.0f / 11.0f, 1e-4);
    EXPECT_NEAR(loop[10].x, 5, 1e-4);
    EXPECT_NEAR(loop[10].y, 5 + 40.0f / 11.0f, 1e-4);
}

TEST_F(DrawPathTest, TheDrawColourAndAlphaColourTheStripAndMissingPathsRaise) {
    const int32_t path = AddPath({{0, 0}, {20, 0}}, false);
    Call("draw_set_colour", {double(0x112233)});
    Call("draw_set_alpha", {0.5});
    Call("draw_path", {double(path), 0, 0, 0});
    uint32_t colour = 0;
    EXPECT_EQ(Strip(&colour).size(), 5u);
    // Alpha 0.5 * 255 = 127.5 is truncated to 0x7F in the top byte; the draw colour fills the
    // lower three unchanged.
    EXPECT_EQ(colour, 0x7F112233u);
    Call("draw_set_alpha", {1});
    Call("draw_set_colour", {double(0xFFFFFF)});

    for (double missing : {-1.0, 7.0}) {
        // Without a reset per round, the error of the first index would satisfy the check for the
        // second.
        Error_ResetState();
        Call("draw_path", {missing, 0, 0, 0});
        ASSERT_TRUE(Error_GetOccurred());
        EXPECT_EQ(ErrorText_Message(Error_GetLast()), "Trying to drawn non-existing path.");
    }
    // An index that worked a moment ago must raise as well once its path is deleted.
    Path_Delete(path);
    Error_ResetState();
    Call("draw_path", {double(path), 0, 0, 0});
    EXPECT_TRUE(Error_GetOccurred());
    // Nothing was taken since the valid strip, so this covers all the failing calls above, not
    // just the last.
    EXPECT_TRUE(Strip().empty());
}

// mp_grid_draw: a filled rectangle per cell, column by column, red when blocked and green
// otherwise, in the draw alpha.
TEST_F(DrawPathTest, GridCellsAreFilledRedWhenBlockedAndGreenOtherwise) {
    Call("mp_grid_create", {5, 5, 2, 2, 10, 10});
    Call("mp_grid_add_cell", {0, 1, 0});
    Call("draw_set_alpha", {0.5});
    Call("mp_grid_draw", {0});
    // Restored before the flush on purpose or not, the cells still carry 0x7F: their colour is
    // fixed when they are batched.
    Call("draw_set_alpha", {1});
    VertexBuilder_Flush();
    const std::vector<RecDraw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    // Four cells of two triangles, 4 * 6 vertices, all in a single draw.
    ASSERT_EQ(draws[0].count, 24u);
    const uint32_t stride = draws[0].stride;
    struct Cell {
        float left, top;
        uint32_t colour;
    };
    // Column by column, so (5, 15) comes before (15, 5). The blocked cell is column 1, row 0, with
    // its corner at 5 + 1 * 10 = 15 and 5. Red is in the low byte of the colour.
    const Cell cells[] = {{5, 5, 0x7F008000}, {5, 15, 0x7F008000}, {15, 5, 0x7F0000FF},
                          {15, 15, 0x7F008000}};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        float x = 0, y = 0;
        uint32_t colour = 0;
        // Steps over six vertices per cell; the first of them is expected to be the cell's top
        // left corner.
        const uint8_t* first = draws[0].vertices.data() + k * 6 * stride;
        std::memcpy(&colour, first + 8, 4); // u, v, colour, x, y, z
        std::memcpy(&x, first + 12, 4);
        std::memcpy(&y, first + 16, 4);
        EXPECT_EQ(x, cells[k].left);
        EXPECT_EQ(y, cells[k].top);
        EXPECT_EQ(colour, cells[k].colour);
    }
}

} // namespace
