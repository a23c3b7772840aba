// Shared by the particle files: the system's storage, its groups and the pieces of the step.
#pragma once

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/box2d_internal.h"
#include "platform/physics/particle_system.h"

struct PhysParticleGroup {
    uint64_t id = 0; // never given to another group of the system
    int32_t first = 0;
    int32_t count = 0;
    uint32_t flags = 0;
    float strength = 1.0f;
    // The group's transform, the frame of its particles' shape; a rigid group's moves with it.
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
};

// Two particles held at their distance at creation, known by their ids.
struct PhysParticleSpring {
    uint32_t a, b;
    float length;
    float strength;
};

struct PhysParticleSystem {
    std::vector<uint32_t> flags;
    std::vector<b2Vec2> position;
    std::vector<b2Vec2> velocity;
    std::vector<PhysParticleColour> colour;
    std::vector<int32_t> userData;
    std::vector<PhysParticleGroup*> group; // per particle, null for none
    std::vector<b2Vec2> rest;              // in its group's frame, the shape it returns to
    std::vector<uint32_t> id;              // stable through compaction
    std::vector<std::unique_ptr<PhysParticleGroup>> groups;
    std::vector<PhysParticleSpring> springs;
    uint32_t nextId = 0;
    uint64_t nextGroupId = 1;
    int32_t maxCount = 0; // 0: no limit
    float radius = 1.0f;
    float density = 1.0f;
    float damping = 1.0f;
    float gravityScale = 1.0f;

    int32_t Count() const { return static_cast<int32_t>(flags.size()); }
    bool AnyHas(uint32_t flag) const {
        for (uint32_t f : flags)
            if (f & flag) return true;
        return false;
    }
    float Stride() const { return 0.75f * 2.0f * radius; }
    float Mass() const { return density * Stride() * Stride(); }
    bool Full() const { return maxCount > 0 && Count() >= maxCount; }
    void Append(const PhysParticleDef& d, PhysParticleGroup* g, b2Vec2 restAt);
    // Keeps the particles of the index list, in its order; the groups' ranges are found again,
    // empty groups go, and springs lose the particles that went.
    void Reorder(const std::vector<int32_t>& order);
    void RemoveZombies();
};

// Group shape kept by rigid groups and pulled back by elastic particles.
void PhysParticles_SolveElastic(PhysParticleSystem& s, float dt);
void PhysParticles_SolveSprings(PhysParticleSystem& s, float dt);
// Springs between neighbouring spring particles of a new group.
void PhysParticles_MakeSprings(PhysParticleSystem& s, const PhysParticleGroup& g);
// Rebases the group's shape on where its particles are now.
void PhysParticles_ResetShape(PhysParticleSystem& s, PhysParticleGroup& g);
// Moves the rigid groups as wholes, stopped by fixtures; `start` holds where the step found
// each particle.
void PhysParticles_MoveRigid(PhysParticleSystem& s, const std::vector<b2Vec2>& start,
                             b2World& world, float dt);
// Calls visit(a, b) once for each pair a < b of particles in the same or neighbouring cells of
// the reach's size, so every pair closer than the reach is among them.
template <typename Visit>
void PhysParticles_ForEachNear(const PhysParticleSystem& s, float reach, Visit visit) {
    std::unordered_map<int64_t, std::vector<int32_t>> cells;
    const auto key = [reach](const b2Vec2& p, int32_t dx, int32_t dy) {
        const int64_t cx = static_cast<int64_t>(std::floor(p.x / reach)) + dx;
        const int64_t cy = static_cast<int64_t>(std::floor(p.y / reach)) + dy;
        return cx * 73856093 ^ cy * 19349663;
    };
    for (int32_t i = 0; i < s.Count(); ++i)
        cells[key(s.position[static_cast<size_t>(i)], 0, 0)].push_back(i);
    for (int32_t i = 0; i < s.Count(); ++i) {
        const size_t a = static_cast<size_t>(i);
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                auto it = cells.find(key(s.position[a], dx, dy));
                if (it == cells.end()) continue;
                for (int32_t j : it->second)
                    if (j > i) visit(a, static_cast<size_t>(j));
            }
    }
}

// Between neighbours: pressure, damping, viscosity, powder friction, tension, colour mixing,
// repulsion between groups, and solid groups keeping other particles out.
void PhysParticles_SolvePairs(PhysParticleSystem& s, float dt);
// Static-pressure neighbours kept from moving closer than the spacing they are made at, in
// several passes over their velocities, so that a pile of them does not sink into itself.
void PhysParticles_SolveStaticPressure(PhysParticleSystem& s, float dt);
// A spring for each pair of touching particles, one of them reactive, that has none yet.
void PhysParticles_BondReactive(PhysParticleSystem& s);
// Particles whose move went across the fence between two neighbouring barrier particles of a
// group are put back on their side of it; `start` holds where the step found each particle.
void PhysParticles_StopAtBarriers(PhysParticleSystem& s, const std::vector<b2Vec2>& start);
// The nearest solid fixture that a particle's move from in.p1 to in.p2 meets.
class CParticleCast : public b2QueryCallback {
  public:
    b2RayCastInput in{};
    float fraction = 1.0f;
    b2Vec2 normal{0.0f, 0.0f};
    b2Fixture* fixture = nullptr;
    // Casts the move against the fixtures about it; whether one was met before `fraction`.
    bool Run(b2World& world, b2Vec2 from, b2Vec2 to);
    bool ReportFixture(b2Fixture* f) override;
};

// The first solid fixture holding a point: how deep the point lies and the way out.
struct PhysFixtureHold {
    b2Fixture* fixture = nullptr;
    float depth = 0.0f;
    b2Vec2 normal{0.0f, 0.0f};
};
PhysFixtureHold PhysParticles_FixtureAt(b2World& world, b2Vec2 point);
// Rigid groups that a moving body came over are put back out on its nearest side as wholes, and
// group and body exchange their motion there.
void PhysParticles_PushOutRigid(PhysParticleSystem& s, b2World& world);

// The body of a fixture a particle meets: its velocity at the point and the inverse of its
// effective mass along the normal, 0 unless it is a dynamic body with mass.
struct PhysHitBody {
    b2Body* body;
    b2Vec2 velocity;
    float inverseMass;
};
PhysHitBody PhysParticles_HitBody(b2Fixture* fixture, b2Vec2 point, b2Vec2 normal);
// Where a particle meets a fixture: the particle keeps only the motion along the surface, and a
// dynamic body takes the impulse. Returns the particle's new velocity.
b2Vec2 PhysParticles_Collide(uint32_t flags, b2Fixture* fixture, b2Vec2 point, b2Vec2 normal,
                             b2Vec2 velocity, float mass);
