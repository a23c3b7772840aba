// Physics particles: storage, groups as contiguous index ranges, creation by shape, removal,
// and the settings and values read by the built-ins.
#include "platform/physics/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/particle_internal.h"

// Every array grows by one here, so index i means the same particle in all of them; a push left
// out would shift each later particle's values. The id is never taken from the index, which
// changes on compaction, so springs can name their ends by it. Capacity and the group's count are
// left to the caller.
void PhysParticleSystem::Append(const PhysParticleDef& d, PhysParticleGroup* g, b2Vec2 restAt) {
    flags.push_back(d.flags);
    position.push_back(V(d.position));
    velocity.push_back(V(d.velocity));
    colour.push_back(d.colour);
    userData.push_back(d.userData);
    group.push_back(g);
    rest.push_back(restAt);
    id.push_back(nextId++);
}

// Rebuilds every array from a list of old indices in their new order; an index left out is a
// particle removed. With {0, 2, 3}, particle 1 goes and old 2 becomes 1. The list must name no
// index twice and must keep each group's particles adjacent, since a group is stored only as first
// and count.
void PhysParticleSystem::Reorder(const std::vector<int32_t>& order) {
    const auto pick = [&order](auto& values) {
        std::remove_reference_t<decltype(values)> next;
        next.reserve(order.size());
        for (int32_t i : order)
            next.push_back(values[static_cast<size_t>(i)]);
        values.swap(next);
    };
    pick(flags);
    pick(position);
    pick(velocity);
    pick(colour);
    pick(userData);
    pick(group);
    pick(rest);
    pick(id);
    // Counts go to zero first because the loop below takes a zero count to mean that it has met
    // the group's first particle in the new order.
    for (auto& g : groups)
        g->count = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (PhysParticleGroup* g = group[static_cast<size_t>(i)]) {
            if (g->count == 0) g->first = i;
            ++g->count;
        }
    // A group with no count has no particle pointing to it any more, so it can be freed; pointers
    // to it held by callers end here.
    std::erase_if(groups,
                  [](const std::unique_ptr<PhysParticleGroup>& g) { return g->count == 0; });
    if (springs.empty()) return;
    // The ids are sorted in a copy because joining groups can leave them out of order, and the
    // binary search needs them ascending.
    std::vector<uint32_t> kept(id);
    std::sort(kept.begin(), kept.end());
    const auto alive = [&kept](uint32_t k) {
        return std::binary_search(kept.begin(), kept.end(), k);
    };
    // A spring goes as soon as either end is gone. The others need no change, as ids survive the
    // move to new indices.
    std::erase_if(springs,
                  [&alive](const PhysParticleSpring& sp) { return !alive(sp.a) || !alive(sp.b); });
}

// Runs at the start of a step, even one with no time to pass, so marked particles keep their
// indices until then. The kept indices are listed in ascending order, which leaves every group
// contiguous.
void PhysParticleSystem::RemoveZombies() {
    std::vector<int32_t> order;
    for (int32_t i = 0; i < Count(); ++i)
        if (!(flags[static_cast<size_t>(i)] & PHYS_PARTICLE_ZOMBIE)) order.push_back(i);
    if (static_cast<int32_t>(order.size()) != Count()) Reorder(order);
}

namespace {

// A const world still gives a system that can be changed, so the getters and setters share this
// one way in.
PhysParticleSystem& System(const PhysWorld* world) {
    return *PhysWorld_Particles(world);
}

} // namespace

PhysParticleSystem* PhysParticles_New() {
    return new PhysParticleSystem();
}

// The groups are owned by the system and go with it, so group pointers end here too.
void PhysParticles_Free(PhysParticleSystem* system) {
    delete system;
}

// A single particle has no group and so no place in a group's shape: its rest point is just zero.
// The index returned holds until the next compaction or join.
int32_t PhysParticles_Create(PhysWorld* world, const PhysParticleDef& def) {
    PhysParticleSystem& s = System(world);
    if (s.Full() || !PhysValid(def.position) || !PhysValid(def.velocity)) return -1;
    s.Append(def, nullptr, b2Vec2(0.0f, 0.0f));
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
    // The box starts inside out, so that combining it with the first child's box gives exactly
    // that box.
    box.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    box.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    for (int32_t child = 0; child < holder.shape->GetChildCount(); ++child) {
        b2AABB c;
        holder.shape->ComputeAABB(&c, xf, child);
        box.Combine(c);
    }
    auto group = std::make_unique<PhysParticleGroup>();
    group->flags = def.groupFlags;
    group->strength = def.strength;
    group->position = V(def.position);
    group->angle = def.angle;
    // Append only adds at the end, so the particles made below fill one unbroken range from here.
    group->first = s.Count();
    const float stride = s.Stride();
    // Grid lines lie on multiples of the stride in the world, not in the shape, so groups made
    // with the same stride share one lattice and a turned shape does not turn its grid. With a
    // stride of 0.5 and a lower bound of 1.2, the scan starts at 1.0.
    for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y;
         y += stride)
        for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x;
             x += stride) {
            const b2Vec2 p(x, y);
            // Box2D's edges and chains contain no point, so they yield no group. If the system
            // fills up midway, the group keeps the particles made so far.
            if (!holder.shape->TestPoint(xf, p) || s.Full()) continue;
            PhysParticleDef pd;
            pd.flags = def.flags;
            pd.position = P(p);
            // Velocity of a point on a turning body: with linear (1, 0), angular 2 and an offset
            // of (3, 0), the particle gets (1, 6).
            pd.velocity =
                P(V(def.linearVelocity) + b2Cross(def.angularVelocity, p - V(def.position)));
            pd.colour = def.colour;
            pd.userData = def.userData;
            // The rest point is the offset turned back into the group's own frame, matching the
            // position and angle stored above. The raw group pointer stays good when the owner
            // moves into the list, as the group itself does not move.
            s.Append(pd, group.get(), b2MulT(xf.q, p - xf.p));
            ++group->count;
        }
    // Nothing was appended in this case, so no particle is left pointing to the group dropped
    // here, and no group number is used up.
    if (group->count == 0) return nullptr;
    group->id = s.nextGroupId++;
    PhysParticles_MakeSprings(s, *group);
    s.groups.push_back(std::move(group));
    return s.groups.back().get();
}

// Only marks: the group and its indices stay readable until the next compaction, which frees the
// group once its count is zero.
void PhysParticles_DestroyGroup(PhysWorld* world, PhysParticleGroup* group) {
    PhysParticleSystem& s = System(world);
    for (int32_t i = group->first; i < group->first + group->count; ++i)
        s.flags[static_cast<size_t>(i)] |= PHYS_PARTICLE_ZOMBIE;
}

void PhysParticles_JoinGroups(PhysWorld* world, PhysParticleGroup* a, PhysParticleGroup* b) {
    PhysParticleSystem& s = System(world);
    // Without this, the loop below would skip all of the group's particles as b's and Reorder
    // would remove them.
    if (a == b) return;
    std::vector<int32_t> order;
    for (int32_t i = 0; i < s.Count(); ++i) {
        if (s.group[static_cast<size_t>(i)] == b) continue;
        order.push_back(i);
        // b's range is put in right after a's last particle to keep the joined group contiguous.
        // With a at 0 to 1, a loose particle at 2 and b at 3 to 4, the order is 0, 1, 3, 4, 2.
        if (i == a->first + a->count - 1)
            for (int32_t j = b->first; j < b->first + b->count; ++j)
                order.push_back(j);
    }
    // Must come after the order is built, which tests for b, and before Reorder, which rebuilds
    // the ranges from these pointers and frees b because none name it. Other particles' indices
    // may shift at once, not at the next step.
    for (int32_t j = b->first; j < b->first + b->count; ++j)
        s.group[static_cast<size_t>(j)] = a;
    s.Reorder(order);
    PhysParticles_ResetShape(s, *a);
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
        // Particles already marked are passed over, so the result counts only those newly marked;
        // the same call repeated before a step returns 0.
        if (!(s.flags[k] & PHYS_PARTICLE_ZOMBIE) && holder.shape->TestPoint(xf, s.position[k])) {
            s.flags[k] |= PHYS_PARTICLE_ZOMBIE;
            ++n;
        }
    }
    return n;
}

// A group marked for removal is still found until compaction. Keeping the number rather than the
// pointer lets a caller notice that a group has gone.
PhysParticleGroup* PhysParticles_FindGroup(const PhysWorld* world, uint64_t id) {
    for (const auto& g : System(world).groups)
        if (g->id == id) return g.get();
    return nullptr;
}

// Includes particles marked for removal but not yet compacted away.
int32_t PhysParticles_Count(const PhysWorld* world) {
    return System(world).Count();
}

// As in the other calls that take an index, i must lie from 0 to the count less one; it is not
// checked.
uint32_t PhysParticles_GetFlags(const PhysWorld* world, int32_t i) {
    return System(world).flags[static_cast<size_t>(i)];
}

// Replaces the whole word, so writing flags without the zombie bit before the next step keeps a
// marked particle. Setting the spring bit makes no springs here.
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
// Lowering the limit removes no particles; a negative one becomes 0.
void PhysParticles_SetMaxCount(PhysWorld* world, int32_t count) {
    System(world).maxCount = std::max(count, 0);
}
float PhysParticles_GetRadius(const PhysWorld* world) {
    return System(world).radius;
}
// A refused radius leaves the old one in place. Particles already made are not moved to suit a new
// one.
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
// A negative scale is accepted and turns gravity round, as the step multiplies the world's gravity
// by it.
void PhysParticles_SetGravityScale(PhysWorld* world, float scale) {
    if (PhysValid(scale)) System(world).gravityScale = scale;
}

uint64_t PhysParticleGroup_Id(const PhysParticleGroup* g) {
    return g->id;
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
// The mask picks out the rigid bit only when it goes from off to on: 0x3 over 0x1 gives 0x2, but
// 0x3 over 0x3 gives 0, so setting it again does not retake the shape.
void PhysParticleGroup_SetFlags(PhysWorld* world, PhysParticleGroup* g, uint32_t flags) {
    // A group made rigid keeps the shape it has now.
    if (flags & ~g->flags & PHYS_GROUP_RIGID) PhysParticles_ResetShape(System(world), *g);
    g->flags = flags;
}

float PhysParticleGroup_Mass(const PhysWorld* world, const PhysParticleGroup* g) {
    return System(world).Mass() * static_cast<float>(g->count);
}

// All particles weigh the same, so the plain mean of their positions is the centre of mass.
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

// Point masses about the group's centre, unlike a body's inertia, which is about its origin. Two
// particles of mass 1 at x = 0 and x = 2 give 1 + 1 = 2; a lone particle gives 0.
float PhysParticleGroup_Inertia(const PhysWorld* world, const PhysParticleGroup* g) {
    const PhysParticleSystem& s = System(world);
    const b2Vec2 c = V(PhysParticleGroup_Centre(world, g));
    float inertia = 0.0f;
    for (int32_t i = g->first; i < g->first + g->count; ++i)
        inertia += s.Mass() * b2DistanceSquared(s.position[static_cast<size_t>(i)], c);
    return inertia;
}

// Angular momentum about the centre, with the group's mean velocity taken out, over the inertia.
// If the two particles at x = 0 and x = 2 move at (0, -1) and (0, 1), the momentum is 2, the
// inertia 2 and the result 1 radian per second.
float PhysParticleGroup_AngularVelocity(const PhysWorld* world, const PhysParticleGroup* g) {
    const PhysParticleSystem& s = System(world);
    const float inertia = PhysParticleGroup_Inertia(world, g);
    // A lone particle, or several at one point, have no inertia to divide by, so their turn reads
    // as 0.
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

// The origin of the group's stored frame, which starts at the definition's position; it need not
// be the centre of its particles.
PhysVec PhysParticleGroup_Position(const PhysParticleGroup* g) {
    return P(g->position);
}

float PhysParticleGroup_Angle(const PhysParticleGroup* g) {
    return g->angle;
}
