// The contact points a physics world recorded for its instances in the last step.
#include "runner/motion/physics_world.h"

// Gives the range of indexes the getters accept: 0 to the count minus one.
int32_t CPhysicsWorld::GetContactCount(const CInstance* instance) const {
    int32_t count = 0;
    for (const PhysicsContact& c : contacts)
        if (c.instance == instance) ++count;
    return count;
}

const PhysicsContact* CPhysicsWorld::FindContact(const CInstance* instance, int32_t i) const {
    if (i < 0) return nullptr;
    // The index drops only on a contact of this instance. With contacts of A, B, A, index 1 for A
    // gives the third entry.
    for (const PhysicsContact& c : contacts)
        if (c.instance == instance && i-- == 0) return &c;
    return nullptr;
}

bool CPhysicsWorld::GetContactPoint(const CInstance* instance, int32_t i, float* px,
                                    float* py) const {
    const PhysicsContact* c = FindContact(instance, i);
    // The outputs stay untouched when there is no such contact.
    if (!c) return false;
    *px = c->x / pixelToMetreScale;
    *py = c->y / pixelToMetreScale;
    return true;
}

// Unlike the point, the normal is a direction, so it is not divided by the scale.
bool CPhysicsWorld::GetContactNormal(const CInstance* instance, int32_t i, float* nx,
                                     float* ny) const {
    const PhysicsContact* c = FindContact(instance, i);
    if (!c) return false;
    *nx = c->normalX;
    *ny = c->normalY;
    return true;
}
