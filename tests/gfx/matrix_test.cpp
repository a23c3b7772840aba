// The matrix library against numpy: view and projections solved from the points they must map,
// inverses and products; singular matrices and degenerate projections.
#include "runner/gfx/state/matrix.h"
#include "tests/support/python_run.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string Text(float value) {
    std::ostringstream out;
    out.precision(9);
    out << value;
    return out.str();
}

// Passes the kind and the numbers as arguments to the script and reads sixteen numbers back in
// memory order, so the fifth lands in m[1][0]. A failed run is recorded with EXPECT, since ASSERT
// cannot be used in a function that returns a value.
Matrix Reference(const std::string& kind, const std::vector<float>& values) {
    std::vector<std::string> args = {kind};
    for (float v : values)
        args.push_back(Text(v));
    std::string output, error;
    Matrix m{};
    EXPECT_TRUE(Python_Run(TEST_SOURCE_DIR "/matrix_reference.py", args, &output, &error)) << error;
    std::istringstream in(output);
    for (int i = 0; i < 16; ++i)
        in >> (&m.m[0][0])[i];
    return m;
}

std::vector<float> Values(const Matrix& m) {
    return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16);
}

// Element i is m[i / 4][i % 4], so a report of element 6 means m[1][2]. A tolerance of 0 asks for
// equal values.
void ExpectNear(const Matrix& actual, const Matrix& expected, float tolerance,
                const std::string& what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&actual.m[0][0])[i], (&expected.m[0][0])[i], tolerance)
            << what << " element " << i;
}

TEST(MatrixLibrary, ViewsAndProjectionsMatchNumpy) {
    struct LookAt {
        Vector3 eye, target, up;
    };
    // The eye at -16000 sets the tolerance of 2e-3: floats of that size lie about 0.001 apart. The
    // other views look off the axes or have a tilted up vector that is not of unit length.
    for (const LookAt& c : {LookAt{{320, 240, -16000}, {320, 240, 0}, {0, 1, 0}},
                            LookAt{{1, 2, 3}, {-4, 5, 9}, {0.3f, 1, 0.2f}},
                            LookAt{{0, 0, 0}, {0, 0, 1}, {-1, 0.5f, 0}}}) {
        Matrix m;
        Matrix_BuildLookAt(m, c.eye, c.target, c.up);
        ExpectNear(m,
                   Reference("lookat", {c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y,
                                        c.target.z, c.up.x, c.up.y, c.up.z}),
                   2e-3f, "look-at");
    }
    struct Projection {
        float a, b, n, f;
    };
    // The negative height covers a projection with y flipped.
    for (const Projection& c : {Projection{640, -480, 1, 32000}, Projection{2, 3, 0.5f, 100}}) {
        Matrix m;
        Matrix_BuildOrtho(m, c.a, c.b, c.n, c.f);
        ExpectNear(m, Reference("ortho", {c.a, c.b, c.n, c.f}), 1e-5f, "ortho");
        Matrix_BuildPerspective(m, c.a, c.b, c.n, c.f);
        ExpectNear(m, Reference("perspective", {c.a, c.b, c.n, c.f}), 1e-3f, "perspective");
    }
    Matrix m;
    // 1.0471976 radians is 60 degrees.
    Matrix_BuildPerspectiveFOV(m, 1.0471976f, 16.0f / 9.0f, 0.1f, 1000);
    ExpectNear(m, Reference("fov", {1.0471976f, 16.0f / 9.0f, 0.1f, 1000}), 1e-3f, "fov");
}

TEST(MatrixLibrary, InverseAndProductMatchNumpy) {
    Matrix a;
    Matrix_BuildLookAt(a, {3, -2, 7}, {0, 1, 0}, {0, 1, 0});
    Matrix b;
    Matrix_BuildPerspective(b, 4, 3, 1, 50);
    Matrix product;
    Matrix_Multiply(product, a, b);
    std::vector<float> both = Values(a);
    const std::vector<float> second = Values(b);
    // The script gets 32 numbers, a first and then b; the order matters because a matrix product
    // does not commute.
    both.insert(both.end(), second.begin(), second.end());
    ExpectNear(product, Reference("product", both), 1e-4f, "product");

    // Matrix_Inverse works in place, so it gets a copy and product stays available for the
    // reference and for the in-place check.
    Matrix inverse = product;
    ASSERT_TRUE(Matrix_Inverse(inverse));
    ExpectNear(inverse, Reference("inverse", Values(product)), 1e-3f, "inverse");

    // Copying into the first operand is allowed.
    Matrix inPlace = a;
    Matrix_MultiplyCopy(inPlace, inPlace, b);
    ExpectNear(inPlace, product, 0, "in place");
}

TEST(MatrixLibrary, SingularAndDegenerateCases) {
    Matrix singular = Matrix_Identity();
    // Clearing this element leaves row 2 all zeros, so the determinant is 0 and no inverse exists.
    singular.m[2][2] = 0;
    // An entry off the diagonal makes a changed or half-reduced matrix easier to tell from the
    // original when the refused inverse is compared with before.
    singular.m[1][3] = 5;
    const Matrix before = singular;
    EXPECT_FALSE(Matrix_Inverse(singular));
    ExpectNear(singular, before, 0, "unchanged");

    const Matrix identity = Matrix_Identity();
    Matrix m;
    // A width of 0, near equal to far and an angle of 0 would each put a zero in a divisor; the
    // builders are expected to give the identity instead.
    Matrix_BuildOrtho(m, 0, 480, 1, 100);
    ExpectNear(m, identity, 0, "ortho of zero width");
    Matrix_BuildPerspective(m, 640, 480, 5, 5);
    ExpectNear(m, identity, 0, "perspective with near equal to far");
    Matrix_BuildPerspectiveFOV(m, 0, 1, 1, 10);
    ExpectNear(m, identity, 0, "no field of view");

    // The angle is in degrees, and a positive quarter turn takes (1, 0, 0) to (0, -1, 0). The
    // tolerance allows for the cosine of 90 degrees not being exactly 0 in floats.
    Matrix_BuildRotationZ(m, 90);
    const Vector3 turned = Matrix_TransformPoint(m, {1, 0, 0});
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.y, -1, 1e-6f);
    EXPECT_NEAR(turned.z, 0, 1e-6f);
}

} // namespace
