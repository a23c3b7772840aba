// Bounding polygons in world space and their even-odd point test and segment test.
#include "platform/skeleton/skeleton_bounds.h"

#include <algorithm>
#include <cfloat>

#include "platform/skeleton/skeleton_attachment.h"

// Pass `aabb` as true before using ContainsPoint, which rejects by the box; with false the box
// keeps its earlier values. `boxes` and `polygons` share indices, in draw order.
void CSkelBounds::Update(const CSkelSkeleton& skeleton, bool aabb) {
    boxes.clear();
    polygons.clear();
    for (const int32_t index : skeleton.drawOrder) {
        const CSkelSlot& slot = skeleton.slots[size_t(index)];
        const CSkelAttachment* a = slot.attachment;
        if (!a || a->kind != SKEL_ATTACHMENT_BOUNDING_BOX) continue;
        std::vector<float> polygon(size_t(2 * a->vertexCount));
        SkelVertices_World(*a, skeleton, slot, polygon.data());
        boxes.push_back(a);
        polygons.push_back(std::move(polygon));
    }
    if (aabb) UpdateBox();
}

void CSkelBounds::UpdateBox() {
    // Starts inverted so that the first vertex sets all four sides.
    minX = minY = FLT_MAX;
    maxX = maxY = -FLT_MAX;
    for (const auto& p : polygons)
        for (size_t i = 0; i + 1 < p.size(); i += 2) {
            minX = std::min(minX, p[i]);
            maxX = std::max(maxX, p[i]);
            minY = std::min(minY, p[i + 1]);
            maxY = std::max(maxY, p[i + 1]);
        }
    // Still inverted means there were no vertices; the box then collapses to zero.
    if (minX > maxX) minX = minY = maxX = maxY = 0;
}

bool CSkelBounds::ContainsPoint(float x, float y) const {
    if (x < minX || x > maxX || y < minY || y > maxY) return false;
    for (const auto& p : polygons)
        if (SkelPolygon_ContainsPoint(p, x, y)) return true;
    return false;
}

// Does not consult the box, so it also works after an Update without `aabb`.
bool CSkelBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
    for (const auto& p : polygons)
        if (SkelPolygon_IntersectsSegment(p, x1, y1, x2, y2)) return true;
    return false;
}

bool SkelPolygon_ContainsPoint(const std::vector<float>& p, float x, float y) {
    const size_t n = p.size() / 2;
    bool inside = false;
    // `j` trails `i` and starts at the last vertex, which closes the polygon. With no vertices n -
    // 1 wraps, but the loop does not run.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        // Counts the edges crossed to the right of the point; an odd number means inside. Treating
        // a vertex level with y as below it avoids counting it twice, and the first test also
        // ensures yi and yj differ before the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

bool SkelPolygon_IntersectsSegment(const std::vector<float>& p, float x1, float y1, float x2,
                                   float y2) {
    const size_t n = p.size() / 2;
    const float dx = x2 - x1, dy = y2 - y1;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float ax = p[2 * j], ay = p[2 * j + 1], bx = p[2 * i], by = p[2 * i + 1];
        const float ex = bx - ax, ey = by - ay;
        const float denom = dx * ey - dy * ex;
        // A parallel edge has no single crossing point; a segment lying along it can still be
        // found through the neighbouring edges.
        if (denom == 0) continue;
        const float s = ((ax - x1) * ey - (ay - y1) * ex) / denom; // along the segment
        const float t = ((ax - x1) * dy - (ay - y1) * dx) / denom; // along the edge
        // Touching an end counts. For the segment (0, 0) to (4, 0) and the edge (2, -1) to (2, 1),
        // denom is 8 and s and t are both 0.5. A segment wholly inside the polygon meets no edge
        // and gives false.
        if (s >= 0 && s <= 1 && t >= 0 && t <= 1) return true;
    }
    return false;
}
