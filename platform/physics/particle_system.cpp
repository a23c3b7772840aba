// Physics particles: storage, groups as contiguous index ranges, creation by shape, removal,
// and the step: gravity, pressure between neighbours, damping and collision with fixtures.
#include "platform/physics/particle_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/box2d_internal.h"

struct PhysParticleGroup {
    int32_t first = 0;
    int32_t count = 0;
    uint32_t flags = 0;
    PhysVec position{0.0f, 0.0f};
    float angle = 0.0f;
};

struct PhysParticleSystem {
    std::vector<uint32_t> flags;
    std::vector<b2Vec2> position;
    std::vector<b2Vec2> velocity;
    std::vector<PhysParticleColour> colour;
    std::vector<int32_t> userData;
    std::vector<PhysParticleGroup*> group; // per particle, null for none
    std::vector<std::unique_ptr<PhysParticleGroup>> groups;
    int32_t maxCount = 0; // 0: no limit
    float radius = 1.0f;
    float density = 1.0f;
    float damping = 1.0f;
    float gravityScale = 1.0f;

    int32_t Count() const { return static_cast<int32_t>(flags.size()); }
    float Stride() const { return 0.75f * 2.0f * radius; }
    float Mass() const { return density * Stride() * Stride(); }
    bool Full() const { return maxCount > 0 && Count() >= maxCount; }
    void Append(const PhysParticleDef& d, PhysParticleGroup* g) {
        flags.push_back(d.flags);
        position.push_back(V(d.position));
        velocity.push_back(V(d.velocity));
        colour.push_back(d.colour);
        userData.push_back(d.userData);
        group.push_back(g);
    }
    // Keeps the particles of the index list, in its order; then the groups' ranges are found
    // again and empty groups go.
    template <typename Order> void Reorder(const Order& order) {
        PhysParticleSystem next;
        for (int32_t i : order) {
            const size_t k = static_cast<size_t>(i);
            next.flags.push_back(flags[k]);
            next.position.push_back(position[k]);
            next.velocity.push_back(velocity[k]);
            next.colour.push_back(colour[k]);
            next.userData.push_back(userData[k]);
            next.group.push_back(group[k]);
        }
        flags.swap(next.flags);
        position.swap(next.position);
        velocity.swap(next.velocity);
        colour.swap(next.colour);
        userData.swap(next.userData);
        group.swap(next.group);
        for (auto& g : groups)
            g->count = 0;
        for (int32_t i = 0; i < Count(); ++i)
            if (PhysParticleGroup* g = group[static_cast<size_t>(i)]) {
                if (g->count == 0) g->first = i;
                ++g->count;
            }
        std::erase_if(groups,
                      [](const std::unique_ptr<PhysParticleGroup>& g) { return g->count == 0; });
    }
    void RemoveZombies() {
        std::vector<int32_t> order;
        for (int32_t i = 0; i < Count(); ++i)
            if (!(flags[static_cast<size_t>(i)] & PHYS_PARTICLE_ZOMBIE)) order.push_back(i);
        if (static_cast<int32_t>(order.size()) != Count()) Reorder(order);
    }
};

namespace {

PhysParticleSystem& System(const PhysWorld* world) {
    return *PhysWorld_Particles(world);
}

// Pushes overlapping neighbours apart and damps their approach.
void SolvePressure(PhysParticleSystem& s, float dt) {
    const float d = 2.0f * s.radius;
    std::unordered_map<int64_t, std::vector<int32_t>> cells;
    const auto key = [d](const b2Vec2& p, int32_t dx, int32_t dy) {
        const int64_t cx = static_cast<int64_t>(std::floor(p.x / d)) + dx;
        const int64_t cy = static_cast<int64_t>(std::floor(p.y / d)) + dy;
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
                for (int32_t j : it->second) {
                    if (j <= i) continue;
                    const size_t b = static_cast<size_t>(j);
                    b2Vec2 n = s.position[b] - s.position[a];
                    const float dist = n.Length();
                    if (dist >= d || dist <= b2_epsilon) continue;
                    n *= 1.0f / dist;
                    const bool wallA = s.flags[a] & PHYS_PARTICLE_WALL;
                    const bool wallB = s.flags[b] & PHYS_PARTICLE_WALL;
                    const float share = wallA || wallB ? 1.0f : 0.5f;
                    const float push = 0.25f * (d - dist) * share;
                    const float vn = b2Dot(s.velocity[b] - s.velocity[a], n);
                    const float damp =
                        vn < 0.0f ? std::min(s.damping * dt, 1.0f) * vn * share : 0.0f;
                    if (!wallA) {
                        s.position[a] -= push * n;
                        s.velocity[a] += damp * n;
                    }
                    if (!wallB) {
                        s.position[b] += push * n;
                        s.velocity[b] -= damp * n;
                    }
                }
            }
    }
}

// The nearest fixture hit along a particle's move this step.
class CMoveCast : public b2QueryCallback {
  public:
    b2RayCastInput in;
    float fraction = 1.0f;
    b2Vec2 normal{0.0f, 0.0f};
    bool hit = false;
    bool ReportFixture(b2Fixture* f) override {
        if (f->IsSensor()) return true;
        for (int32_t child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2RayCastOutput out;
            if (f->RayCast(&out, in, child) && out.fraction < fraction) {
                fraction = out.fraction;
                normal = out.normal;
                hit = true;
            }
        }
        return true;
    }
};

// Moves each particle from where the step found it to where pressure and velocity take it,
// stopping at the first fixture on the way, so that no particle ends inside one.
void Move(PhysParticleSystem& s, const std::vector<b2Vec2>& start, b2World& world, float dt) {
    for (int32_t i = 0; i < s.Count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (s.flags[k] & PHYS_PARTICLE_WALL) continue;
        const b2Vec2 from = start[k];
        const b2Vec2 to = s.position[k] + dt * s.velocity[k];
        CMoveCast cast;
        cast.in.p1 = from;
        cast.in.p2 = to;
        cast.in.maxFraction = 1.0f;
        b2AABB box;
        box.lowerBound = b2Min(from, to);
        box.upperBound = b2Max(from, to);
        world.QueryAABB(&cast, box);
        if (!cast.hit) {
            s.position[k] = to;
            continue;
        }
        // Stops on the surface and keeps only the motion along it.
        s.position[k] = from + cast.fraction * (to - from) + b2_linearSlop * cast.normal;
        const float vn = b2Dot(s.velocity[k], cast.normal);
        if (vn < 0.0f) s.velocity[k] -= vn * cast.normal;
    }
}

} // namespace

PhysParticleSystem* PhysParticles_New() {
    return new PhysParticleSystem();
}

void PhysParticles_Free(PhysParticleSystem* system) {
    delete system;
}

void PhysParticles_Step(PhysParticleSystem* s, b2World& world, float dt) {
    s->RemoveZombies();
    if (dt <= 0.0f || s->Count() == 0) return;
    const b2Vec2 g = s->gravityScale * world.GetGravity();
    for (int32_t i = 0; i < s->Count(); ++i)
        if (!(s->flags[static_cast<size_t>(i)] & PHYS_PARTICLE_WALL))
            s->velocity[static_cast<size_t>(i)] += dt * g;
    const std::vector<b2Vec2> start = s->position;
    SolvePressure(*s, dt);
    Move(*s, start, world, dt);
}

int32_t PhysParticles_Create(PhysWorld* world, const PhysParticleDef& def) {
    PhysParticleSystem& s = System(world);
    if (s.Full() || !PhysValid(def.position) || !PhysValid(def.velocity)) return -1;
    s.Append(def, nullptr);
    return s.Count() - 1;
}

PhysParticleGroup* PhysParticles_CreateGroup(PhysWorld* world, const PhysParticleGroupDef& def) {
    PhysParticleSystem& s = System(world);
    if (!PhysValid(def.position) || !PhysValid(def.angle) || !PhysValid(def.linearVelocity) ||
        !PhysValid(def.angularVelocity))
        return nullptr;
    PhysShapeHolder holder;
    if (!PhysShape_Make(def.shape, &holder)) return nullptr;
    const b2Transform xf(V(def.position), b2Rot(def.angle));
    b2AABB box;
    box.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    box.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    for (int32_t child = 0; child < holder.shape->GetChildCount(); ++child) {
        b2AABB c;
        holder.shape->ComputeAABB(&c, xf, child);
        box.Combine(c);
    }
    auto group = std::make_unique<PhysParticleGroup>();
    group->flags = def.groupFlags;
    group->position = def.position;
    group->angle = def.angle;
    group->first = s.Count();
    const float stride = s.Stride();
    for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y;
         y += stride)
        for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x;
             x += stride) {
            const b2Vec2 p(x, y);
            if (!holder.shape->TestPoint(xf, p) || s.Full()) continue;
            PhysParticleDef pd;
            pd.flags = def.flags;
            pd.position = P(p);
            pd.velocity =
                P(V(def.linearVelocity) + b2Cross(def.angularVelocity, p - V(def.position)));
            pd.colour = def.colour;
            pd.userData = def.userData;
            s.Append(pd, group.get());
            ++group->count;
        }
    if (group->count == 0) return nullptr;
    s.groups.push_back(std::move(group));
    return s.groups.back().get();
}

void PhysParticles_DestroyGroup(PhysWorld* world, PhysParticleGroup* group) {
    PhysParticleSystem& s = System(world);
    for (int32_t i = group->first; i < group->first + group->count; ++i)
        s.flags[static_cast<size_t>(i)] |= PHYS_PARTICLE_ZOMBIE;
}

void PhysParticles_JoinGroups(PhysWorld* world, PhysParticleGroup* a, PhysParticleGroup* b) {
    PhysParticleSystem& s = System(world);
    if (a == b) return;
    std::vector<int32_t> order;
    for (int32_t i = 0; i < s.Count(); ++i) {
        if (s.group[static_cast<size_t>(i)] == b) continue;
        order.push_back(i);
        if (i == a->first + a->count - 1)
            for (int32_t j = b->first; j < b->first + b->count; ++j)
                order.push_back(j);
    }
    for (int32_t j = b->first; j < b->first + b->count; ++j)
        s.group[static_cast<size_t>(j)] = a;
    s.Reorder(order);
}

int32_t PhysParticles_DestroyInShape(PhysWorld* world, const PhysShape& shape, PhysVec position,
                                     float angle) {
    PhysParticleSystem& s = System(world);
    PhysShapeHolder holder;
    if (!PhysValid(position) || !PhysValid(angle) || !PhysShape_Make(shape, &holder)) return 0;
    const b2Transform xf(V(position), b2Rot(angle));
    int32_t n = 0;
    for (int32_t i = 0; i < s.Count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (!(s.flags[k] & PHYS_PARTICLE_ZOMBIE) && holder.shape->TestPoint(xf, s.position[k])) {
            s.flags[k] |= PHYS_PARTICLE_ZOMBIE;
            ++n;
        }
    }
    return n;
}

bool PhysParticles_GroupExists(const PhysWorld* world, const PhysParticleGroup* group) {
    for (const auto& g : System(world).groups)
        if (g.get() == group) return true;
    return false;
}

int32_t PhysParticles_Count(const PhysWorld* world) {
    return System(world).Count();
}

uint32_t PhysParticles_GetFlags(const PhysWorld* world, int32_t i) {
    return System(world).flags[static_cast<size_t>(i)];
}

void PhysParticles_SetFlags(PhysWorld* world, int32_t i, uint32_t flags) {
    System(world).flags[static_cast<size_t>(i)] = flags;
}

PhysVec PhysParticles_GetPosition(const PhysWorld* world, int32_t i) {
    return P(System(world).position[static_cast<size_t>(i)]);
}

PhysVec PhysParticles_GetVelocity(const PhysWorld* world, int32_t i) {
    return P(System(world).velocity[static_cast<size_t>(i)]);
}

PhysParticleColour PhysParticles_GetColour(const PhysWorld* world, int32_t i) {
    return System(world).colour[static_cast<size_t>(i)];
}

int32_t PhysParticles_GetUserData(const PhysWorld* world, int32_t i) {
    return System(world).userData[static_cast<size_t>(i)];
}

int32_t PhysParticles_GetMaxCount(const PhysWorld* world) {
    return System(world).maxCount;
}
void PhysParticles_SetMaxCount(PhysWorld* world, int32_t count) {
    System(world).maxCount = std::max(count, 0);
}
float PhysParticles_GetRadius(const PhysWorld* world) {
    return System(world).radius;
}
void PhysParticles_SetRadius(PhysWorld* world, float radius) {
    if (PhysValid(radius) && radius > 0.0f) System(world).radius = radius;
}
float PhysParticles_GetDensity(const PhysWorld* world) {
    return System(world).density;
}
void PhysParticles_SetDensity(PhysWorld* world, float density) {
    if (PhysValid(density)) System(world).density = density;
}
float PhysParticles_GetDamping(const PhysWorld* world) {
    return System(world).damping;
}
void PhysParticles_SetDamping(PhysWorld* world, float damping) {
    if (PhysValid(damping)) System(world).damping = damping;
}
float PhysParticles_GetGravityScale(const PhysWorld* world) {
    return System(world).gravityScale;
}
void PhysParticles_SetGravityScale(PhysWorld* world, float scale) {
    if (PhysValid(scale)) System(world).gravityScale = scale;
}

int32_t PhysParticleGroup_First(const PhysParticleGroup* g) {
    return g->first;
}
int32_t PhysParticleGroup_Count(const PhysParticleGroup* g) {
    return g->count;
}
uint32_t PhysParticleGroup_GetFlags(const PhysParticleGroup* g) {
    return g->flags;
}
void PhysParticleGroup_SetFlags(PhysParticleGroup* g, uint32_t flags) {
    g->flags = flags;
}

float PhysParticleGroup_Mass(const PhysWorld* world, const PhysParticleGroup* g) {
    return System(world).Mass() * static_cast<float>(g->count);
}

PhysVec PhysParticleGroup_Centre(const PhysWorld* world, const PhysParticleGroup* g) {
    const PhysParticleSystem& s = System(world);
    b2Vec2 c(0.0f, 0.0f);
    for (int32_t i = g->first; i < g->first + g->count; ++i)
        c += s.position[static_cast<size_t>(i)];
    return g->count > 0 ? P((1.0f / static_cast<float>(g->count)) * c) : PhysVec{0.0f, 0.0f};
}

PhysVec PhysParticleGroup_LinearVelocity(const PhysWorld* world, const PhysParticleGroup* g) {
    const PhysParticleSystem& s = System(world);
    b2Vec2 v(0.0f, 0.0f);
    for (int32_t i = g->first; i < g->first + g->count; ++i)
        v += s.velocity[static_cast<size_t>(i)];
    return g->count > 0 ? P((1.0f / static_cast<float>(g->count)) * v) : PhysVec{0.0f, 0.0f};
}

float PhysParticleGroup_Inertia(const PhysWorld* world, const PhysParticleGroup* g) {
    const PhysParticleSystem& s = System(world);
    const b2Vec2 c = V(PhysParticleGroup_Centre(world, g));
    float inertia = 0.0f;
    for (int32_t i = g->first; i < g->first + g->count; ++i)
        inertia += s.Mass() * b2DistanceSquared(s.position[static_cast<size_t>(i)], c);
    return inertia;
}

float PhysParticleGroup_AngularVelocity(const PhysWorld* world, const PhysParticleGroup* g) {
    const PhysParticleSystem& s = System(world);
    const float inertia = PhysParticleGroup_Inertia(world, g);
    if (inertia <= 0.0f) return 0.0f;
    const b2Vec2 c = V(PhysParticleGroup_Centre(world, g));
    const b2Vec2 v = V(PhysParticleGroup_LinearVelocity(world, g));
    float momentum = 0.0f;
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        const size_t k = static_cast<size_t>(i);
        momentum += s.Mass() * b2Cross(s.position[k] - c, s.velocity[k] - v);
    }
    return momentum / inertia;
}

PhysVec PhysParticleGroup_Position(const PhysParticleGroup* g) {
    return g->position;
}

float PhysParticleGroup_Angle(const PhysParticleGroup* g) {
    return g->angle;
}
