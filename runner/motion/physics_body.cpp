// An instance's body record: its motion setters and centre of mass.
#include "runner/motion/physics_world.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

} // namespace

void CPhysicsObject::SetAngularVelocity(float degrees) {
    // Stored in radians: 180 degrees becomes pi.
    angularVelocity = degrees * kPi / 180.0f;
    if (angularVelocity != 0.0f) awake = true;
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    linearVelocityX = vx;
    linearVelocityY = vy;
    // A zero velocity leaves the awake flag as it was; it does not put the body to sleep.
    if (vx != 0.0f || vy != 0.0f) awake = true;
}

void CPhysicsObject::SetPosition(float px, float py) {
    positionX = px;
    positionY = py;
    awake = true;
}

void CPhysicsObject::SetRotation(float degrees) {
    angle = degrees * kPi / 180.0f;
    awake = true;
}

// Rotates the local centre by the angle, then adds the position: centre (2, 0) at a quarter turn
// on a body at (5, 5) gives (5, 7).
void CPhysicsObject::GetWorldCentre(float* cx, float* cy) const {
    float c = std::cos(angle), s = std::sin(angle);
    *cx = positionX + c * localCentreX - s * localCentreY;
    *cy = positionY + s * localCentreX + c * localCentreY;
}
