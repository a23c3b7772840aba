// Clipping: the polygon triangulated by ear clipping, each triangle a convex piece; every drawn
// triangle is clipped against every piece (Sutherland-Hodgman) and the pieces' parts fanned into
// triangles whose texture coordinates come from the source triangle's barycentric weights.
#include "platform/skeleton/skeleton_clipper.h"

#include "platform/skeleton/skeleton_attachment.h"

namespace {

// Cuts drawn triangles down to the part that lies inside a clipping polygon. ClipStart turns the
// polygon into world-space triangles held in m_pieces until a ClipEnd clears them; between the
// two, ClipTriangles can run repeatedly, replacing the public output arrays on each call. The
// geometry rests on the sign of Cross: zero or more puts a point on or to the left of the directed
// edge in a y-up frame, so winding is made counter-clockwise before any inside test.
float Cross(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Twice the signed area: positive for counter-clockwise in a y-up frame.
float Area(const std::vector<float>& p) {
    float a = 0.0f;
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        a += p[2 * i] * p[2 * j + 1] - p[2 * j] * p[2 * i + 1];
    }
    return a;
}

// Expects t counter-clockwise. A point on an edge counts as inside, so a vertex merely touching a
// candidate ear blocks it.
bool Inside(float px, float py, const float* t) {
    return Cross(t[0], t[1], t[2], t[3], px, py) >= 0.0f &&
           Cross(t[2], t[3], t[4], t[5], px, py) >= 0.0f &&
           Cross(t[4], t[5], t[0], t[1], px, py) >= 0.0f;
}

// Ear clipping of a simple polygon (made counter-clockwise first) into triangles.
std::vector<std::vector<float>> Triangulate(std::vector<float> p) {
    std::vector<std::vector<float>> out;
    // The ear test below takes a positive Cross as convex, so a clockwise polygon is reversed pair
    // by pair first.
    if (Area(p) < 0.0f) {
        std::vector<float> r;
        for (size_t i = p.size() / 2; i-- > 0;)
            r.insert(r.end(), {p[2 * i], p[2 * i + 1]});
        p = r;
    }
    std::vector<size_t> idx;
    for (size_t i = 0; i < p.size() / 2; ++i)
        idx.push_back(i);
    size_t guard = 0;
    // Each pass cuts one vertex or leaves the loop, so n vertices need at most n - 3 passes: 6
    // vertices give 3 ears plus the last triangle added below.
    while (idx.size() > 3 && guard++ < 4 * p.size()) {
        bool cut = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const size_t a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i],
                         c = idx[(i + 1) % idx.size()];
            const float t[6] = {p[2 * a],     p[2 * a + 1], p[2 * b],
                                p[2 * b + 1], p[2 * c],     p[2 * c + 1]};
            if (Cross(t[0], t[1], t[2], t[3], t[4], t[5]) <= 0.0f) continue; // reflex
            bool ear = true;
            for (size_t k : idx)
                if (k != a && k != b && k != c && Inside(p[2 * k], p[2 * k + 1], t)) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            out.push_back({t, t + 6});
            idx.erase(idx.begin() + std::ptrdiff_t(i));
            cut = true;
            break;
        }
        if (!cut) break; // not a simple polygon: what is left is dropped
    }
    if (idx.size() == 3) {
        std::vector<float> t;
        for (size_t k : idx)
            t.insert(t.end(), {p[2 * k], p[2 * k + 1]});
        if (Area(t) > 0.0f) out.push_back(t);
    }
    return out;
}

// The polygon clipped to the inner side of each edge of a counter-clockwise convex piece.
std::vector<float> ClipConvex(std::vector<float> poly, const std::vector<float>& piece) {
    const size_t n = piece.size() / 2;
    for (size_t e = 0; e < n && !poly.empty(); ++e) {
        const float ax = piece[2 * e], ay = piece[2 * e + 1];
        const float bx = piece[2 * ((e + 1) % n)], by = piece[2 * ((e + 1) % n) + 1];
        std::vector<float> out;
        const size_t m = poly.size() / 2;
        for (size_t i = 0; i < m; ++i) {
            const float px = poly[2 * i], py = poly[2 * i + 1];
            const float qx = poly[2 * ((i + 1) % m)], qy = poly[2 * ((i + 1) % m) + 1];
            const float sp = Cross(ax, ay, bx, by, px, py), sq = Cross(ax, ay, bx, by, qx, qy);
            if (sp >= 0.0f) out.insert(out.end(), {px, py});
            if ((sp >= 0.0f) != (sq >= 0.0f)) {
                // The two ends lie on opposite sides here, so the divisor is not zero. With sp = 2
                // and sq = -6, t is 0.25, a quarter of the way from p to q.
                const float t = sp / (sp - sq);
                out.insert(out.end(), {px + (qx - px) * t, py + (qy - py) * t});
            }
        }
        // Fewer than three points enclose nothing; the empty result also stops the edge loop.
        poly = out.size() >= 6 ? out : std::vector<float>{};
    }
    return poly;
}

} // namespace

void CSkelClipper::ClipStart(const CSkelSkeleton& skeleton, const CSkelSlot& slot,
                             const CSkelAttachment& clip) {
    // A clip already running stays in force. Only the attachment's address is kept, so it must
    // outlive the clipping. If triangulation yields no pieces, m_clip is still set and
    // ClipTriangles outputs nothing.
    if (m_clip || clip.vertexCount < 3) return;
    std::vector<float> world(2 * size_t(clip.vertexCount));
    SkelVertices_World(clip, skeleton, slot, world.data());
    m_pieces = Triangulate(world);
    m_clip = &clip;
}

void CSkelClipper::ClipEnd(int32_t slot) {
    // An endSlot of -1 matches no valid slot index, so such a clip lasts until the overload
    // without a slot is called.
    if (m_clip && m_clip->endSlot == slot) ClipEnd();
}

void CSkelClipper::ClipEnd() {
    m_clip = nullptr;
    m_pieces.clear();
}

void CSkelClipper::ClipTriangles(const float* world, const float* uv, const uint16_t* indices,
                                 size_t count) {
    vertices.clear();
    uvs.clear();
    triangles.clear();
    for (size_t t = 0; t + 2 < count; t += 3) {
        const size_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        const float x0 = world[2 * i0], y0 = world[2 * i0 + 1];
        const float x1 = world[2 * i1], y1 = world[2 * i1 + 1];
        const float x2 = world[2 * i2], y2 = world[2 * i2 + 1];
        // Twice the signed area of the source triangle, the divisor of the weights below. Its sign
        // cancels there, so the weights keep the source corner order even when poly is rewound.
        const float d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        if (d == 0.0f) continue;
        for (const std::vector<float>& piece : m_pieces) {
            std::vector<float> poly = {x0, y0, x1, y1, x2, y2};
            if (Area(poly) < 0.0f) poly = {x0, y0, x2, y2, x1, y1};
            poly = ClipConvex(std::move(poly), piece);
            const size_t n = poly.size() / 2;
            // Indices are 16-bit, so a part that would take the vertex total past 65535 is left
            // out whole.
            if (n < 3 || vertices.size() / 2 + n > 65535) continue;
            const auto first = uint16_t(vertices.size() / 2);
            for (size_t k = 0; k < n; ++k) {
                const float px = poly[2 * k], py = poly[2 * k + 1];
                const float a = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / d;
                const float b = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / d;
                const float c = 1.0f - a - b;
                vertices.insert(vertices.end(), {px, py});
                uvs.push_back(uv[2 * i0] * a + uv[2 * i1] * b + uv[2 * i2] * c);
                uvs.push_back(uv[2 * i0 + 1] * a + uv[2 * i1 + 1] * b + uv[2 * i2 + 1] * c);
            }
            // A fan works because the part is convex; n = 5 gives (0,1,2), (0,2,3) and (0,3,4),
            // each shifted by first.
            for (size_t k = 1; k + 1 < n; ++k)
                triangles.insert(triangles.end(),
                                 {first, uint16_t(first + k), uint16_t(first + k + 1)});
        }
    }
}
