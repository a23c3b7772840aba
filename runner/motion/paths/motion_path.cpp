// CPath edits and queries of the control points; each edit rebuilds the polyline.
#include "runner/motion/paths/motion_path.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kMaxPrecision = 8;

} // namespace

void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
    // An index equal to the count is allowed and appends, which AddPoint relies on. ChangePoint
    // and DeletePoint need an existing point and stop one lower.
    if (index < 0 || index > GetPointCount()) return;
    m_points.insert(m_points.begin() + index, PathPoint{x, y, speed});
    ComputeInternal();
}

int32_t CPath::AddPoint(float x, float y, float speed) {
    const int32_t index = GetPointCount();
    InsertPoint(index, x, y, speed);
    return index;
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= GetPointCount()) return;
    m_points[size_t(index)] = PathPoint{x, y, speed};
    ComputeInternal();
}

void CPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= GetPointCount()) return;
    m_points.erase(m_points.begin() + index);
    ComputeInternal();
}

// Resets the polyline and length directly instead of calling ComputeInternal. Kind, closed flag
// and precision stay as they were.
void CPath::Clear() {
    m_points.clear();
    m_points.shrink_to_fit();
    m_polyline.clear();
    m_polyline.shrink_to_fit();
    m_length = 0.0f;
}

void CPath::Append(const CPath* other) {
    if (!other || other->m_points.empty()) return;
    // Copied first: the other path may be this one.
    const std::vector<PathPoint> added = other->m_points;
    m_points.insert(m_points.end(), added.begin(), added.end());
    ComputeInternal();
}

void CPath::Assign(const CPath& other) {
    if (&other == this) return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    m_points = other.m_points;
    // The derived data is rebuilt from the copied settings and points, not copied, so the settings
    // have to be in place first.
    ComputeInternal();
}

void CPath::SetKind(int32_t kind) {
    // Any kind other than smooth is stored as straight.
    m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    ComputeInternal();
}

void CPath::SetClosed(bool closed) {
    m_closed = closed;
    ComputeInternal();
}

void CPath::SetPrecision(int32_t precision) {
    m_precision = std::clamp(precision, 0, kMaxPrecision);
    ComputeInternal();
}

// Sets everything first and rebuilds once. Kind and precision are stored as given, without the
// limits that SetKind and SetPrecision apply, so callers pass values already in range.
void CPath::Load(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points) {
    m_kind = kind;
    m_closed = closed;
    m_precision = precision;
    m_points = std::move(points);
    ComputeInternal();
}

void CPath::Shift(float dx, float dy) {
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    ComputeInternal();
}

// Hands each point's offset from the centre to the change, then adds the centre back. The centre
// is taken once, before any point moves, and the polyline is rebuilt once at the end.
template <class F> void CPath::TransformAboutCentre(F change) {
    float cx = 0.0f;
    float cy = 0.0f;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_points) {
        float x = p.x - cx;
        float y = p.y - cy;
        change(&x, &y);
        p.x = x + cx;
        p.y = y + cy;
    }
    ComputeInternal();
}

// Points at x 10 and 30 have their centre at 20, so a factor of 2 moves them to 0 and 40.
void CPath::Rescale(float sx, float sy) {
    TransformAboutCentre([sx, sy](float* x, float* y) {
        *x *= sx;
        *y *= sy;
    });
}

void CPath::Rotate(float degrees) {
    const float r = degrees * kPi / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    TransformAboutCentre([c, s](float* x, float* y) {
        // Both old values are needed for both results, and writing *x first would spoil the
        // second. At 90 degrees (10, 0) becomes (0, -10), the same turn as an instance's path
        // orientation.
        const float x0 = *x;
        const float y0 = *y;
        *x = c * x0 + s * y0;
        *y = c * y0 - s * x0;
    });
}

void CPath::Flip() {
    TransformAboutCentre([](float*, float* y) { *y = -*y; });
}

void CPath::Mirror() {
    TransformAboutCentre([](float* x, float*) { *x = -*x; });
}

void CPath::Reverse() {
    if (m_points.size() < 2) return;
    // Each speed factor moves along with its point.
    std::reverse(m_points.begin(), m_points.end());
    ComputeInternal();
}

PathPoint CPath::GetPoint(int32_t index) const {
    if (index < 0 || index >= GetPointCount()) return PathPoint{0.0f, 0.0f, 0.0f};
    return m_points[size_t(index)];
}

void CPath::GetCentre(float* cx, float* cy) const {
    // The seeds cancel out when there are no points, giving (0, 0). The centre is the middle of
    // the bounding box, not the mean: x values 0, 0 and 10 give 5.
    float left = 1e8f;
    float right = -1e8f;
    float top = 1e8f;
    float bottom = -1e8f;
    for (const PathPoint& p : m_points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    *cx = (left + right) / 2.0f;
    *cy = (top + bottom) / 2.0f;
}
