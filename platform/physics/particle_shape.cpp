// What holds a group's particles together: springs between neighbours, the elastic pull back
// into the group's shape, and rigid groups, which move as one body.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/physics/particle_internal.h"

namespace {

constexpr float kSpringStrength = 0.25f;
constexpr float kElasticStrength = 0.25f;

// Where the group's shape lies best over the given positions: the centre of the positions, the
// angle of the shape's frame, and the centre of the shape in that frame.
struct Pose {
    b2Vec2 centre{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 restCentre{0.0f, 0.0f};
};

template <typename At> Pose Match(const PhysParticleSystem& s, const PhysParticleGroup& g, At at) {
    Pose pose;
    const float n = static_cast<float>(g.count);
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        pose.centre += at(k);
        pose.restCentre += s.rest[k];
    }
    pose.centre *= 1.0f / n;
    pose.restCentre *= 1.0f / n;
    // The turn from the group's last angle, so that the angle runs on through full turns.
    const b2Rot last(g.angle);
    float sinSum = 0.0f, cosSum = 0.0f;
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const b2Vec2 q = b2Mul(last, s.rest[k] - pose.restCentre);
        const b2Vec2 p = at(k) - pose.centre;
        sinSum += b2Cross(q, p);
        cosSum += b2Dot(q, p);
    }
    pose.angle = g.angle + (sinSum != 0.0f || cosSum != 0.0f ? std::atan2(sinSum, cosSum) : 0.0f);
    return pose;
}

b2Vec2 Place(const Pose& pose, b2Vec2 rest) {
    return pose.centre + b2Mul(b2Rot(pose.angle), rest - pose.restCentre);
}

bool HasElastic(const PhysParticleSystem& s, const PhysParticleGroup& g) {
    for (int32_t i = g.first; i < g.first + g.count; ++i)
        if (s.flags[static_cast<size_t>(i)] & PHYS_PARTICLE_ELASTIC) return true;
    return false;
}

void MoveRigidGroup(PhysParticleSystem& s, PhysParticleGroup& g, const std::vector<b2Vec2>& start,
                    b2World& world, float dt) {
    const float m = s.Mass();
    const float mass = m * static_cast<float>(g.count);
    const Pose now = Match(s, g, [&s](size_t k) { return s.position[k]; });
    const Pose was = Match(s, g, [&start](size_t k) { return start[k]; });
    // The group's motion from its particles' momentum.
    b2Vec2 v(0.0f, 0.0f);
    for (int32_t i = g.first; i < g.first + g.count; ++i)
        v += s.velocity[static_cast<size_t>(i)];
    v *= 1.0f / static_cast<float>(g.count);
    float inertia = 0.0f, momentum = 0.0f;
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const b2Vec2 r = s.position[k] - now.centre;
        inertia += m * b2Dot(r, r);
        momentum += m * b2Cross(r, s.velocity[k] - v);
    }
    float w = inertia > b2_epsilon ? momentum / inertia : 0.0f;
    Pose target = now;
    target.centre += dt * v;
    target.angle += dt * w;
    // The whole group stops where its first particle meets a fixture.
    CParticleCast first;
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        CParticleCast cast;
        cast.fraction = first.fraction;
        if (cast.Run(world, start[k], Place(target, s.rest[k]))) first = cast;
    }
    Pose pose = was;
    pose.centre += first.fraction * (target.centre - was.centre);
    pose.angle += first.fraction * (target.angle - was.angle);
    if (first.fixture) {
        const b2Vec2 hit = first.in.p1 + first.fraction * (first.in.p2 - first.in.p1);
        pose.centre += b2_linearSlop * first.normal;
        // The exchange at the hit, with the group's turn and the body's.
        const b2Vec2 r = hit - pose.centre;
        const float rn = b2Cross(r, first.normal);
        const PhysHitBody other = PhysParticles_HitBody(first.fixture, hit, first.normal);
        const float vn = b2Dot(v + b2Cross(w, r) - other.velocity, first.normal);
        if (vn < 0.0f) {
            const float inverse =
                1.0f / mass + (inertia > b2_epsilon ? rn * rn / inertia : 0.0f) + other.inverseMass;
            const float j = -vn / inverse;
            v += (j / mass) * first.normal;
            if (inertia > b2_epsilon) w += rn * j / inertia;
            if (other.inverseMass > 0.0f)
                other.body->ApplyLinearImpulse(-j * first.normal, hit, true);
        }
    }
    const b2Rot q(pose.angle);
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        s.position[k] = Place(pose, s.rest[k]);
        s.velocity[k] = v + b2Cross(w, s.position[k] - pose.centre);
    }
    g.angle = pose.angle;
    g.position = pose.centre - b2Mul(q, pose.restCentre);
}

} // namespace

void PhysParticles_MakeSprings(PhysParticleSystem& s, const PhysParticleGroup& g) {
    const float reach = 2.0f * s.Stride();
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t a = static_cast<size_t>(i);
        if (!(s.flags[a] & PHYS_PARTICLE_SPRING)) continue;
        for (int32_t j = i + 1; j < g.first + g.count; ++j) {
            const size_t b = static_cast<size_t>(j);
            if (!(s.flags[b] & PHYS_PARTICLE_SPRING)) continue;
            const float dist = b2Distance(s.position[a], s.position[b]);
            if (dist < reach) s.springs.push_back({s.id[a], s.id[b], dist, g.strength});
        }
    }
}

void PhysParticles_SolveSprings(PhysParticleSystem& s, float dt) {
    if (s.springs.empty()) return;
    std::unordered_map<uint32_t, size_t> index;
    for (size_t k = 0; k < s.id.size(); ++k)
        index[s.id[k]] = k;
    for (const PhysParticleSpring& sp : s.springs) {
        const size_t a = index[sp.a], b = index[sp.b];
        b2Vec2 n = (s.position[b] + dt * s.velocity[b]) - (s.position[a] + dt * s.velocity[a]);
        const float dist = n.Length();
        if (dist <= b2_epsilon) continue;
        n *= 1.0f / dist;
        const float k = std::clamp(kSpringStrength * sp.strength, 0.0f, 1.0f);
        const float change = 0.5f * k * (sp.length - dist) / dt;
        if (!(s.flags[a] & PHYS_PARTICLE_WALL)) s.velocity[a] -= change * n;
        if (!(s.flags[b] & PHYS_PARTICLE_WALL)) s.velocity[b] += change * n;
    }
}

void PhysParticles_SolveElastic(PhysParticleSystem& s, float dt) {
    for (auto& g : s.groups) {
        if ((g->flags & PHYS_GROUP_RIGID) || !HasElastic(s, *g)) continue;
        const auto predicted = [&s, dt](size_t k) { return s.position[k] + dt * s.velocity[k]; };
        const Pose pose = Match(s, *g, predicted);
        const float k = std::clamp(kElasticStrength * g->strength, 0.0f, 1.0f);
        for (int32_t i = g->first; i < g->first + g->count; ++i) {
            const size_t p = static_cast<size_t>(i);
            if ((s.flags[p] & PHYS_PARTICLE_ELASTIC) && !(s.flags[p] & PHYS_PARTICLE_WALL))
                s.velocity[p] += (k / dt) * (Place(pose, s.rest[p]) - predicted(p));
        }
    }
}

void PhysParticles_ResetShape(PhysParticleSystem& s, PhysParticleGroup& g) {
    const b2Rot q(g.angle);
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        s.rest[k] = b2MulT(q, s.position[k] - g.position);
    }
}

void PhysParticles_MoveRigid(PhysParticleSystem& s, const std::vector<b2Vec2>& start,
                             b2World& world, float dt) {
    for (auto& g : s.groups)
        if (g->flags & PHYS_GROUP_RIGID) MoveRigidGroup(s, *g, start, world, dt);
}
