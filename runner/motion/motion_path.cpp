// Path geometry along the straight polyline and the path table.
#include "runner/motion/motion_path.h"

#include <cmath>

namespace {

std::vector<CPath*>& PathTable() {
    static std::vector<CPath*> table;
    return table;
}

// Segment i runs from point i to point i + 1 (to point 0 after the last on a closed path).
const PathPoint& SegmentEnd(const std::vector<PathPoint>& p, size_t i) {
    return p[(i + 1) % p.size()];
}

// Three points give two segments on an open path and three on a closed one.
size_t SegmentCount(const CPath& path) {
    size_t n = path.points.size();
    if (n < 2) return 0;
    return path.closed ? n : n - 1;
}

float SegmentLength(const PathPoint& a, const PathPoint& b) {
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

float CPath::GetLength() const {
    float length = 0.0f;
    for (size_t i = 0; i < SegmentCount(*this); ++i)
        length += SegmentLength(points[i], SegmentEnd(points, i));
    return length;
}

// Takes t as a fraction of the whole length. For (0,0), (10,0), (10,10) on an open path and t
// 0.75, 15 of 20 units remain; the first segment takes 10, and half of the second gives (10,5).
PathPosition CPath::GetPosition(float t) const {
    if (points.empty()) return PathPosition{0.0f, 0.0f, 100.0f};
    const PathPoint& first = points.front();
    float length = GetLength();
    // A single point or coinciding points have no length to divide along, so the first point
    // answers.
    if (length <= 0.0f) return PathPosition{first.x, first.y, first.speed};
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float remaining = t * length;
    size_t segments = SegmentCount(*this);
    for (size_t i = 0; i < segments; ++i) {
        const PathPoint& a = points[i];
        const PathPoint& b = SegmentEnd(points, i);
        float l = SegmentLength(a, b);
        // The last segment is accepted even if rounding leaves slightly more than its length; fmin
        // then holds the result at its end.
        if (remaining <= l || i + 1 == segments) {
            float f = l > 0.0f ? std::fmin(remaining / l, 1.0f) : 0.0f;
            return PathPosition{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                                a.speed + (b.speed - a.speed) * f};
        }
        remaining -= l;
    }
    return PathPosition{first.x, first.y, first.speed};
}

CPath* Path_Get(int32_t index) {
    auto& table = PathTable();
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return table[static_cast<size_t>(index)];
}

// The table takes ownership: Path_Delete and Path_FreeAll delete what is stored here. Emptied
// slots are not reused.
int32_t Path_Add(CPath* path) {
    auto& table = PathTable();
    table.push_back(path);
    return static_cast<int32_t>(table.size() - 1);
}

void Path_Delete(int32_t index) {
    CPath* path = Path_Get(index);
    if (!path) return;
    // The slot is nulled, not erased, so the indices of later paths stay valid and deleting the
    // same index again does nothing.
    PathTable()[static_cast<size_t>(index)] = nullptr;
    delete path;
}

void Path_FreeAll() {
    auto& table = PathTable();
    for (CPath* path : table)
        delete path;
    // Clearing restarts numbering, so the next path added gets index 0.
    table.clear();
}

int32_t Path_CountLive() {
    int32_t live = 0;
    for (const CPath* path : PathTable())
        if (path) ++live;
    return live;
}
