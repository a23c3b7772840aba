// The physics particles of a world: single particles and groups of them, stepped with the
// world's bodies (gravity, damping, a pressure that keeps particles apart, the behaviours their
// flags ask for, and collision with the world's fixtures, whose dynamic bodies they push).
// Indices shift as deleted particles are compacted away after a step.
#pragma once

#include <cstdint>

#include "platform/physics/physics_engine.h"

struct PhysParticleGroup;

// Particle flags the solver reads; a particle with none is water. The listener and filter bits
// (0x200, 0x4000 to 0x20000) ask for calls to listeners that no world installs for particles,
// so they are kept and read back and change nothing.
enum : uint32_t {
    PHYS_PARTICLE_ZOMBIE = 0x2,            // removed at the next step
    PHYS_PARTICLE_WALL = 0x4,              // stays where it is
    PHYS_PARTICLE_SPRING = 0x8,            // held at its distance to its neighbours in the group
    PHYS_PARTICLE_ELASTIC = 0x10,          // pulled back into its group's shape
    PHYS_PARTICLE_VISCOUS = 0x20,          // takes on its neighbours' velocity
    PHYS_PARTICLE_POWDER = 0x40,           // grains: friction with neighbours and fixtures
    PHYS_PARTICLE_TENSILE = 0x80,          // its neighbours hold on to it
    PHYS_PARTICLE_COLOUR_MIXING = 0x100,   // shares its colour with its mixing neighbours
    PHYS_PARTICLE_BARRIER = 0x400,         // with its group's barrier neighbours, a fence
    PHYS_PARTICLE_STATIC_PRESSURE = 0x800, // a pile of them keeps its spacing under load
    PHYS_PARTICLE_REACTIVE = 0x1000,       // held by a spring to every particle it touches
    PHYS_PARTICLE_REPULSIVE = 0x2000,      // pushes away particles of other groups
};

// Group flags the solver reads.
enum : uint32_t {
    PHYS_GROUP_SOLID = 0x1, // other particles do not come into it
    PHYS_GROUP_RIGID = 0x2, // the group moves as one body
};

struct PhysParticleColour {
    uint8_t r, g, b, a;
};

struct PhysParticleDef {
    uint32_t flags = 0;
    PhysVec position{0.0f, 0.0f};
    PhysVec velocity{0.0f, 0.0f};
    PhysParticleColour colour{0, 0, 0, 0};
    int32_t userData = 0;
};

// A group fills its shape (placed at position and angle) with particles on a grid.
struct PhysParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    PhysVec position{0.0f, 0.0f};
    float angle = 0.0f;
    PhysVec linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    PhysParticleColour colour{0, 0, 0, 0};
    float strength = 1.0f; // of its springs and elastic pull
    int32_t userData = 0;
    PhysShape shape;
};

// The new particle's index, or -1 (the system is full or the values are not finite).
int32_t PhysParticles_Create(PhysWorld* world, const PhysParticleDef& def);
// Null when the shape holds no particle or is refused.
PhysParticleGroup* PhysParticles_CreateGroup(PhysWorld* world, const PhysParticleGroupDef& def);
// Marks the group's particles for removal; the group goes with them.
void PhysParticles_DestroyGroup(PhysWorld* world, PhysParticleGroup* group);
// Moves b's particles into a, whose shape becomes the one they make now; b goes.
void PhysParticles_JoinGroups(PhysWorld* world, PhysParticleGroup* a, PhysParticleGroup* b);
// Marks the particles inside the shape (placed at position and angle) for removal; how many.
int32_t PhysParticles_DestroyInShape(PhysWorld* world, const PhysShape& shape, PhysVec position,
                                     float angle);
// The group of that number (PhysParticleGroup_Id), or null once it has gone: a group goes when
// its last particle goes, and its number is never given to another group.
PhysParticleGroup* PhysParticles_FindGroup(const PhysWorld* world, uint64_t id);

int32_t PhysParticles_Count(const PhysWorld* world);
uint32_t PhysParticles_GetFlags(const PhysWorld* world, int32_t i);
void PhysParticles_SetFlags(PhysWorld* world, int32_t i, uint32_t flags);
PhysVec PhysParticles_GetPosition(const PhysWorld* world, int32_t i);
PhysVec PhysParticles_GetVelocity(const PhysWorld* world, int32_t i);
PhysParticleColour PhysParticles_GetColour(const PhysWorld* world, int32_t i);
int32_t PhysParticles_GetUserData(const PhysWorld* world, int32_t i);

// Settings.
int32_t PhysParticles_GetMaxCount(const PhysWorld* world);
void PhysParticles_SetMaxCount(PhysWorld* world, int32_t count);
float PhysParticles_GetRadius(const PhysWorld* world);
void PhysParticles_SetRadius(PhysWorld* world, float radius);
float PhysParticles_GetDensity(const PhysWorld* world);
void PhysParticles_SetDensity(PhysWorld* world, float density);
float PhysParticles_GetDamping(const PhysWorld* world);
void PhysParticles_SetDamping(PhysWorld* world, float damping);
float PhysParticles_GetGravityScale(const PhysWorld* world);
void PhysParticles_SetGravityScale(PhysWorld* world, float scale);

// Groups: their number, their range of particle indices, flags and motion.
uint64_t PhysParticleGroup_Id(const PhysParticleGroup* group);
int32_t PhysParticleGroup_First(const PhysParticleGroup* group);
int32_t PhysParticleGroup_Count(const PhysParticleGroup* group);
uint32_t PhysParticleGroup_GetFlags(const PhysParticleGroup* group);
// Setting the rigid flag freezes the group's present shape.
void PhysParticleGroup_SetFlags(PhysWorld* world, PhysParticleGroup* group, uint32_t flags);
float PhysParticleGroup_Mass(const PhysWorld* world, const PhysParticleGroup* group);
float PhysParticleGroup_Inertia(const PhysWorld* world, const PhysParticleGroup* group);
PhysVec PhysParticleGroup_Centre(const PhysWorld* world, const PhysParticleGroup* group);
PhysVec PhysParticleGroup_LinearVelocity(const PhysWorld* world, const PhysParticleGroup* group);
float PhysParticleGroup_AngularVelocity(const PhysWorld* world, const PhysParticleGroup* group);
PhysVec PhysParticleGroup_Position(const PhysParticleGroup* group);
float PhysParticleGroup_Angle(const PhysParticleGroup* group);
