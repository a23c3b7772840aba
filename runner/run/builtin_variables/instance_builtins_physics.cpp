// Instance built-in variables of the instance's physics body: pixels and degrees for scripts,
// metres and radians in the body.
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/builtin_variables/builtin_setter_value.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"

#include <cmath>

namespace {

// Lets scripts read and write the physics body of an instance. GetBody and SetBody gather a
// Physics bundle on each access and pass it to a small reader or writer given as a template
// argument, so the checks for a missing body or world sit in one place and the readers can follow
// the pointers directly. Lengths are multiplied by the world's scale on the way in and divided by
// it on the way out, and per-frame speeds also involve the frame rate. Body flags and contact
// coordinates have templates of their own, with their own checks.
constexpr float kPi = 3.1415927f;

// What a physics row works on: the body and the scale of the current room's world.
struct Physics {
    // Kept beside the body because the world's contact count is asked for by instance.
    CInstance* instance;
    // Can be null, and its inner body pointer is tested separately, so both must be checked before
    // a reader runs.
    CPhysicsObject* body;
    CPhysicsWorld* world; // null without a room or without a world in it
    // Metres per pixel. It is 0 without a world, so a reader that divides by it has to sit in a
    // row with NeedsWorld set.
    float scale;
    // Turns a speed per second into a speed per frame and back.
    float fps;
};

// Dereferences i at once, so callers resolve self and reject null first. The bundle is built anew
// for each access and therefore follows a change of room.
Physics Physics_Of(CInstance* i) {
    CPhysicsWorld* world = Run_CurrentRoom ? Run_CurrentRoom->physicsWorld : nullptr;
    return Physics{i, i->physicsObject, world, world ? world->pixelToMetreScale : 0.0f,
                   static_cast<float>(g_FrameClock.GetFPS())};
}

// A getter of a body quantity; undefined without a body, and for the rows that need the
// world's scale also without a world.
template <float (*Read)(const Physics&), bool NeedsWorld>
bool GetBody(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    Physics p = Physics_Of(i);
    // Evaluation runs left to right, so the inner body is read only once p.body is known to be
    // non-null. Answering true with undefined is a successful read without a value; false is kept
    // for a self that is no instance.
    if (!p.body || !p.body->body || (NeedsWorld && !p.world)) {
        RValue_SetUndefined(out);
        return true;
    }
    InstanceBuiltin_Real(out, Read(p));
    return true;
}

// The result is false in every case, so a setter can return this call directly as its own failure.
bool ReportNoBody(const CInstance* i) {
    Error_Report("Can not set the physics property for object \"%s\", as physics have not been "
                 "enabled for this object.",
                 Object_GetName(i->object_index));
    return false;
}

// A setter of a body quantity. Rows that need the world's scale do nothing without a room and
// refuse a room without a world.
template <void (*Write)(const Physics&, float), bool NeedsWorld>
bool SetBody(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    Physics p = Physics_Of(i);
    if (NeedsWorld) {
        // The room has to be tested before the world: Physics_Of gives a null world in both cases,
        // and only this test separates the silent success from the error below.
        if (!Run_CurrentRoom) return true;
        if (!p.world) {
            Error_Report("Can not set any physics properties as physics has not been in this room.");
            return false;
        }
    }
    // Tested after the world, so in a room without physics a row that needs the world reports the
    // room's error even if the body is missing too.
    if (!p.body || !p.body->body) return ReportNoBody(i);
    Write(p, static_cast<float>(BuiltinSet_Real(value)));
    return true;
}

// A flag of the body, written through its setter.
template <void (*Write)(PhysBody*, bool)>
bool SetBodyFlag(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // No Physics bundle is built here, because a flag needs neither scale nor frame rate; the
    // write works without a world.
    if (!i->physicsObject || !i->physicsObject->body) return ReportNoBody(i);
    Write(i->physicsObject->body, BuiltinSet_Bool(BOOL_TEST_B4, value));
    return true;
}

// Gives the phy_active row a function of exactly the type that SetBodyFlag takes as its template
// argument.
void WriteEnabled(PhysBody* b, bool on) { PhysBody_SetEnabled(b, on); }

// Follows both pointers unchecked and relies on GetBody or SetBody having tested them.
const PhysBody* B(const Physics& p) { return p.body->body; }
// Radians to degrees: an angle of about 1.5708 becomes 90.
float Rotation(const Physics& p) { return PhysBody_GetAngle(B(p)) * 180.0f / kPi; }
// Metres to pixels: with a scale of 0.1, a body at 3.2 reads as 32.
float PositionX(const Physics& p) { return PhysBody_GetPosition(B(p)).x / p.scale; }
float PositionY(const Physics& p) { return PhysBody_GetPosition(B(p)).y / p.scale; }
float AngularVelocity(const Physics& p) {
    return PhysBody_GetAngularVelocity(B(p)) * 180.0f / kPi;
}
float LinearVelocityX(const Physics& p) { return PhysBody_GetLinearVelocity(B(p)).x / p.scale; }
float LinearVelocityY(const Physics& p) { return PhysBody_GetLinearVelocity(B(p)).y / p.scale; }
// Pixels per second divided by frames per second: at scale 0.1 and 60 frames per second, a
// velocity of 6 metres per second is 60 pixels per second, so 1 pixel per frame.
float SpeedX(const Physics& p) { return LinearVelocityX(p) / p.fps; }
float SpeedY(const Physics& p) { return LinearVelocityY(p) / p.fps; }
float AngularDamping(const Physics& p) { return PhysBody_GetAngularDamping(B(p)); }
float LinearDamping(const Physics& p) { return PhysBody_GetLinearDamping(B(p)); }
// Readers share one float signature, so yes and no are answered as 1 and 0.
float Bullet(const Physics& p) { return PhysBody_IsBullet(B(p)) ? 1.0f : 0.0f; }
float FixedRotation(const Physics& p) { return PhysBody_IsFixedRotation(B(p)) ? 1.0f : 0.0f; }
float Active(const Physics& p) { return PhysBody_IsEnabled(B(p)) ? 1.0f : 0.0f; }
float Mass(const Physics& p) { return PhysBody_GetMass(B(p)); }
float Inertia(const Physics& p) { return PhysBody_GetInertia(B(p)); }
float CentreX(const Physics& p) { return PhysBody_GetWorldCentre(B(p)).x / p.scale; }
float CentreY(const Physics& p) { return PhysBody_GetWorldCentre(B(p)).y / p.scale; }
// The length of the per-frame velocity: components of 3 and 4 give 5.
float Speed(const Physics& p) {
    float vx = SpeedX(p), vy = SpeedY(p);
    return std::sqrt(vx * vx + vy * vy);
}
float Dynamic(const Physics& p) {
    return PhysBody_GetType(B(p)) == PHYS_BODY_DYNAMIC ? 1.0f : 0.0f;
}
float Kinematic(const Physics& p) {
    return PhysBody_GetType(B(p)) == PHYS_BODY_KINEMATIC ? 1.0f : 0.0f;
}
// Inverted, since the body reports being awake.
float Sleeping(const Physics& p) { return PhysBody_IsAwake(B(p)) ? 0.0f : 1.0f; }
float PreviousX(const Physics& p) { return p.body->previousX / p.scale; }
float PreviousY(const Physics& p) { return p.body->previousY / p.scale; }
// Uses the world pointer itself and not just the scale, so its row must keep NeedsWorld true.
float ContactCount(const Physics& p) {
    return static_cast<float>(p.world->GetContactPointCount(p.instance));
}

// The number goes to SetAngle in the unit the script gave; no conversion happens here, unlike in
// Rotation.
void WriteRotation(const Physics& p, float v) { p.body->SetAngle(v); }
// The body takes both coordinates together, so the other one is read back from it. That value is
// already in metres and must not be scaled again.
void WritePositionX(const Physics& p, float v) {
    p.body->SetPosition(v * p.scale, PhysBody_GetPosition(B(p)).y);
}
void WritePositionY(const Physics& p, float v) {
    p.body->SetPosition(PhysBody_GetPosition(B(p)).x, v * p.scale);
}
void WriteAngularVelocity(const Physics& p, float v) { p.body->SetAngularVelocity(v); }
void WriteLinearVelocityX(const Physics& p, float v) {
    p.body->SetLinearVelocity(v * p.scale, PhysBody_GetLinearVelocity(B(p)).y);
}
void WriteLinearVelocityY(const Physics& p, float v) {
    p.body->SetLinearVelocity(PhysBody_GetLinearVelocity(B(p)).x, v * p.scale);
}
// The inverse of SpeedX: 2 pixels per frame at scale 0.1 and 60 frames per second is stored as 12
// metres per second.
void WriteSpeedX(const Physics& p, float v) {
    p.body->SetLinearVelocity(v * p.scale * p.fps, PhysBody_GetLinearVelocity(B(p)).y);
}
void WriteSpeedY(const Physics& p, float v) {
    p.body->SetLinearVelocity(PhysBody_GetLinearVelocity(B(p)).x, v * p.scale * p.fps);
}
// Damping has no length or angle in it, so it passes to the body unconverted.
void WriteAngularDamping(const Physics& p, float v) {
    PhysBody_SetAngularDamping(p.body->body, v);
}
void WriteLinearDamping(const Physics& p, float v) { PhysBody_SetLinearDamping(p.body->body, v); }

// One coordinate of the instance's i-th contact point or normal. A negative element is
// refused; an element without a contact leaves the out value as it was.
template <bool Normal, bool Y>
bool GetContact(VVObjectBase* self, int32_t arrayIndex, RValue* out) {
    // Indexed by the two template flags, where false is 0 and true is 1, so the error names the
    // variable the script used.
    static constexpr const char* kNames[2][2] = {{"phy_collision_x", "phy_collision_y"},
                                                 {"phy_col_normal_x", "phy_col_normal_y"}};
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    Physics p = Physics_Of(i);
    // The inner body is not tested, because only the world is queried here and it is asked by
    // instance.
    if (!p.body || !p.world) {
        RValue_SetUndefined(out);
        return true;
    }
    // Reached only with a body and a world; without them even a negative element reads as
    // undefined and raises no error.
    if (arrayIndex < 0) {
        Error_Report("Invalid index passed to %s %d", kNames[Normal][Y], arrayIndex);
        return false;
    }
    float x, y;
    bool found = Normal ? p.world->GetContactNormal(i, arrayIndex, &x, &y)
                        : p.world->GetContactPoint(i, arrayIndex, &x, &y);
    // x and y start uninitialised, so they may be read only after the query has found a contact.
    if (found) InstanceBuiltin_Real(out, Y ? y : x);
    return true;
}

// The true or false in a row must match its function: whatever uses the scale or the world needs
// true, or it would run with a scale of 0 or a null world.
constexpr InstanceBuiltinRow kRows[] = {
    {"phy_rotation", GetBody<Rotation, false>, SetBody<WriteRotation, false>},
    {"phy_position_x", GetBody<PositionX, true>, SetBody<WritePositionX, true>},
    {"phy_position_y", GetBody<PositionY, true>, SetBody<WritePositionY, true>},
    {"phy_angular_velocity", GetBody<AngularVelocity, false>,
     SetBody<WriteAngularVelocity, false>},
    {"phy_linear_velocity_x", GetBody<LinearVelocityX, true>, SetBody<WriteLinearVelocityX, true>},
    {"phy_linear_velocity_y", GetBody<LinearVelocityY, true>, SetBody<WriteLinearVelocityY, true>},
    {"phy_speed_x", GetBody<SpeedX, true>, SetBody<WriteSpeedX, true>},
    {"phy_speed_y", GetBody<SpeedY, true>, SetBody<WriteSpeedY, true>},
    {"phy_angular_damping", GetBody<AngularDamping, false>, SetBody<WriteAngularDamping, false>},
    {"phy_linear_damping", GetBody<LinearDamping, false>, SetBody<WriteLinearDamping, false>},
    {"phy_bullet", GetBody<Bullet, false>, SetBodyFlag<PhysBody_SetBullet>},
    {"phy_fixed_rotation", GetBody<FixedRotation, false>,
     SetBodyFlag<PhysBody_SetFixedRotation>},
    {"phy_active", GetBody<Active, false>, SetBodyFlag<WriteEnabled>},
    {"phy_mass", GetBody<Mass, false>, nullptr},
    {"phy_inertia", GetBody<Inertia, false>, nullptr},
    {"phy_com_x", GetBody<CentreX, true>, nullptr},
    {"phy_com_y", GetBody<CentreY, true>, nullptr},
    {"phy_speed", GetBody<Speed, true>, nullptr},
    {"phy_dynamic", GetBody<Dynamic, false>, nullptr},
    {"phy_kinematic", GetBody<Kinematic, false>, nullptr},
    {"phy_sleeping", GetBody<Sleeping, false>, nullptr},
    {"phy_position_xprevious", GetBody<PreviousX, true>, nullptr},
    {"phy_position_yprevious", GetBody<PreviousY, true>, nullptr},
    {"phy_collision_points", GetBody<ContactCount, true>, nullptr},
    {"phy_collision_x", GetContact<false, false>, nullptr},
    {"phy_collision_y", GetContact<false, true>, nullptr},
    {"phy_col_normal_x", GetContact<true, false>, nullptr},
    {"phy_col_normal_y", GetContact<true, true>, nullptr},
};

} // namespace

const InstanceBuiltinGroup g_InstancePhysicsRows{kRows, sizeof kRows / sizeof kRows[0]};
