// The point and rectangle tests: edges, vertices, touching and crossing rectangles, circles
// and triangles.
#include "runner/lib/maths/point_tests.h"
#include "tests/lib/lib_test_util.h"

namespace {

class PointTestsTest : public LibTest {};

TEST_F(PointTestsTest, PointInRectangleAndCircle) {
    EXPECT_EQ(Number("point_in_rectangle", 10, 5, 0, 0, 10, 10), 1); // right edge
    EXPECT_EQ(Number("point_in_rectangle", 0, 0, 0, 0, 10, 10), 1);
    EXPECT_EQ(Number("point_in_rectangle", 10.5, 5, 0, 0, 10, 10), 0);
    EXPECT_EQ(Number("point_in_rectangle", 5, 5, 10, 10, 0, 0), 0); // corners not reordered
    EXPECT_EQ(Number("point_in_circle", 3, 4, 0, 0, 5), 1);
    EXPECT_EQ(Number("point_in_circle", 3, 4.01, 0, 0, 5), 0);
    // Single precision: 0.30000001 and 0.3 narrow to the same float.
    EXPECT_EQ(Number("point_in_rectangle", 0.30000001, 0, 0, 0, 0.3, 1), 1);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(PointTestsTest, PointInTriangleVerticesAndEdges) {
    const struct {
        double px, py;
        double expected;
    } cases[] = {
        {0, 0, 1},  // first vertex
        {10, 0, 0}, // second vertex
        {0, 10, 0}, // third vertex
        {5, 0, 1},  // edge through the first vertex
        {0, 5, 1},  // the other edge through it
        {5, 5, 0},  // the edge opposite it
        {2, 2, 1},  // inside
        {6, 6, 0},  // outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number("point_in_triangle", c.px, c.py, 0, 0, 10, 0, 0, 10), c.expected)
            << c.px << "," << c.py;
    EXPECT_FALSE(Point_InTriangle(1, 1, 0, 0, 1, 1, 2, 2)); // degenerate
    EXPECT_FALSE(Point_InTriangle(0, 0, 0, 0, 0, 0, 0, 0));
}

TEST_F(PointTestsTest, RectangleInRectangle) {
    const struct {
        std::initializer_list<double> v;
        double expected;
    } cases[] = {
        {{2, 2, 4, 4, 0, 0, 10, 10}, 1},
        {{4, 4, 2, 2, 10, 10, 0, 0}, 1},     // corners normalised
        {{0, 0, 10, 10, 0, 0, 10, 10}, 1},   // equal
        {{10, 0, 20, 10, 0, 0, 10, 10}, 2},  // one shared edge
        {{10, 10, 20, 20, 0, 0, 10, 10}, 2}, // one shared corner
        {{-5, 4, 15, 6, 4, -5, 6, 15}, 2},   // a plus sign
        {{11, 0, 20, 10, 0, 0, 10, 10}, 0},
        {{0, 0, 10, 10, 2, 2, 4, 4}, 2}, // destination inside the source
    };
    for (const auto& c : cases) {
        std::vector<double> a(c.v);
        EXPECT_EQ(Number("rectangle_in_rectangle", a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]),
                  c.expected)
            << a[0] << "," << a[1] << "," << a[2] << "," << a[3];
    }
}

TEST_F(PointTestsTest, RectangleInCircle) {
    EXPECT_EQ(Number("rectangle_in_circle", -1, -1, 1, 1, 0, 0, 5), 1);
    EXPECT_EQ(Number("rectangle_in_circle", -10, -10, 10, 10, 0, 0, 5), 2); // around it
    EXPECT_EQ(Number("rectangle_in_circle", 4, -1, 8, 1, 0, 0, 5), 2);
    EXPECT_EQ(Number("rectangle_in_circle", 5, 0, 8, 1, 0, 0, 5), 2); // touching
    EXPECT_EQ(Number("rectangle_in_circle", 4, 4, 8, 8, 0, 0, 5), 0);
}

TEST_F(PointTestsTest, RectangleInTriangle) {
    // Triangle (0,0) (10,0) (0,10).
    EXPECT_EQ(Number("rectangle_in_triangle", 1, 1, 2, 2, 0, 0, 10, 0, 0, 10), 1);
    EXPECT_EQ(Number("rectangle_in_triangle", 4, 4, 8, 8, 0, 0, 10, 0, 0, 10), 2);
    // No corner inside, but the triangle's tip pokes into the rectangle.
    EXPECT_EQ(Number("rectangle_in_triangle", -1, 8, 1, 12, 0, 0, 10, 0, 0, 10), 2);
    // Only touching the hypotenuse from outside: separate.
    EXPECT_EQ(Number("rectangle_in_triangle", 5, 5, 8, 8, 0, 0, 10, 0, 0, 10), 0);
    EXPECT_EQ(Number("rectangle_in_triangle", 20, 20, 30, 30, 0, 0, 10, 0, 0, 10), 0);
    // A rectangle around the whole triangle: no corner inside, overlapping.
    EXPECT_EQ(Number("rectangle_in_triangle", -5, -5, 20, 20, 0, 0, 10, 0, 0, 10), 2);
}

} // namespace
