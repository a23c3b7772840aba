// The world's table of physics particle groups: slots reused lowest first, grown by half.
#include <cstddef>

#include "runner/motion/physics/physics_world.h"

PhysParticleGroup* CPhysicsWorld::ParticleGroup(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(particleGroups.size())) return nullptr;
    PhysParticleGroup*& group = particleGroups[static_cast<std::size_t>(slot)];
    // A group whose last particle went is gone: its slot is free from then on.
    if (group && !PhysParticles_GroupExists(world, group)) group = nullptr;
    return group;
}

int32_t CPhysicsWorld::AddParticleGroup(PhysParticleGroup* group) {
    const int32_t n = static_cast<int32_t>(particleGroups.size());
    for (int32_t slot = 0; slot < n; ++slot)
        if (!ParticleGroup(slot)) {
            particleGroups[static_cast<std::size_t>(slot)] = group;
            return slot;
        }
    particleGroups.resize(static_cast<std::size_t>((n * 3 + 3) / 2), nullptr);
    particleGroups[static_cast<std::size_t>(n)] = group;
    return n;
}
