// Primitives through the built-in registry on the recording device: the vertex counts, types,
// formats, positions and colours each shape appends, the user primitive's limits, and the clears.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/primitives/circle_precision.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/error_display.h"
#include "tests/gfx/gfx_fixture.h"

namespace {

// Calls the drawing built-ins by name with plain numbers and checks what reaches a recording
// device. Call runs a built-in, Flushed empties the vertex batch and takes the recorded draws, and
// Shapes and Vertices turn those into values that can be compared. Vertices wait in the batch
// until a flush, so the cases of a table flush after their call to keep their vertices out of the
// next one. Colour, alpha, circle precision and the corner-id switch outlast a call, which makes
// the order of calls within a test matter.
struct Vertex {
    float x, y;
    uint32_t colour;
};

// The outline of a recorded draw, without positions. The stride tells the two vertex formats
// apart: 16 or 24 bytes.
struct Draw {
    int topology;
    uint32_t count;
    uint32_t stride;
};

class Primitives : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        // The built-ins have to be registered before Call can find them by name.
        Init();
        InitLFCFunctions();
        Error_ResetState();
    }
    void TearDown() override {
        Function_FreeAll();
        Error_ResetState();
        // The corner-id test turns this global on; clearing it here covers a test that stops
        // early.
        g_ShaderCornerIds = false;
        GfxTest::TearDown();
    }

    // Runs the built-in with real arguments; its result as a real (NaN for none).
    double Call(const char* name, std::vector<double> numbers) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        // Sized in full before pointers are taken, so the vector does not reallocate under them.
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
        // NaN equals nothing, so a built-in that returns no number cannot pass a comparison by
        // accident.
        const double out = result.Kind() == VALUE_REAL ? result.val : std::nan("");
        // The number has been copied out by now, so freeing the result is harmless to the caller.
        RValue_Free(&result);
        return out;
    }

    // The draws the calls made, after a flush.
    std::vector<RecDraw> Flushed() {
        // Appends of the same kind can end up in one draw: two submissions of three line vertices
        // come back as a single draw of six.
        VertexBuilder_Flush();
        return TakeDraws();
    }

    static std::vector<Draw> Shapes(const std::vector<RecDraw>& draws) {
        std::vector<Draw> out;
        for (const RecDraw& d : draws)
            out.push_back({int(d.topology), d.count, d.stride});
        return out;
    }

    // Position and colour of each vertex of a draw of either format.
    static std::vector<Vertex> Vertices(const RecDraw& d) {
        std::vector<Vertex> out;
        for (uint32_t k = 0; k < d.count; ++k) {
            const uint8_t* p = d.vertices.data() + size_t(k) * d.stride;
            Vertex v{};
            // The 16-byte format has x and y first and the colour at 12; the other has the colour
            // at 8 and the position from 12. Any stride but 16 is read as the second. The fields
            // are copied because a byte buffer promises no alignment.
            if (d.stride == 16) {
                std::memcpy(&v.x, p, 4);
                std::memcpy(&v.y, p + 4, 4);
                std::memcpy(&v.colour, p + 12, 4);
            } else {
                std::memcpy(&v.colour, p + 8, 4);
                std::memcpy(&v.x, p + 12, 4);
                std::memcpy(&v.y, p + 16, 4);
            }
            out.push_back(v);
        }
        return out;
    }
};

// Lets EXPECT_EQ compare whole lists of draws; the operator below makes a mismatch readable.
bool operator==(const Draw& a, const Draw& b) {
    return a.topology == b.topology && a.count == b.count && a.stride == b.stride;
}

std::ostream& operator<<(std::ostream& os, const Draw& d) {
    return os << "{" << d.topology << ", " << d.count << ", " << d.stride << "}";
}

// The kinds that draw_primitive_begin takes, used here for the recorded topologies as well.
constexpr int POINTS = 1, LINES = 2, STRIP = 3, TRIANGLES = 4;

TEST_F(Primitives, EachShapeAppendsItsVertices) {
    // The counts follow from a precision of 24: a filled circle has 24 × 3 = 72 vertices and an
    // outline 24 + 1 = 25. A rounded rectangle has 7 points at each of 4 corners, so 28 × 3 = 84
    // filled and 28 + 1 = 29 as an outline. Lines and arrows of no length append nothing.
    struct Case {
        const char* name;
        std::vector<double> args;
        std::vector<Draw> draws;
    } cases[] = {
        {"draw_point", {1, 2}, {{POINTS, 1, 16}}},
        {"draw_line", {0, 0, 5, 5}, {{LINES, 2, 16}}},
        {"draw_line_width", {0, 0, 5, 5, 3}, {{TRIANGLES, 6, 16}}},
        {"draw_line_width", {5, 5, 5, 5, 3}, {}},
        {"draw_rectangle", {0, 0, 10, 10, 0}, {{TRIANGLES, 6, 24}}},
        {"draw_rectangle", {0, 0, 10, 10, 1}, {{STRIP, 5, 24}, {POINTS, 4, 24}}},
        {"draw_circle", {50, 50, 10, 0}, {{TRIANGLES, 72, 16}}},
        {"draw_circle", {50, 50, 10, 1}, {{STRIP, 25, 16}}},
        {"draw_ellipse_colour", {0, 0, 20, 10, 255, 0, 0}, {{TRIANGLES, 72, 16}}},
        {"draw_roundrect", {0, 0, 40, 30, 0}, {{TRIANGLES, 84, 24}}},
        {"draw_roundrect", {0, 0, 40, 30, 1}, {{STRIP, 29, 24}}},
        {"draw_roundrect_colour_ext", {0, 0, 40, 30, 8, 6, 255, 0, 1}, {{STRIP, 29, 24}}},
        {"draw_triangle", {0, 0, 5, 0, 0, 5, 0}, {{TRIANGLES, 3, 24}}},
        {"draw_triangle", {0, 0, 5, 0, 0, 5, 1}, {{STRIP, 4, 24}}},
        {"draw_arrow", {0, 0, 10, 0, 4}, {{LINES, 2, 16}, {TRIANGLES, 3, 24}}},
        {"draw_arrow", {3, 3, 3, 3, 4}, {}},
        {"draw_button", {0, 0, 20, 20, 1}, {{TRIANGLES, 12, 24}}},
        {"draw_healthbar",
         {0, 0, 100, 10, 0, 0, 255, 65280, 0, 1, 1},
         {{TRIANGLES, 6, 24}, {STRIP, 5, 24}, {POINTS, 4, 24}}},
        {"draw_healthbar", {0, 0, 100, 10, 40, 0, 255, 65280, 0, 0, 0}, {{TRIANGLES, 6, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call(c.name, c.args);
        // Compares the full list in order, so an extra draw fails as much as a missing one.
        EXPECT_EQ(Shapes(Flushed()), c.draws);
    }
}

using Points = std::vector<std::pair<double, double>>;

// Point i of N = 24 around an ellipse of the half axes about the centre.
std::pair<double, double> Around(int i, double rx, double ry, double cx, double cy) {
    // Steps of 15 degrees, starting at the right. As y grows downwards, the points move on to the
    // bottom first. Point 24 falls on point 0 again.
    const double a = 2 * M_PI * i / 24;
    return {rx * std::cos(a) + cx, ry * std::sin(a) + cy};
}

// A filled ellipse's triangles: the centre, then each pair of neighbouring ring points.
Points EllipseFan(double rx, double ry, double cx, double cy) {
    Points out;
    for (int i = 0; i < 24; ++i) {
        out.push_back({cx, cy});
        out.push_back(Around(i, rx, ry, cx, cy));
        out.push_back(Around(i + 1, rx, ry, cx, cy));
    }
    return out;
}

// A rounded rectangle's ring for the box (already offset by one pixel) and corner ellipse of
// width rx and height ry: a quarter of it at each inner corner, from the bottom right on.
Points RoundRectRing(double x1, double y1, double x2, double y2, double rx, double ry) {
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // Half the box less half the corner ellipse. For the box 1 to 41.01 with 10 wide corners this
    // is 20.005 - 5 = 15.005. A corner as wide as the box gives 0, and the left and right corner
    // centres meet.
    const double hw = (x2 - x1) / 2 - rx / 2, hh = (y2 - y1) / 2 - ry / 2;
    const double corners[4][2] = {{hw, hh}, {-hw, hh}, {-hw, -hh}, {hw, -hh}};
    Points ring;
    // Both ends of a quarter are included, so points 6, 12 and 18 turn up at two corners, which
    // gives 7 points a corner and 28 in all.
    for (int q = 0; q < 4; ++q)
        for (int i = 6 * q; i <= 6 * q + 6; ++i)
            ring.push_back(Around(i, rx / 2, ry / 2, cx + corners[q][0], cy + corners[q][1]));
    return ring;
}

// The ring closed by its first point again.
Points Closed(Points ring) {
    ring.push_back(ring[0]);
    return ring;
}

TEST_F(Primitives, EachShapesVerticesLandWhereItsCornersSay) {
    // Every shape takes the one-pixel offset; whole far edges of boxes gain 0.01.
    Points ellipseRing;
    // The box 0 to 20 by 0 to 10 has its centre at (10, 5), moved to (11, 6), and half axes 10 and
    // 5. The loop runs to 24 inclusive to close the outline.
    for (int i = 0; i <= 24; ++i)
        ellipseRing.push_back(Around(i, 10, 5, 11, 6));
    const Points ring = RoundRectRing(1, 1, 41.01, 31.01, 10, 10);
    Points roundFill;
    // A fan around the box's centre, (1 + 41.01) / 2 = 21.005 across and (1 + 31.01) / 2 = 16.005
    // down. The last triangle wraps round to the first ring point.
    for (size_t k = 0; k < ring.size(); ++k) {
        roundFill.push_back({21.005, 16.005});
        roundFill.push_back(ring[k]);
        roundFill.push_back(k + 1 < ring.size() ? ring[k + 1] : ring[0]);
    }
    // The line from (1, 1) to (7, 9), 4 wide: its half width along the normal is (-1.6, 1.2).
    const Points thick = {{-0.6, 2.2}, {5.4, 10.2}, {8.6, 7.8}, {8.6, 7.8}, {2.6, -0.2}, {-0.6, 2.2}};
    // Some boxes are given with their corners swapped and expect the same points as ordered ones.
    // For the ellipses, triangles and rounded rectangles the last argument chooses filled (0) or
    // outline (1).
    const struct Case {
        const char* name;
        std::vector<double> args;
        Points points;
    } cases[] = {
        {"draw_triangle", {2, 3, 12, 4, 5, 9, 0}, {{3, 4}, {13, 5}, {6, 10}}},
        {"draw_triangle", {2, 3, 12, 4, 5, 9, 1}, {{3, 4}, {13, 5}, {6, 10}, {3, 4}}},
        {"draw_line_width", {0, 0, 6, 8, 4}, thick},
        {"draw_ellipse", {0, 0, 20, 10, 1}, ellipseRing},
        {"draw_ellipse", {20, 10, 0, 0, 0}, EllipseFan(10, 5, 11, 6)},
        {"draw_roundrect", {40, 30, 0, 0, 1}, Closed(ring)},
        {"draw_roundrect", {0, 0, 40, 30, 0}, roundFill},
        // A corner wider than the box is cut to the box.
        {"draw_roundrect_ext", {0, 0, 40, 30, 100, 6, 1},
         Closed(RoundRectRing(1, 1, 41.01, 31.01, 40.01, 6))},
        {"draw_button",
         {0, 0, 20, 20, 1},
         {{1, 1}, {21, 1}, {1, 21}, {1, 21}, {21, 1}, {21, 21},
          {2, 2}, {19.01, 2}, {19.01, 19.01}, {19.01, 19.01}, {2, 19.01}, {2, 2}}},
    };
    for (const Case& c : cases) {
        // The last argument is added to the trace because several cases share a name.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.args.back()));
        Call(c.name, c.args);
        std::vector<Vertex> got;
        for (const RecDraw& d : Flushed())
            for (const Vertex& v : Vertices(d))
                got.push_back(v);
        // Must stop on a mismatch, since the loop indexes the expected points by the drawn ones.
        ASSERT_EQ(got.size(), c.points.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, c.points[k].first, 1e-3) << "vertex " << k;
            EXPECT_NEAR(got[k].y, c.points[k].second, 1e-3) << "vertex " << k;
        }
    }
    // A raised button is light at the top left and dark at the bottom right.
    Call("draw_button", {0, 0, 20, 20, 1});
    // Vertex 0 is the outer box's top left corner at (1, 1) and vertex 5 its bottom right at (21,
    // 21).
    std::vector<Vertex> button = Vertices(Flushed().at(0));
    EXPECT_EQ(button[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(button[5].colour, 0xFF808080u);
    // With the last argument 0 the two shades change places.
    Call("draw_button", {0, 0, 20, 20, 0});
    button = Vertices(Flushed().at(0));
    EXPECT_EQ(button[0].colour, 0xFF808080u);
    EXPECT_EQ(button[5].colour, 0xFFFFFFFFu);
}

TEST_F(Primitives, CirclePrecisionSteps) {
    // Pairs of requested and kept precision: the value is held between 4 and 64 and cut down to a
    // multiple of 4, so 63 gives 60, 33 gives 32 and -5 gives 4.
    const int cases[][2] = {{6, 4}, {63, 60}, {100, 64}, {-5, 4}, {24, 24}, {33, 32}};
    for (const auto& c : cases) {
        Call("draw_set_circle_precision", {double(c[0])});
        EXPECT_EQ(Call("draw_get_circle_precision", {}), c[1]);
        Call("draw_circle", {0, 0, 5, 0});
        EXPECT_EQ(Shapes(Flushed()), (std::vector<Draw>{{TRIANGLES, uint32_t(3 * c[1]), 16}}));
    }
    // The outline's points lie on the circle, offset by one pixel.
    Call("draw_set_circle_precision", {8});
    Call("draw_circle", {10, 20, 5, 1});
    const std::vector<Vertex> ring = Vertices(Flushed().at(0));
    // Eight steps and the closing point.
    ASSERT_EQ(ring.size(), 9u);
    for (size_t i = 0; i < ring.size(); ++i) {
        const double a = 2 * M_PI * double(i) / 8;
        EXPECT_NEAR(ring[i].x, 11 + 5 * std::cos(a), 1e-4);
        EXPECT_NEAR(ring[i].y, 21 + 5 * std::sin(a), 1e-4);
    }
}

TEST_F(Primitives, RectanglesCoverTheirFarEdge) {
    Call("draw_set_colour", {0x0000FF});
    Call("draw_set_alpha", {0.5});
    Call("draw_rectangle", {0, 0, 10, 10, 0});
    std::vector<Vertex> v = Vertices(Flushed().at(0));
    // The far edge is 10 + 1 + 0.01, while the near edge of a filled rectangle stays at 0.
    const float xs[6] = {0, 11.01f, 11.01f, 11.01f, 0, 0};
    const float ys[6] = {0, 0, 11.01f, 11.01f, 11.01f, 0};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(v[size_t(k)].x, xs[k]);
        EXPECT_FLOAT_EQ(v[size_t(k)].y, ys[k]);
        // Half of 255 is 127.5, cut to 0x7F. Alpha is the top byte and red the lowest.
        EXPECT_EQ(v[size_t(k)].colour, 0x7F0000FFu);
    }
    // Corners swap into order; a fractional edge keeps its value.
    Call("draw_rectangle", {10.5, 0, 0, 5, 1});
    v = Vertices(Flushed().at(0));
    EXPECT_FLOAT_EQ(v[0].x, 1.0f);
    EXPECT_FLOAT_EQ(v[1].x, 10.5f);
    EXPECT_FLOAT_EQ(v[2].y, 6.01f);
    // Corner colours with the draw alpha: top-left, top-right, bottom-right, bottom-left.
    Call("draw_rectangle_colour", {0, 0, 4, 4, 1, 2, 3, 4, 0});
    v = Vertices(Flushed().at(0));
    // The two triangles share the top-left and bottom-right corners, so colours 1 and 3 come
    // twice. The alpha of 0.5 set above still applies.
    const uint32_t corner[6] = {1, 2, 3, 3, 4, 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(v[size_t(k)].colour, 0x7F000000u | corner[k]);
}

TEST_F(Primitives, HealthbarColours) {
    // min red, max green: mid is their even-rounded blend.
    struct Case {
        // An amount of 150 is held at 100, so the bar ends at 100 + 1 + 0.01. At 50 each channel
        // is 127.5, rounded to 0x80. At 25 the blend is halfway from red to that middle: (255 +
        // 128) / 2 = 191.5 gives 0xC0, where a straight blend of the two ends would give 191.
        double amount;
        uint32_t colour;
        float right;
    } cases[] = {{150, 0xFF00FF00, 101.01f}, {50, 0xFF008080, 51.01f}, {25, 0xFF0040C0, 26.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        Call("draw_healthbar", {0, 0, 100, 10, c.amount, 0, 0xFF, 0xFF00, 0, 0, 0});
        const std::vector<Vertex> v = Vertices(Flushed().at(0));
        EXPECT_EQ(v[0].colour, c.colour);
        EXPECT_FLOAT_EQ(v[1].x, c.right);
    }
}

TEST_F(Primitives, ArrowHeadIsCutToTheLine) {
    Call("draw_arrow", {0, 0, 3, 4, 100});
    const std::vector<RecDraw> draws = Flushed();
    // The shaft is draw 0 and the head draw 1.
    const std::vector<Vertex> head = Vertices(draws.at(1));
    // size above the length: the head reaches back to the start.
    EXPECT_NEAR(head[0].x, 3 - 3 - 4 / 3.0 + 1, 1e-5);
    // The line is 5 long, so size 100 is cut to 5 and the head's base sits at the start, (0, 0).
    // Its corner lies a third of the length to the side, (-4/3, 3/3), before the one-pixel offset.
    // The next vertex is the tip, 3 + 1 = 4.
    EXPECT_NEAR(head[0].y, 4 - 4 + 3 / 3.0 + 1, 1e-5);
    EXPECT_NEAR(head[1].x, 4, 1e-5);
}

TEST_F(Primitives, UserPrimitiveLimits) {
    Call("draw_primitive_begin", {POINTS});
    // Vertices 0 to 1000 are kept and the rest dropped, so the last one drawn has x = 1000.
    for (int k = 0; k < 1200; ++k)
        Call("draw_vertex", {double(k), 0});
    Call("draw_primitive_end", {});
    std::vector<RecDraw> draws = Flushed();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 1001u);
    EXPECT_FLOAT_EQ(Vertices(draws[0]).back().x, 1000.0f);

    // A line list of three vertices submits all three; a second end submits them again.
    Call("draw_primitive_begin", {LINES});
    Call("draw_vertex_colour", {1, 2, 0xFF, 0.25});
    Call("draw_vertex", {3, 4});
    Call("draw_vertex", {5, 6});
    Call("draw_primitive_end", {});
    // Ending does not empty the vertex list, which is why v[3] below is the first vertex once
    // more.
    Call("draw_primitive_end", {});
    draws = Flushed();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 6u);
    const std::vector<Vertex> v = Vertices(draws[0]);
    EXPECT_FLOAT_EQ(v[0].x, 1.0f); // no primitive offset
    // An alpha of 0.25 is 63.75 of 255, cut to 0x3F.
    EXPECT_EQ(v[0].colour, 0x3F0000FFu);
    EXPECT_FLOAT_EQ(v[3].x, 1.0f);

    // Too few vertices, or a kind outside 1..6, draws nothing.
    Call("draw_primitive_begin", {TRIANGLES});
    // Two vertices are one short of a triangle.
    Call("draw_vertex", {0, 0});
    Call("draw_vertex", {1, 0});
    Call("draw_primitive_end", {});
    Call("draw_primitive_begin", {9});
    Call("draw_vertex", {0, 0});
    Call("draw_primitive_end", {});
    EXPECT_TRUE(Flushed().empty());

    // A number in the texture range that names no texture is refused.
    Call("draw_primitive_begin_texture", {TRIANGLES, 77});
    EXPECT_NE(console.text.find("Illegal texture supplied."), std::string::npos) << console.text;
}

TEST_F(Primitives, CornerIdsFollowTheSwitch) {
    uint32_t out[4];
    GR_Draw_GetCornerColours(0xFFFFFF, 1.0f, out);
    EXPECT_EQ(out[3], 0xFFFFFFFFu);
    Call("shader_enable_corner_id", {1});
    GR_Draw_GetCornerColours(0xFFFFFF, 1.0f, out);
    // The corner number k replaces two low bits: its low bit goes to bit 0 of the colour and its
    // high bit to bit 16. Corner 0 clears both, corner 1 keeps bit 0, corner 2 keeps bit 16 and
    // corner 3 leaves white as it was.
    const uint32_t want[4] = {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[k], want[k]);
    Call("shader_enable_corner_id", {0});
    GR_Draw_GetCornerColours(0xFFFFFF, 1.0f, out);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
}

TEST_F(Primitives, ColourArithmetic) {
    // Hue runs over 0 to 255, so green is 85 and blue 170, and hue 255 comes out as red again. A
    // component above 255 is not cut, as 300 shows. Merging rounds halves to even: 127.5 gives 128
    // but 0.5 gives 0. The final case reads the switch that the one before it set, so their order
    // matters.
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
    } cases[] = {
        {"colour_get_hue", {255}, 0},
        {"colour_get_hue", {0xFF00}, 85},
        {"colour_get_hue", {0xFF0000}, 170},
        {"colour_get_hue", {0x808080}, 0},
        {"colour_get_saturation", {0x808080}, 0},
        {"colour_get_value", {0x808080}, 128},
        {"colour_get_red", {0x123456}, 0x56},
        {"colour_get_blue", {0x123456}, 0x12},
        {"make_colour_hsv", {0, 0, 255}, 16777215},
        {"make_colour_hsv", {255, 255, 255}, 255},
        {"make_colour_rgb", {300, 0, 0}, 300},
        {"make_colour_rgb", {0, 0, 255}, 0xFF0000},
        {"merge_colour", {0, 255, 0.5}, 128},
        {"merge_colour", {0, 1, 0.5}, 0},
        {"draw_enable_skeleton_blendmodes", {1}, -1},
        {"draw_get_enable_skeleton_blendmodes", {}, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Call(c.name, c.args), c.result, 1e-4) << c.name;
    // Turns the switch from the table off again, so it does not stay on for later tests.
    Call("draw_enable_skeleton_blendmodes", {0});
    // Levels are held between 0 and 1: 2 reads back as 1 and -1 as 0.
    Call("draw_set_swf_aa_level", {2});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}), 1.0);
    Call("draw_set_swf_aa_level", {-1});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}), 0.0);
}

TEST_F(Primitives, ClearsFlushFirst) {
    Call("draw_point", {1, 1});
    // The point is still waiting in the batch here; nothing has flushed it.
    Context().log.clear();
    Call("draw_clear_alpha", {0x0000FF, 1});
    ASSERT_FALSE(Context().clears.empty());
    EXPECT_EQ(Context().clears.back().second, 0xFF0000FFu);
    // Takes the draws without calling Flushed, since a flush here would hide a clear that had left
    // the point waiting.
    EXPECT_EQ(TakeDraws().size(), 1u); // the point was drawn before the clear
    const size_t before = Context().clears.size();
    // Without arguments the call clears nothing; with a colour but no alpha it reports an error.
    Call("draw_clear_ext", {});
    EXPECT_EQ(Context().clears.size(), before);
    Call("draw_clear_ext", {255});
    EXPECT_NE(console.text.find("draw_clear_ext() - argument alpha must be specified if argument "
                                "col is not undefined"),
              std::string::npos)
        << console.text;
}

} // namespace
