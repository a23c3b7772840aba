// What neighbouring particles do to each other: pressure and damping, the flag behaviours between
// pairs, repulsion between groups, solid groups, static pressure and reactive bonds.
#include <algorithm>
#include <unordered_set>

#include "platform/physics/particle_internal.h"

namespace {

constexpr float kViscousStrength = 0.25f;
constexpr float kPowderFriction = 1.0f;
constexpr float kTensileStrength = 1.0f;
constexpr float kRepulsiveStrength = 0.5f;
constexpr int32_t kColourMixing = 4; // a quarter of the difference moves each step
constexpr int32_t kStaticPressurePasses = 8;

bool SameGroup(const PhysParticleSystem& s, size_t a, size_t b) {
    return s.group[a] && s.group[a] == s.group[b];
}

// Whether the pair lies in one rigid group, whose shape keeps their distance without pressure.
bool HeldTogether(const PhysParticleSystem& s, size_t a, size_t b) {
    return SameGroup(s, a, b) && (s.group[a]->flags & PHYS_GROUP_RIGID);
}

bool InSolidGroup(const PhysParticleSystem& s, size_t k) {
    return s.group[k] && (s.group[k]->flags & PHYS_GROUP_SOLID);
}

void Mix(uint8_t& a, uint8_t& b) {
    const int32_t shift = (static_cast<int32_t>(b) - static_cast<int32_t>(a)) / kColourMixing;
    a = static_cast<uint8_t>(a + shift);
    b = static_cast<uint8_t>(b - shift);
}

// The shares of a correction each side of a pair takes: a wall takes none.
struct Shares {
    float a, b;
};
Shares SharesOf(const PhysParticleSystem& s, size_t a, size_t b) {
    const bool wallA = s.flags[a] & PHYS_PARTICLE_WALL;
    const bool wallB = s.flags[b] & PHYS_PARTICLE_WALL;
    if (wallA && wallB) return {0.0f, 0.0f};
    return {wallA ? 0.0f : (wallB ? 1.0f : 0.5f), wallB ? 0.0f : (wallA ? 1.0f : 0.5f)};
}

void SolvePair(PhysParticleSystem& s, float dt, size_t a, size_t b) {
    const float d = 2.0f * s.radius;
    b2Vec2 n = s.position[b] - s.position[a];
    const float dist = n.Length();
    if (dist >= d || dist <= b2_epsilon) return;
    n *= 1.0f / dist;
    const Shares share = SharesOf(s, a, b);
    if (share.a == 0.0f && share.b == 0.0f) return;
    const uint32_t fa = s.flags[a], fb = s.flags[b];
    const b2Vec2 dv = s.velocity[b] - s.velocity[a];
    const float vn = b2Dot(dv, n);
    const bool sameGroup = SameGroup(s, a, b);
    // A particle meeting a solid group other than its own is kept out of it altogether.
    const bool keptOut = !sameGroup && (InSolidGroup(s, a) || InSolidGroup(s, b));
    b2Vec2 change(0.0f, 0.0f); // added to a's velocity, taken from b's, by shares
    if (keptOut) {
        s.position[a] -= (d - dist) * share.a * n;
        s.position[b] += (d - dist) * share.b * n;
        if (vn < 0.0f) change += vn * n;
    } else if (!HeldTogether(s, a, b)) {
        const float push = 0.25f * (d - dist);
        s.position[a] -= push * share.a * n;
        s.position[b] += push * share.b * n;
        if (vn < 0.0f) change += std::min(s.damping * dt, 1.0f) * vn * n;
    }
    const float w = 1.0f - dist / d;
    if ((fa | fb) & PHYS_PARTICLE_VISCOUS) change += kViscousStrength * w * dv;
    if ((fa | fb) & PHYS_PARTICLE_POWDER) change += kPowderFriction * (dv - vn * n);
    if ((fa & fb & PHYS_PARTICLE_TENSILE) && vn > 0.0f) change += kTensileStrength * vn * n;
    if (((fa | fb) & PHYS_PARTICLE_REPULSIVE) && !sameGroup)
        change -= (kRepulsiveStrength * w * d / dt) * n;
    s.velocity[a] += share.a * change;
    s.velocity[b] -= share.b * change;
    if (fa & fb & PHYS_PARTICLE_COLOUR_MIXING) {
        PhysParticleColour& ca = s.colour[a];
        PhysParticleColour& cb = s.colour[b];
        Mix(ca.r, cb.r);
        Mix(ca.g, cb.g);
        Mix(ca.b, cb.b);
        Mix(ca.a, cb.a);
    }
}

uint64_t BondKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
}

} // namespace

void PhysParticles_SolvePairs(PhysParticleSystem& s, float dt) {
    PhysParticles_ForEachNear(s, 2.0f * s.radius,
                              [&s, dt](size_t a, size_t b) { SolvePair(s, dt, a, b); });
}

void PhysParticles_SolveStaticPressure(PhysParticleSystem& s, float dt) {
    if (!s.AnyHas(PHYS_PARTICLE_STATIC_PRESSURE)) return;
    const float spacing = s.Stride();
    std::vector<std::pair<size_t, size_t>> pairs;
    PhysParticles_ForEachNear(s, 2.0f * s.radius, [&s, &pairs](size_t a, size_t b) {
        if (s.flags[a] & s.flags[b] & PHYS_PARTICLE_STATIC_PRESSURE) pairs.emplace_back(a, b);
    });
    // Each pass sets the pairs' velocities so that their moves in this step end no closer than
    // the spacing.
    for (int32_t pass = 0; pass < kStaticPressurePasses; ++pass)
        for (const auto& [a, b] : pairs) {
            b2Vec2 n = (s.position[b] + dt * s.velocity[b]) - (s.position[a] + dt * s.velocity[a]);
            const float dist = n.Length();
            if (dist >= spacing || dist <= b2_epsilon) continue;
            n *= 1.0f / dist;
            const Shares share = SharesOf(s, a, b);
            const float apart = (spacing - dist) / dt;
            s.velocity[a] -= share.a * apart * n;
            s.velocity[b] += share.b * apart * n;
        }
}

void PhysParticles_BondReactive(PhysParticleSystem& s) {
    if (!s.AnyHas(PHYS_PARTICLE_REACTIVE)) return;
    const float d = 2.0f * s.radius;
    std::vector<std::pair<size_t, size_t>> touching;
    PhysParticles_ForEachNear(s, d, [&s, d, &touching](size_t a, size_t b) {
        if (!((s.flags[a] | s.flags[b]) & PHYS_PARTICLE_REACTIVE)) return;
        if (b2DistanceSquared(s.position[a], s.position[b]) < d * d) touching.emplace_back(a, b);
    });
    if (touching.empty()) return;
    std::unordered_set<uint64_t> bonded;
    for (const PhysParticleSpring& sp : s.springs)
        bonded.insert(BondKey(sp.a, sp.b));
    for (const auto& [a, b] : touching)
        if (bonded.insert(BondKey(s.id[a], s.id[b])).second)
            s.springs.push_back({s.id[a], s.id[b], b2Distance(s.position[a], s.position[b]), 1.0f});
}
