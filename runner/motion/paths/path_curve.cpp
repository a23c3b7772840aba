// The polyline of a path: its control points as straight legs, or a curve through the
// midpoints of its legs subdivided to the path's precision; and positions along it.
#include <algorithm>
#include <cmath>

#include "runner/motion/paths/motion_path.h"

namespace {

// Extra room the polyline takes whenever it is full, at least; it doubles once it is longer, so
// that a curve cut only at the deepest piece (hundreds of thousands of points) is built in
// linear time.
constexpr size_t kPolylineSlack = 10;
// Pieces shorter than this (squared, in pixels) are not subdivided further.
constexpr float kFlatEnough = 16.0f;
// A data-file precision is kept as given; subdivision goes no deeper than this, so that points
// that never flatten (not finite) end.
constexpr int32_t kDeepestPiece = 16;

PathPoint Mid(const PathPoint& a, const PathPoint& b) {
    return PathPoint{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f};
}

float Distance2(const PathPoint& a, const PathPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return dx * dx + dy * dy;
}

} // namespace

void CPath::AddPolylinePoint(const PathPoint& p) {
    if (m_polyline.size() == m_polyline.capacity())
        m_polyline.reserve(std::max(2 * m_polyline.size(), m_polyline.size() + 1 + kPolylineSlack));
    m_polyline.push_back(PathPolylinePoint{p.x, p.y, p.speed, 0.0f});
}

// Points of the quadratic curve from a to c with control point b, the ends left out.
void CPath::HandlePiece(int32_t depth, PathPoint a, PathPoint b, PathPoint c) {
    while (depth > 0) {
        const PathPoint m{(a.x + 2.0f * b.x + c.x) / 4.0f, (a.y + 2.0f * b.y + c.y) / 4.0f,
                          (a.speed + 2.0f * b.speed + c.speed) / 4.0f};
        if (Distance2(a, b) > kFlatEnough) HandlePiece(depth - 1, a, Mid(a, b), m);
        AddPolylinePoint(m);
        if (Distance2(b, c) <= kFlatEnough) return;
        a = m;
        b = Mid(b, c);
        --depth;
    }
}

void CPath::ComputeCurve() {
    const size_t n = m_points.size();
    if (n == 0) return;
    if (!m_closed) AddPolylinePoint(m_points[0]);
    const size_t pieces = m_closed ? n : (n >= 3 ? n - 2 : 0);
    for (size_t i = 0; i < pieces; ++i) {
        const PathPoint& p0 = m_points[i % n];
        const PathPoint& p1 = m_points[(i + 1) % n];
        const PathPoint& p2 = m_points[(i + 2) % n];
        HandlePiece(std::min(m_precision, kDeepestPiece), Mid(p0, p1), p1, Mid(p1, p2));
    }
    if (!m_closed) {
        AddPolylinePoint(m_points[n - 1]);
    } else if (!m_polyline.empty()) {
        const PathPolylinePoint first = m_polyline.front();
        AddPolylinePoint(PathPoint{first.x, first.y, first.speed});
    }
}

void CPath::ComputeInternal() {
    m_polyline.clear();
    if (m_kind == PATH_KIND_SMOOTH) {
        ComputeCurve();
    } else {
        for (const PathPoint& p : m_points)
            AddPolylinePoint(p);
        if (m_closed && !m_points.empty()) AddPolylinePoint(m_points[0]);
    }
    for (size_t i = 1; i < m_polyline.size(); ++i) {
        const PathPolylinePoint& a = m_polyline[i - 1];
        PathPolylinePoint& b = m_polyline[i];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        b.length = a.length + std::sqrt(dx * dx + dy * dy);
    }
    m_length = m_polyline.empty() ? 0.0f : m_polyline.back().length;
}

PathPosition CPath::GetPosition(float t) const {
    const size_t m = m_polyline.size();
    if (m == 0) return PathPosition{0.0f, 0.0f, 100.0f};
    const PathPolylinePoint& first = m_polyline[0];
    if (m == 1 || m_length == 0.0f) return PathPosition{first.x, first.y, first.speed};
    if (t <= 0.0f) return PathPosition{first.x, first.y, first.speed};
    if (t >= 1.0f) {
        const PathPolylinePoint& last = m_polyline[m - 1];
        return PathPosition{last.x, last.y, last.speed};
    }
    const float d = m_length * t;
    size_t j = 0;
    while (j < m - 2 && d >= m_polyline[j + 1].length)
        ++j;
    const PathPolylinePoint& a = m_polyline[j];
    const PathPolylinePoint& b = m_polyline[j + 1];
    const float s = b.length - a.length;
    if (s == 0.0f) return PathPosition{a.x, a.y, a.speed};
    const float f = (d - a.length) / s;
    return PathPosition{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                        a.speed + (b.speed - a.speed) * f};
}
