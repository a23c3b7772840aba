// Instance motion: the polar (speed, direction) and Cartesian (hspeed, vspeed) velocities kept
// in step, and one step of friction and gravity. Single precision throughout.
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_room.h"

namespace {

constexpr float kPi = 3.1415927f;

// The nearest whole number when within 0.0001 of it.
float Snap(float r) {
    // Removes trigonometric residue: direction 90 at speed 4 gives an hspeed near -0.0000002,
    // which becomes zero, so exact comparisons with zero work.
    float n = std::round(r);
    return std::fabs(r - n) < 0.0001f ? n : r;
}

} // namespace

void CInstance::ComputeSpeedDirection() {
    if (hspeed != 0.0f) {
        // y grows downwards while direction runs anticlockwise, hence the flipped angle: hspeed 3
        // and vspeed 3 give 45, stored as 315; vspeed -3 gives -45, stored as 45.
        float a = std::atan2(vspeed, hspeed) * 180.0f / kPi;
        direction = a <= 0.0f ? -a : 360.0f - a;
    } else if (vspeed > 0.0f) {
        direction = 270.0f;
    } else if (vspeed < 0.0f) {
        direction = 90.0f;
    }
    // Snapping comes first because it can round up to 360, which the remainder then turns into 0.
    direction = std::fmod(Snap(direction), 360.0f);
    speed = Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::ComputeHVSpeed() {
    float r = direction * kPi / 180.0f;
    hspeed = Snap(std::cos(r) * speed);
    vspeed = Snap(-std::sin(r) * speed);
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::SetHSpeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    ComputeSpeedDirection();
}

void CInstance::SetVSpeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    ComputeSpeedDirection();
}

void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    // A negative speed is kept and moves the instance backwards, until ComputeSpeedDirection next
    // derives a speed of zero or more.
    speed = value;
    ComputeHVSpeed();
}

void CInstance::SetDirection(float value) {
    // The remainder keeps the sign, so -90 needs the added turn to become 270, while 450 becomes
    // 90 directly.
    direction = std::fmod(value, 360.0f);
    if (direction < 0.0f) direction += 360.0f;
    ComputeHVSpeed();
}

void CInstance::AddMotion(float dir, float length) {
    float r = dir * kPi / 180.0f;
    hspeed += std::cos(r) * length;
    vspeed -= std::sin(r) * length;
    ComputeSpeedDirection();
}

void CInstance::ApplyFrictionGravity() {
    if (friction != 0.0f) {
        float s = speed;
        float n = s > 0.0f ? s - friction : s + friction;
        // Friction that would carry the speed past zero stops the instance: 2 with friction 3
        // gives -1, so 0. A speed of 0 stays 0, and negative friction accelerates.
        if ((s > 0.0f && n < 0.0f) || (s < 0.0f && n > 0.0f)) {
            speed = 0.0f;
            ComputeHVSpeed();
        } else if (s != 0.0f && n != s) {
            speed = n;
            ComputeHVSpeed();
        }
    }
    // Works on the components friction has just updated, so gravity is added to the slowed
    // velocity.
    if (gravity != 0.0f) {
        float r = gravity_direction * kPi / 180.0f;
        hspeed += std::cos(r) * gravity;
        vspeed -= std::sin(r) * gravity;
        ComputeSpeedDirection();
    }
}
