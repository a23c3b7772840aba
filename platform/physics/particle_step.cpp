// The particles' step: gravity, the forces between neighbours, springs and shapes, rigid groups,
// then each particle's move, stopped by the fixtures and barriers it meets and pushing the
// fixtures' bodies, and particles and rigid groups that moving bodies came over put back out.
#include "platform/physics/particle_internal.h"

namespace {

constexpr float kPowderFriction = 1.0f;

// Each particle not in a rigid group goes from where the step found it to where pressure and
// velocity take it, stopping at the first fixture on the way, so that none ends inside one.
void Move(PhysParticleSystem& s, const std::vector<b2Vec2>& start, b2World& world, float dt) {
    const float mass = s.Mass();
    for (int32_t i = 0; i < s.Count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (s.flags[k] & PHYS_PARTICLE_WALL) continue;
        if (s.group[k] && (s.group[k]->flags & PHYS_GROUP_RIGID)) continue;
        const b2Vec2 from = start[k];
        const b2Vec2 to = s.position[k] + dt * s.velocity[k];
        CParticleCast cast;
        if (!cast.Run(world, from, to)) {
            s.position[k] = to;
            continue;
        }
        const b2Vec2 hit = from + cast.fraction * (to - from);
        s.position[k] = hit + b2_linearSlop * cast.normal;
        s.velocity[k] =
            PhysParticles_Collide(s.flags[k], cast.fixture, hit, cast.normal, s.velocity[k], mass);
    }
}

// How deep a point lies inside a fixture's circle or polygon, and the way out.
bool Inside(b2Fixture* f, b2Vec2 p, float* depth, b2Vec2* normal) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    const b2Vec2 local = b2MulT(xf, p);
    if (f->GetType() == b2Shape::e_circle) {
        const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
        const b2Vec2 d = local - c->m_p;
        const float length = d.Length();
        if (length >= c->m_radius) return false;
        *depth = c->m_radius - length;
        *normal = b2Mul(xf.q, length > b2_epsilon ? (1.0f / length) * d : b2Vec2(0.0f, -1.0f));
        return true;
    }
    if (f->GetType() != b2Shape::e_polygon) return false;
    const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
    float nearest = -b2_maxFloat;
    int32_t side = 0;
    for (int32_t i = 0; i < poly->m_count; ++i) {
        const float separation = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
        if (separation > 0.0f) return false;
        if (separation > nearest) {
            nearest = separation;
            side = i;
        }
    }
    *depth = -nearest;
    *normal = b2Mul(xf.q, poly->m_normals[side]);
    return true;
}

// The first solid fixture holding a point.
class CPointQuery : public b2QueryCallback {
  public:
    b2Vec2 point{0.0f, 0.0f};
    b2Fixture* fixture = nullptr;
    float depth = 0.0f;
    b2Vec2 normal{0.0f, 0.0f};
    bool ReportFixture(b2Fixture* f) override {
        if (f->IsSensor() || !Inside(f, point, &depth, &normal)) return true;
        fixture = f;
        return false;
    }
};

// Particles that a moving body came over are put out on its nearest side, and the body and
// the particle exchange their motion along it.
void PushOut(PhysParticleSystem& s, b2World& world) {
    const float mass = s.Mass();
    for (int32_t i = 0; i < s.Count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (s.flags[k] & PHYS_PARTICLE_WALL) continue;
        if (s.group[k] && (s.group[k]->flags & PHYS_GROUP_RIGID)) continue;
        const PhysFixtureHold hold = PhysParticles_FixtureAt(world, s.position[k]);
        if (!hold.fixture) continue;
        const b2Vec2 surface = s.position[k] + hold.depth * hold.normal;
        s.position[k] = surface + b2_linearSlop * hold.normal;
        s.velocity[k] = PhysParticles_Collide(s.flags[k], hold.fixture, surface, hold.normal,
                                              s.velocity[k], mass);
    }
}

} // namespace

PhysFixtureHold PhysParticles_FixtureAt(b2World& world, b2Vec2 point) {
    CPointQuery query;
    query.point = point;
    b2AABB box;
    box.lowerBound = box.upperBound = point;
    world.QueryAABB(&query, box);
    return {query.fixture, query.depth, query.normal};
}

bool CParticleCast::Run(b2World& world, b2Vec2 from, b2Vec2 to) {
    in.p1 = from;
    in.p2 = to;
    in.maxFraction = fraction;
    b2AABB box;
    box.lowerBound = b2Min(from, to);
    box.upperBound = b2Max(from, to);
    world.QueryAABB(this, box);
    return fixture != nullptr;
}

bool CParticleCast::ReportFixture(b2Fixture* f) {
    if (f->IsSensor()) return true;
    for (int32_t child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        b2RayCastOutput out;
        if (f->RayCast(&out, in, child) && out.fraction < fraction) {
            fraction = out.fraction;
            normal = out.normal;
            fixture = f;
        }
    }
    return true;
}

PhysHitBody PhysParticles_HitBody(b2Fixture* fixture, b2Vec2 point, b2Vec2 normal) {
    b2Body* body = fixture->GetBody();
    PhysHitBody hit{body, body->GetLinearVelocityFromWorldPoint(point), 0.0f};
    if (body->GetType() != b2_dynamicBody || body->GetMass() <= 0.0f) return hit;
    // Its mass, and its turn about its centre.
    const b2Vec2 lc = body->GetLocalCenter();
    const float inertia = body->GetInertia() - body->GetMass() * b2Dot(lc, lc);
    const float rn = b2Cross(point - body->GetWorldCenter(), normal);
    hit.inverseMass = 1.0f / body->GetMass() + (inertia > 0.0f ? rn * rn / inertia : 0.0f);
    return hit;
}

b2Vec2 PhysParticles_Collide(uint32_t flags, b2Fixture* fixture, b2Vec2 point, b2Vec2 normal,
                             b2Vec2 velocity, float mass) {
    const PhysHitBody other = PhysParticles_HitBody(fixture, point, normal);
    const b2Vec2 rel = velocity - other.velocity;
    const float vn = b2Dot(rel, normal);
    if (vn >= 0.0f) return velocity;
    b2Vec2 impulse = (-vn / (1.0f / mass + other.inverseMass)) * normal;
    if (flags & PHYS_PARTICLE_POWDER) impulse -= kPowderFriction * mass * (rel - vn * normal);
    if (other.inverseMass > 0.0f) other.body->ApplyLinearImpulse(-impulse, point, true);
    return velocity + (1.0f / mass) * impulse;
}

void PhysParticles_Step(PhysParticleSystem* s, b2World& world, float dt) {
    s->RemoveZombies();
    if (dt <= 0.0f || s->Count() == 0) return;
    const b2Vec2 g = s->gravityScale * world.GetGravity();
    for (int32_t i = 0; i < s->Count(); ++i)
        if (!(s->flags[static_cast<size_t>(i)] & PHYS_PARTICLE_WALL))
            s->velocity[static_cast<size_t>(i)] += dt * g;
    const std::vector<b2Vec2> start = s->position;
    PhysParticles_SolvePairs(*s, dt);
    PhysParticles_SolveStaticPressure(*s, dt);
    PhysParticles_BondReactive(*s);
    PhysParticles_SolveSprings(*s, dt);
    PhysParticles_SolveElastic(*s, dt);
    PhysParticles_MoveRigid(*s, start, world, dt);
    Move(*s, start, world, dt);
    PhysParticles_StopAtBarriers(*s, start);
    PushOut(*s, world);
    PhysParticles_PushOutRigid(*s, world);
}
