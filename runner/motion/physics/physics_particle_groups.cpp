// The world's table of physics particle groups: slots reused lowest first, grown by half. A slot
// keeps its group's number, so a slot whose group has gone never names a newer group.
#include <cstddef>

#include "runner/motion/physics/physics_world.h"

PhysParticleGroup* CPhysicsWorld::ParticleGroup(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(particleGroups.size())) return nullptr;
    uint64_t& id = particleGroups[static_cast<std::size_t>(slot)];
    if (id == 0) return nullptr;
    PhysParticleGroup* group = PhysParticles_FindGroup(world, id);
    // A group whose last particle went is gone: its slot is free from then on.
    if (!group) id = 0;
    return group;
}

int32_t CPhysicsWorld::AddParticleGroup(PhysParticleGroup* group) {
    const int32_t n = static_cast<int32_t>(particleGroups.size());
    const uint64_t id = PhysParticleGroup_Id(group);
    for (int32_t slot = 0; slot < n; ++slot)
        if (!ParticleGroup(slot)) {
            particleGroups[static_cast<std::size_t>(slot)] = id;
            return slot;
        }
    particleGroups.resize(static_cast<std::size_t>((n * 3 + 3) / 2), 0);
    particleGroups[static_cast<std::size_t>(n)] = id;
    return n;
}
