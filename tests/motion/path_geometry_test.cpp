// Path geometry: polylines of straight and smooth, open and closed paths, their lengths and
// positions by fraction of the length, against a reference computed in Python; the edits and
// transforms of the control points.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/motion/paths/motion_path.h"
#include "tests/support/python_run.h"

namespace {

// Checks CPath in two ways: a table of shapes is compared with a Python script's results, and
// smaller tests compare edits, curves and transforms with values worked out by hand. For the
// table, every shape is written as JSON, the script runs once for all of them, and its output is
// read back in the same order as the shapes and fractions were sent. That shared order is the
// protocol between the two sides, so a change to either loop must be made in the script as well.
struct Shape {
    const char* what;
    int32_t kind;
    bool closed;
    int32_t precision;
    std::vector<PathPoint> points;
};

// Sets kind, closing and precision before adding points, through the same setters the game uses,
// so a shape's values must lie in the range the setters keep.
CPath Make(const Shape& s) {
    CPath path;
    path.SetKind(s.kind);
    path.SetClosed(s.closed);
    path.SetPrecision(s.precision);
    for (const PathPoint& p : s.points)
        path.AddPoint(p.x, p.y, p.speed);
    return path;
}

std::string Json(const std::vector<Shape>& shapes, const std::vector<float>& ts) {
    std::ostringstream out;
    // Nine significant digits are enough to bring a float back exactly, so both sides start from
    // the same numbers.
    out.precision(9);
    out << "[";
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        out << (i ? "," : "") << "{\"kind\":" << s.kind
            << ",\"closed\":" << (s.closed ? "true" : "false") << ",\"precision\":" << s.precision
            << ",\"points\":[";
        for (size_t k = 0; k < s.points.size(); ++k)
            out << (k ? "," : "") << "[" << s.points[k].x << "," << s.points[k].y << ","
                << s.points[k].speed << "]";
        // The fractions are repeated inside each shape's object, which lets the script handle a
        // shape without looking elsewhere.
        out << "],\"ts\":[";
        for (size_t k = 0; k < ts.size(); ++k)
            out << (k ? "," : "") << ts[k];
        out << "]}";
    }
    return out.str() + "]";
}

TEST(PathGeometry, PolylinesLengthsAndPositionsMatchTheReference) {
    const std::vector<PathPoint> corner = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}};
    const std::vector<PathPoint> zigzag = {
        {10, 10, 100}, {200, 40, 50}, {60, 180, 200}, {300, 220, 100}, {320, 20, 0}};
    const std::vector<PathPoint> square = {{0, 0, 100}, {64, 0, 80}, {64, 64, 60}, {0, 64, 40}};
    const std::vector<Shape> shapes = {
        {"straight open", 0, false, 4, corner},
        {"straight closed", 0, true, 4, corner},
        {"straight open speeds", 0, false, 4, zigzag},
        {"straight closed speeds", 0, true, 4, zigzag},
        {"smooth open", 1, false, 4, corner},
        {"smooth open deep", 1, false, 8, zigzag},
        {"smooth open shallow", 1, false, 1, zigzag},
        {"smooth closed", 1, true, 4, square},
        {"smooth closed deep", 1, true, 8, zigzag},
        {"smooth open two points", 1, false, 4, {{0, 0, 100}, {50, 50, 20}}},
        {"smooth closed tiny", 1, true, 3, {{0, 0, 100}, {3, 0, 100}, {3, 3, 100}}},
        {"smooth precision 0", 1, false, 0, zigzag},
        {"one point", 0, true, 4, {{7, 9, 50}}},
        {"no points", 1, true, 4, {}},
        {"no length", 0, false, 4, {{5, 5, 100}, {5, 5, 20}}},
    };
    // Includes fractions below 0 and above 1, to compare the ends' handling as well as the inside.
    // The 37ths added below rarely fall on a corner or a cut, so they exercise interpolation
    // within a segment.
    std::vector<float> ts = {-0.5f, 0.0f, 0.1f, 0.25f, 1.0f / 3, 0.5f, 0.75f, 0.9f, 1.0f, 1.5f};
    for (int i = 1; i < 37; ++i)
        ts.push_back(float(i) / 37.0f);

    std::string output, error;
    ASSERT_TRUE(
        Python_Run(TEST_SOURCE_DIR "/path_reference.py", {Json(shapes, ts)}, &output, &error))
        << error;
    // The output is plain numbers parted by white space: a length and a point count per shape,
    // then x, y and speed for every fraction.
    std::istringstream lines(output);
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        const CPath path = Make(s);
        double length = 0;
        size_t count = 0;
        // Fatal on failure, since one missing number would shift every later read and bury the
        // real cause under false mismatches.
        ASSERT_TRUE(lines >> length >> count);
        EXPECT_EQ(path.Polyline().size(), count);
        // The tolerance grows with the length: about 0.002 for a length of 200, and 0.00001 for a
        // path with no length.
        EXPECT_NEAR(path.GetLength(), length, 1e-5 * (1 + length));
        for (float t : ts) {
            double x, y, speed;
            ASSERT_TRUE(lines >> x >> y >> speed);
            const PathPosition p = path.GetPosition(t);
            EXPECT_NEAR(p.x, x, 1e-3) << t;
            EXPECT_NEAR(p.y, y, 1e-3) << t;
            EXPECT_NEAR(p.speed, speed, 1e-3) << t;
        }
    }
}

TEST(PathGeometry, KnownCornersAndCurves) {
    CPath closed;
    for (PathPoint p : {PathPoint{0, 0, 100}, {100, 0, 100}, {100, 100, 100}})
        closed.AddPoint(p.x, p.y, p.speed);
    // A new path is straight and closed: back to the start from the last point.
    EXPECT_NEAR(closed.GetLength(), 200 + 100 * std::sqrt(2.0), 1e-3);
    // Half of 341.42 is 170.71: 100 along the top side, then 70.71 down the right one.
    EXPECT_NEAR(closed.GetX(0.5f), 100, 1e-3);
    EXPECT_NEAR(closed.GetY(0.5f), 70.7107, 1e-3);

    CPath open;
    open.Assign(closed);
    open.SetClosed(false);
    EXPECT_FLOAT_EQ(open.GetLength(), 200);
    // With the closing side gone the length is 200, so a quarter is 50 along the first side and
    // three quarters is 50 down the second.
    EXPECT_FLOAT_EQ(open.GetX(0.25f), 50);
    EXPECT_FLOAT_EQ(open.GetY(0.75f), 50);

    // Smooth: from the first point to the last, the middle on the quadratic from (50, 0)
    // through (100, 0) to (100, 50).
    open.SetKind(PATH_KIND_SMOOTH);
    const auto& line = open.Polyline();
    ASSERT_GT(line.size(), 3u);
    EXPECT_EQ(line.front().x, 0);
    EXPECT_EQ(line.back().y, 100);
    bool seen = false;
    // The two end points are left out: they are the first and last control points, which do not
    // lie on the quadratic.
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        // On the curve: x = 50 + 50(2u - u²)... with u from y = 50u².
        const float u = std::sqrt(line[i].y / 50.0f);
        EXPECT_NEAR(line[i].x, 50 + 100 * u - 50 * u * u, 1e-3) << i;
        // The curve's halfway point: u = 0.5 gives x = 50 + 50 - 12.5 = 87.5 and y = 12.5. These
        // values are exact in binary, so plain equality works.
        seen = seen || (line[i].x == 87.5f && line[i].y == 12.5f);
    }
    EXPECT_TRUE(seen);
    open.SetPrecision(0);
    // Without any cutting, just the two ends of the path remain, and the corner at (100, 0) is
    // passed by.
    ASSERT_EQ(open.Polyline().size(), 2u);
    EXPECT_EQ(open.Polyline()[1].x, 100);

    // An empty path: (0, 0) at speed 100; one point: that point everywhere.
    CPath empty;
    EXPECT_EQ(empty.GetSpeed(0.3f), 100);
    empty.AddPoint(7, 9, 50);
    EXPECT_EQ(empty.GetX(0.7f), 7);
    EXPECT_EQ(empty.GetSpeed(0.7f), 50);
}

TEST(PathGeometry, ACurveThatNeverFlattensIsCutAtTheDeepestPiece) {
    // A data-file precision far past 8 and points too far apart for any piece to flatten: each of
    // the closed curve's three pieces is cut 16 levels deep, 65535 points, then the start again.
    CPath path;
    // Load keeps the precision as given, whereas SetPrecision would bring it down to 8, so this
    // depth can be reached from a data file alone.
    path.Load(PATH_KIND_SMOOTH, true, 196616, {{0, 0, 100}, {1e21f, 0, 100}, {0, 1e21f, 100}});
    EXPECT_EQ(path.GetPrecision(), 196616);
    const auto& line = path.Polyline();
    // Every cut adds one point and doubles the pieces, so 16 levels give 1 + 2 + 4 + ... + 32768 =
    // 65535 points.
    ASSERT_EQ(line.size(), 3u * 65535u + 1u);
    EXPECT_EQ(line.back().x, line.front().x);
    EXPECT_EQ(line.back().y, line.front().y);
}

TEST(PathGeometry, EditsKeepThePolylineInStep) {
    CPath path;
    path.SetClosed(false);
    EXPECT_EQ(path.AddPoint(0, 0, 100), 0);
    EXPECT_EQ(path.AddPoint(10, 0, 100), 1);
    path.InsertPoint(2, 10, 10, 100); // at the count: appends
    path.InsertPoint(1, 5, -5, 100);
    path.InsertPoint(9, 1, 1, 1); // out of range: nothing
    path.InsertPoint(-1, 1, 1, 1);
    // The points are now (0,0), (5,-5), (10,0), (10,10); the two refused inserts left no trace.
    ASSERT_EQ(path.GetPointCount(), 4);
    EXPECT_EQ(path.GetPoint(1).y, -5);
    EXPECT_EQ(path.GetPoint(4).x, 0); // zeros out of range
    // Two slanted sides of about 7.07 and one of 10. A polyline not rebuilt after the inserts
    // would give another length.
    EXPECT_NEAR(path.GetLength(), 2 * std::sqrt(50.0f) + 10, 1e-4);
    // Moves the point onto the line between its neighbours, so the length becomes 10 + 10. The
    // next two calls use indices past the end and must change nothing.
    path.ChangePoint(1, 5, 0, 100);
    path.ChangePoint(4, 99, 99, 99);
    path.DeletePoint(7);
    EXPECT_FLOAT_EQ(path.GetLength(), 20);
    path.DeletePoint(1);
    // Unchanged, because the deleted point lay on a straight stretch.
    EXPECT_FLOAT_EQ(path.GetLength(), 20);
    // Appending a path to itself must read the three points it had at the start, not chase a list
    // that grows as it is read. Point 3 is then the copy of the first.
    path.Append(&path);
    EXPECT_EQ(path.GetPointCount(), 6);
    EXPECT_EQ(path.GetPoint(3).x, 0);
    path.Reverse();
    EXPECT_EQ(path.GetPoint(0).y, 10);
    path.Clear();
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_EQ(path.GetLength(), 0);
    EXPECT_FALSE(path.GetClosed()); // settings stay

    path.SetKind(5);
    EXPECT_EQ(path.GetKind(), 0);
    // Set to 1 first, so that the fall back to 0 for a negative kind can be seen.
    path.SetKind(1);
    path.SetKind(-1);
    EXPECT_EQ(path.GetKind(), 0);
    path.SetPrecision(12);
    EXPECT_EQ(path.GetPrecision(), 8);
    path.SetPrecision(-3);
    EXPECT_EQ(path.GetPrecision(), 0);
}

TEST(PathGeometry, TransformsTurnAboutTheCentreOfTheBounds) {
    struct Case {
        const char* what;
        void (*edit)(CPath&);
        PathPoint first, second;
    };
    // Both points lie on y = 0 with the centre at (5, 0). Rotating by 90 takes the right-hand
    // point to y = -5, which is up when y grows downwards. Rescaling by 3 turns the distance of 5
    // from the centre into 15, giving x = -10 and 20. Flipping changes nothing here, as neither
    // point is off the centre line.
    const Case cases[] = {
        {"rotate 90", [](CPath& p) { p.Rotate(90); }, {5, 5, 100}, {5, -5, 100}},
        {"rotate -90", [](CPath& p) { p.Rotate(-90); }, {5, -5, 100}, {5, 5, 100}},
        {"mirror", [](CPath& p) { p.Mirror(); }, {10, 0, 100}, {0, 0, 100}},
        {"flip", [](CPath& p) { p.Flip(); }, {0, 0, 100}, {10, 0, 100}},
        {"rescale", [](CPath& p) { p.Rescale(3, 2); }, {-10, 0, 100}, {20, 0, 100}},
        {"shift", [](CPath& p) { p.Shift(1, -2); }, {1, -2, 100}, {11, -2, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPath path;
        path.AddPoint(0, 0, 100);
        path.AddPoint(10, 0, 100);
        c.edit(path);
        EXPECT_NEAR(path.GetPoint(0).x, c.first.x, 1e-4);
        EXPECT_NEAR(path.GetPoint(0).y, c.first.y, 1e-4);
        EXPECT_NEAR(path.GetPoint(1).x, c.second.x, 1e-4);
        EXPECT_NEAR(path.GetPoint(1).y, c.second.y, 1e-4);
        // The polyline follows: closed, there and back.
        EXPECT_NEAR(path.GetLength(),
                    2 * std::hypot(c.second.x - c.first.x, c.second.y - c.first.y), 1e-3);
    }
    // Flip and mirror twice restore an uneven path; its centre is that of the bounds.
    CPath path;
    for (PathPoint p : {PathPoint{1, 2, 100}, {7, 3, 100}, {2, 11, 100}})
        path.AddPoint(p.x, p.y, p.speed);
    float cx = 0, cy = 0;
    path.GetCentre(&cx, &cy);
    // The bounds run from 1 to 7 and from 2 to 11, hence (4, 6.5). The mean of the points would be
    // about (3.33, 5.33), so the two ideas of a centre cannot be confused.
    EXPECT_EQ(cx, 4);
    EXPECT_EQ(cy, 6.5f);
    path.Mirror();
    // Mirrored about x = 4, the point at 7 lands at 1.
    EXPECT_EQ(path.GetPoint(1).x, 1);
    path.Mirror();
    path.Flip();
    path.Flip();
    EXPECT_EQ(path.GetPoint(1).x, 7);
    EXPECT_EQ(path.GetPoint(2).y, 11);
    CPath none;
    // The variables still hold 4 and 6.5, so the zeros below prove that an empty path writes its
    // result.
    none.GetCentre(&cx, &cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
}

} // namespace
