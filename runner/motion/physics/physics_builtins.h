// The physics built-in functions and what their groups share.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsWorld;
class VVObjectBase;

// Registers every physics built-in.
void InitPhysicsFunctions();
void PhysicsBuiltins_AddWorldRows();
void PhysicsBuiltins_AddBodyRows();
void PhysicsBuiltins_AddJointRows();
void PhysicsBuiltins_AddParticleRows();

// The current room's world, or null (also without a room).
CPhysicsWorld* PhysicsBuiltins_World();
// Calls visit for every instance of the target that is not dead, deactivated or deferred.
void PhysicsBuiltins_ForEachTarget(int32_t target, VVObjectBase* self, VVObjectBase* other,
                                   void (*visit)(CInstance* instance, void* user), void* user);

extern const char* const kPhysicsNoRoom;
extern const char* const kPhysicsNoWorld;
extern const char* const kPhysicsNoBody;
