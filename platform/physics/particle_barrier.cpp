// Barriers: neighbouring barrier particles of one group fence off the line between them, so
// that particles fast enough to jump past a single particle in one step do not go through.
#include <algorithm>

#include "platform/physics/particle_internal.h"

namespace {

struct Fence {
    size_t a, b;
    b2AABB box; // where the fence went in the step
};

bool OnOneSide(const PhysParticleSystem& s, const Fence& f, size_t k) {
    if (k == f.a || k == f.b) return true;
    return s.group[k] && s.group[k] == s.group[f.a];
}

// Where the particle's move from `from` to `to` goes across the fence, which moves from
// (a0, b0) to (a1, b1): the place along the fence, and the side the particle came from (1 on
// the fence's left, -1 on its right).
bool Crossing(b2Vec2 a0, b2Vec2 b0, b2Vec2 a1, b2Vec2 b1, b2Vec2 from, b2Vec2 to, float* u,
              float* side) {
    const float side0 = b2Cross(b0 - a0, from - a0);
    const float side1 = b2Cross(b1 - a1, to - a1);
    if (side0 == 0.0f || (side1 != 0.0f && (side0 > 0.0f) == (side1 > 0.0f))) return false;
    const float t = side0 / (side0 - side1);
    const b2Vec2 a = a0 + t * (a1 - a0), b = b0 + t * (b1 - b0);
    const b2Vec2 along = b - a;
    const float length2 = b2Dot(along, along);
    if (length2 <= b2_epsilon) return false;
    *u = b2Dot(from + t * (to - from) - a, along) / length2;
    *side = side0 > 0.0f ? 1.0f : -1.0f;
    return *u >= 0.0f && *u <= 1.0f;
}

} // namespace

void PhysParticles_StopAtBarriers(PhysParticleSystem& s, const std::vector<b2Vec2>& start) {
    if (!s.AnyHas(PHYS_PARTICLE_BARRIER)) return;
    std::vector<Fence> fences;
    PhysParticles_ForEachNear(s, 1.5f * s.Stride(), [&s, &fences](size_t a, size_t b) {
        if (!(s.flags[a] & s.flags[b] & PHYS_PARTICLE_BARRIER) || s.group[a] != s.group[b]) return;
        const float reach = 1.5f * s.Stride();
        if (b2DistanceSquared(s.position[a], s.position[b]) >= reach * reach) return;
        fences.push_back({a, b, {}});
    });
    if (fences.empty()) return;
    for (Fence& f : fences) {
        f.box.lowerBound =
            b2Min(b2Min(start[f.a], start[f.b]), b2Min(s.position[f.a], s.position[f.b]));
        f.box.upperBound =
            b2Max(b2Max(start[f.a], start[f.b]), b2Max(s.position[f.a], s.position[f.b]));
    }
    for (int32_t i = 0; i < s.Count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (s.flags[k] & PHYS_PARTICLE_WALL) continue;
        if (s.group[k] && (s.group[k]->flags & PHYS_GROUP_RIGID)) continue;
        for (const Fence& f : fences) {
            b2AABB move;
            move.lowerBound = b2Min(start[k], s.position[k]);
            move.upperBound = b2Max(start[k], s.position[k]);
            if (!b2TestOverlap(move, f.box) || OnOneSide(s, f, k)) continue;
            const b2Vec2 a1 = s.position[f.a], b1 = s.position[f.b];
            float u = 0.0f, side = 0.0f;
            if (!Crossing(start[f.a], start[f.b], a1, b1, start[k], s.position[k], &u, &side))
                continue;
            // Back on the fence where it went across, a little to the side it came from, with
            // only the motion along the fence left of its motion against it.
            b2Vec2 normal = b2Cross(side, b1 - a1);
            normal.Normalize();
            s.position[k] = a1 + u * (b1 - a1) + b2_linearSlop * normal;
            const b2Vec2 fenceVelocity = (1.0f - u) * s.velocity[f.a] + u * s.velocity[f.b];
            const float vn = b2Dot(s.velocity[k] - fenceVelocity, normal);
            if (vn < 0.0f) s.velocity[k] -= vn * normal;
        }
    }
}
