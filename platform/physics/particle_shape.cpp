// What holds a group's particles together: springs between neighbours, the elastic pull back
// into the group's shape, and rigid groups, which move and are pushed out of bodies as one.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/physics/particle_internal.h"

namespace {

// Shares of the error taken out per step at strength 1. The solvers clamp the product with the
// strength to 0..1, so strengths above 4 act as 4.
constexpr float kSpringStrength = 0.25f;
constexpr float kElasticStrength = 0.25f;
constexpr int32_t kPushOutPasses = 4;

// Where the group's shape lies best over the given positions: the centre of the positions, the
// angle of the shape's frame, and the centre of the shape in that frame.
struct Pose {
    b2Vec2 centre{0.0f, 0.0f};
    float angle = 0.0f;
    // Needed because the rest positions need not be centred on the frame's origin.
    b2Vec2 restCentre{0.0f, 0.0f};
};

// `at` gives the position to use for a particle index, so one fit serves current, starting and
// predicted positions. The group must have a particle, as the sums are divided by its count.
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
        // Cross and dot products sum to the sine and cosine of the best common turn, weighted by
        // distance from the centre. A single particle at (1, 0) now found at (0, 1) adds 1 and 0,
        // a quarter turn.
        sinSum += b2Cross(q, p);
        cosSum += b2Dot(q, p);
    }
    // atan2 gives the turn since g.angle, within half a turn either way: from 3.0 a further 0.3
    // yields 3.3, not -2.98. When both sums are zero, as for a lone particle, the angle stays.
    pose.angle = g.angle + (sinSum != 0.0f || cosSum != 0.0f ? std::atan2(sinSum, cosSum) : 0.0f);
    return pose;
}

b2Vec2 Place(const Pose& pose, b2Vec2 rest) {
    return pose.centre + b2Mul(b2Rot(pose.angle), rest - pose.restCentre);
}

// One elastic particle is enough for the group to be fitted; SolveElastic then pulls just the
// elastic ones.
bool HasElastic(const PhysParticleSystem& s, const PhysParticleGroup& g) {
    for (int32_t i = g.first; i < g.first + g.count; ++i)
        if (s.flags[static_cast<size_t>(i)] & PHYS_PARTICLE_ELASTIC) return true;
    return false;
}

// A rigid group's motion from its particles' momentum: its velocity and turn, its mass and its
// inertia about the centre.
struct RigidMotion {
    b2Vec2 v{0.0f, 0.0f};
    float w = 0.0f;
    float mass = 0.0f;
    float inertia = 0.0f;
};

RigidMotion MotionOf(const PhysParticleSystem& s, const PhysParticleGroup& g, b2Vec2 centre) {
    RigidMotion m;
    const float particle = s.Mass();
    m.mass = particle * static_cast<float>(g.count);
    for (int32_t i = g.first; i < g.first + g.count; ++i)
        m.v += s.velocity[static_cast<size_t>(i)];
    // The particles have equal mass, so the mean velocity is the velocity of the centre.
    m.v *= 1.0f / static_cast<float>(g.count);
    float momentum = 0.0f;
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const b2Vec2 r = s.position[k] - centre;
        m.inertia += particle * b2Dot(r, r);
        momentum += particle * b2Cross(r, s.velocity[k] - m.v);
    }
    // A lone particle has no inertia about its own centre, so it gets no turn instead of a
    // division by zero.
    m.w = m.inertia > b2_epsilon ? momentum / m.inertia : 0.0f;
    return m;
}

// Where the group meets a fixture: group and body exchange their motion along the normal at the
// hit, with the group's turn and the body's.
void Exchange(RigidMotion& m, b2Vec2 centre, b2Fixture* fixture, b2Vec2 hit, b2Vec2 normal) {
    const b2Vec2 r = hit - centre;
    const float rn = b2Cross(r, normal);
    const PhysHitBody other = PhysParticles_HitBody(fixture, hit, normal);
    // Speed of the group's point at the hit relative to the body, along a normal that points out
    // of the fixture; zero or more means they are not closing, and no impulse is due.
    const float vn = b2Dot(m.v + b2Cross(m.w, r) - other.velocity, normal);
    if (vn >= 0.0f) return;
    const bool turns = m.inertia > b2_epsilon;
    // The impulse that brings the closing speed to zero, without bounce. A group of mass 2 closing
    // at 3 on a static body, with no turn, has inverse 0.5, so j is 6 and the group gains 3 along
    // the normal.
    const float inverse = 1.0f / m.mass + (turns ? rn * rn / m.inertia : 0.0f) + other.inverseMass;
    const float j = -vn / inverse;
    m.v += (j / m.mass) * normal;
    if (turns) m.w += rn * j / m.inertia;
    // The body takes the opposite impulse at the same point and is woken. Static and kinematic
    // bodies have inverse mass 0 and are left alone.
    if (other.inverseMass > 0.0f) other.body->ApplyLinearImpulse(-j * normal, hit, true);
}

// The group's particles placed by the pose, moving with the group.
void Settle(PhysParticleSystem& s, PhysParticleGroup& g, const Pose& pose, const RigidMotion& m) {
    const b2Rot q(pose.angle);
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        s.position[k] = Place(pose, s.rest[k]);
        // Velocities are rewritten as one rigid motion, so MotionOf reads the same velocity and
        // turn back in the next step or pass.
        s.velocity[k] = m.v + b2Cross(m.w, s.position[k] - pose.centre);
    }
    g.angle = pose.angle;
    // The frame's origin, chosen so that position plus the turned rest position equals what Place
    // gives; ResetShape inverts the same relation.
    g.position = pose.centre - b2Mul(q, pose.restCentre);
}

void MoveRigidGroup(PhysParticleSystem& s, PhysParticleGroup& g, const std::vector<b2Vec2>& start,
                    b2World& world, float dt) {
    // Both fits must come before Settle, which changes g.angle, so that the two angles are
    // measured from the same last angle and can be interpolated.
    const Pose now = Match(s, g, [&s](size_t k) { return s.position[k]; });
    const Pose was = Match(s, g, [&start](size_t k) { return start[k]; });
    RigidMotion m = MotionOf(s, g, now.centre);
    Pose target = now;
    target.centre += dt * m.v;
    target.angle += dt * m.w;
    // The whole group stops where its first particle meets a fixture.
    CParticleCast first;
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        CParticleCast cast;
        // Each cast starts from the earliest hit so far, so a later particle replaces it only by
        // meeting a fixture sooner.
        cast.fraction = first.fraction;
        if (cast.Run(world, start[k], Place(target, s.rest[k]))) first = cast;
    }
    Pose pose = was;
    // With no hit the fraction is still 1 and the pose is the target. With a hit at 0.25 the group
    // covers a quarter of the move and of the turn.
    pose.centre += first.fraction * (target.centre - was.centre);
    pose.angle += first.fraction * (target.angle - was.angle);
    if (first.fixture) {
        const b2Vec2 hit = first.in.p1 + first.fraction * (first.in.p2 - first.in.p1);
        // A small gap off the surface, so that the next step's cast does not begin on it.
        pose.centre += b2_linearSlop * first.normal;
        Exchange(m, pose.centre, first.fixture, hit, first.normal);
    }
    Settle(s, g, pose, m);
}

// The group put out of the fixture its deepest particle lies in, a few times over for the
// particles still inside another.
void PushOutRigidGroup(PhysParticleSystem& s, PhysParticleGroup& g, b2World& world) {
    for (int32_t pass = 0; pass < kPushOutPasses; ++pass) {
        PhysFixtureHold deepest;
        b2Vec2 at(0.0f, 0.0f);
        for (int32_t i = g.first; i < g.first + g.count; ++i) {
            const b2Vec2 p = s.position[static_cast<size_t>(i)];
            const PhysFixtureHold hold = PhysParticles_FixtureAt(world, p);
            // The first hold found is taken whatever its depth; after that only a deeper one
            // replaces it.
            if (hold.fixture && (!deepest.fixture || hold.depth > deepest.depth)) {
                deepest = hold;
                at = p;
            }
        }
        if (!deepest.fixture) return;
        Pose pose = Match(s, g, [&s](size_t k) { return s.position[k]; });
        RigidMotion m = MotionOf(s, g, pose.centre);
        // The group is shifted without turning, just past the surface. Pose and motion are worked
        // out anew each pass because Settle has moved the particles.
        pose.centre += (deepest.depth + b2_linearSlop) * deepest.normal;
        Exchange(m, pose.centre, deepest.fixture, at + deepest.depth * deepest.normal,
                 deepest.normal);
        Settle(s, g, pose, m);
    }
}

} // namespace

void PhysParticles_MakeSprings(PhysParticleSystem& s, const PhysParticleGroup& g) {
    // Two strides, exclusive: particles laid one stride apart on a square grid are joined to side
    // and diagonal neighbours (1 and 1.41 strides), not to those two strides away.
    const float reach = 2.0f * s.Stride();
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t a = static_cast<size_t>(i);
        if (!(s.flags[a] & PHYS_PARTICLE_SPRING)) continue;
        for (int32_t j = i + 1; j < g.first + g.count; ++j) {
            const size_t b = static_cast<size_t>(j);
            if (!(s.flags[b] & PHYS_PARTICLE_SPRING)) continue;
            const float dist = b2Distance(s.position[a], s.position[b]);
            // Ids are stored because indices change when particles are compacted. The group's
            // strength is copied, so a later change to it does not reach these springs.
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
        // Looking up a missing id would insert index 0, so springs of removed particles must
        // already be gone, which Reorder sees to.
        const size_t a = index[sp.a], b = index[sp.b];
        b2Vec2 n = (s.position[b] + dt * s.velocity[b]) - (s.position[a] + dt * s.velocity[a]);
        const float dist = n.Length();
        if (dist <= b2_epsilon) continue;
        n *= 1.0f / dist;
        const float k = std::clamp(kSpringStrength * sp.strength, 0.0f, 1.0f);
        // Each end takes half. For length 1, predicted distance 1.2 and k 0.25, each end moves
        // 0.025 inward over the step, leaving 1.15. Beside a wall the free end still takes just
        // its half.
        const float change = 0.5f * k * (sp.length - dist) / dt;
        if (!(s.flags[a] & PHYS_PARTICLE_WALL)) s.velocity[a] -= change * n;
        if (!(s.flags[b] & PHYS_PARTICLE_WALL)) s.velocity[b] += change * n;
    }
}

void PhysParticles_SolveElastic(PhysParticleSystem& s, float dt) {
    for (auto& g : s.groups) {
        // Rigid groups are skipped because MoveRigid sets their shape exactly.
        if ((g->flags & PHYS_GROUP_RIGID) || !HasElastic(s, *g)) continue;
        const auto predicted = [&s, dt](size_t k) { return s.position[k] + dt * s.velocity[k]; };
        const Pose pose = Match(s, *g, predicted);
        const float k = std::clamp(kElasticStrength * g->strength, 0.0f, 1.0f);
        for (int32_t i = g->first; i < g->first + g->count; ++i) {
            const size_t p = static_cast<size_t>(i);
            // The pose is fixed before the loop, so one particle's change does not shift another's
            // target. At k 0.25 a particle predicted 0.4 from its place ends the step 0.3 away.
            if ((s.flags[p] & PHYS_PARTICLE_ELASTIC) && !(s.flags[p] & PHYS_PARTICLE_WALL))
                s.velocity[p] += (k / dt) * (Place(pose, s.rest[p]) - predicted(p));
        }
    }
}

void PhysParticles_ResetShape(PhysParticleSystem& s, PhysParticleGroup& g) {
    // The group's transform stays as it is; the rest positions become the current ones seen from
    // that frame, so a fit made right after finds no error to pull back.
    const b2Rot q(g.angle);
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        s.rest[k] = b2MulT(q, s.position[k] - g.position);
    }
}

void PhysParticles_MoveRigid(PhysParticleSystem& s, const std::vector<b2Vec2>& start,
                             b2World& world, float dt) {
    // Groups go one after another, and a body struck by one already carries that impulse when the
    // next meets it.
    for (auto& g : s.groups)
        if (g->flags & PHYS_GROUP_RIGID) MoveRigidGroup(s, *g, start, world, dt);
}

void PhysParticles_PushOutRigid(PhysParticleSystem& s, b2World& world) {
    for (auto& g : s.groups)
        if (g->flags & PHYS_GROUP_RIGID) PushOutRigidGroup(s, *g, world);
}
