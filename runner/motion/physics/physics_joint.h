// CPhysicsJoint: the record that gives a joint of a physics world its script id, and the
// numbered values scripts read and write.
#pragma once

#include <cstdint>

#include "platform/physics/physics_engine.h"

class CPhysicsWorld;

class CPhysicsJoint {
  public:
    CPhysicsWorld* world;
    PhysJoint* joint;
    int32_t id;

    // Value codes 0 to 24; 0 for a code that does not apply to the joint's kind.
    float GetValue(int32_t code) const;
    void SetValue(int32_t code, float value);
    void EnableMotor(bool flag);
};

CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByJoint(const PhysJoint* joint);
// Drops the records of a world's joints (the world is going).
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world);
