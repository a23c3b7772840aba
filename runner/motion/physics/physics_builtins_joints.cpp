// The physics built-ins of joints: the nine creators, the motor switch, the value codes and
// deletion.
#include <cstdio>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/motion/physics/physics_builtins.h"
#include "runner/motion/physics/physics_joint.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/objects/object.h"

namespace {

// Lets scripts join the bodies of two instances and work with the joints afterwards by id. All
// creators but the gear one run through the Creator template: Bodies finds and checks the two
// instances, a Fill function reads the other arguments into a PhysJointDef, and CreateJoint yields
// the number the script gets. The gear joint has its own function because it also needs two
// existing joints. Points and lengths are scaled to metres and angles turned into radians on the
// way in. A creator that stops early leaves -1 as its result.
constexpr float kPi = 3.1415927f;
const char* const kNoJoint = "A joint does not exist";

using Args = RValue*;

// Reads the id by range: -1 is self, -2 is other, 0 to 99999 is an object number, and anything
// else is looked up as an instance id. Null means nothing was found, and callers report it.
CInstance* FindInstance(int32_t id, VVObjectBase* self, VVObjectBase* other) {
    VVObjectBase* found = nullptr;
    if (id == -1) {
        found = self;
    } else if (id == -2) {
        found = other;
    } else if (id >= 0 && id < 100000) {
        CObject* o = Object_Get(id);
        // An object number stands for the first instance in the object's list; an object without
        // instances gives null.
        return o && o->instances.head ? o->instances.head->instance : nullptr;
    } else {
        return Instance_FindById(id);
    }
    // Self and other may be objects of another kind, so these two need the check before the cast.
    return found && found->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(found) : nullptr;
}

// The two instances' bodies and the world, with the creator's errors in their order.
bool Bodies(const char* prefix, VVObjectBase* self, VVObjectBase* other, Args a, PhysJointDef* def,
            CPhysicsWorld** world) {
    CInstance* inst[2];
    for (int32_t k = 0; k < 2; ++k) {
        // The id is kept so that the message can name the one that failed; the first failure ends
        // the call.
        const int32_t id = Arg_GetInt32(a, k);
        inst[k] = FindInstance(id, self, other);
        if (!inst[k]) {
            char text[256];
            std::snprintf(text, sizeof text, "Unable to find instance: %d", id);
            Error_Report("%s", text);
            return false;
        }
    }
    CPhysicsWorld* w = PhysicsBuiltins_World();
    // The world is compared as well, so a body that belongs to a different world is refused. With
    // no current world, a body that has one fails here too, and w decides which message is given.
    for (CInstance* i : inst)
        if (!i->physicsObject || !i->physicsObject->body || i->physicsObject->world != w) {
            if (w)
                Error_Report("%s: An instance does not have an associated physics representation",
                             prefix);
            else
                Error_Report("%s", kPhysicsNoWorld);
            return false;
        }
    // Gets here without a world only if both physics objects have a null world as well.
    if (!w) {
        Error_Report("%s", kPhysicsNoWorld);
        return false;
    }
    // Has to be set before the Fill function runs, because FillPulley reads both bodies.
    def->bodyA = inst[0]->physicsObject->body;
    def->bodyB = inst[1]->physicsObject->body;
    *world = w;
    return true;
}

// Reads arguments i and i + 1 as x and y. A scale of 1 leaves a direction as the script gave it.
PhysVec Pt(Args a, int32_t i, float s) {
    return PhysVec{Arg_GetFloat(a, i) * s, Arg_GetFloat(a, i + 1) * s};
}

// Fills the kind's fields from the arguments after the two instances (scale s).
using Fill = void (*)(PhysJointDef* d, Args a, float s);

// Like the other Fill functions, starts at argument 2, as 0 and 1 are the instances. Fields it
// does not set keep the definition's defaults.
void FillDistance(PhysJointDef* d, Args a, float s) {
    d->anchorA = Pt(a, 2, s);
    d->anchorB = Pt(a, 4, s);
    d->collideConnected = Arg_GetBool(a, 6);
}
void FillRope(PhysJointDef* d, Args a, float s) {
    d->anchorA = Pt(a, 2, s);
    d->anchorB = Pt(a, 4, s);
    // A length in pixels, so it is scaled like the anchors.
    d->maxLength = Arg_GetFloat(a, 6) * s;
    d->collideConnected = Arg_GetBool(a, 7);
}
void FillRevolute(PhysJointDef* d, Args a, float s) {
    d->anchorA = Pt(a, 2, s);
    // The limits go from degrees to radians with their sign kept: -45 becomes about -0.785 and 90
    // about 1.571.
    d->lower = Arg_GetFloat(a, 4) * kPi / 180.0f;
    d->upper = Arg_GetFloat(a, 5) * kPi / 180.0f;
    d->enableLimit = Arg_GetBool(a, 6);
    d->maxMotor = Arg_GetFloat(a, 7);
    d->motorSpeed = Arg_GetFloat(a, 8);
    d->enableMotor = Arg_GetBool(a, 9);
    d->collideConnected = Arg_GetBool(a, 10);
}
void FillPrismatic(PhysJointDef* d, Args a, float s) {
    d->anchorA = Pt(a, 2, s);
    // The axis is a direction and not a place, so it is not scaled to metres.
    d->axis = Pt(a, 4, 1.0f);
    // These limits are distances along the axis and are scaled, unlike the angles of the revolute
    // joint.
    d->lower = Arg_GetFloat(a, 6) * s;
    d->upper = Arg_GetFloat(a, 7) * s;
    d->enableLimit = Arg_GetBool(a, 8);
    d->maxMotor = Arg_GetFloat(a, 9);
    d->motorSpeed = Arg_GetFloat(a, 10);
    d->enableMotor = Arg_GetBool(a, 11);
    d->collideConnected = Arg_GetBool(a, 12);
}
void FillPulley(PhysJointDef* d, Args a, float s) {
    d->groundA = Pt(a, 2, s);
    d->groundB = Pt(a, 4, s);
    // The pulley's anchors are given in each body's own frame. They are scaled first, because the
    // body works in metres, and then turned into world points; the ground points above are taken
    // as world points already.
    d->anchorA = PhysBody_GetWorldPoint(d->bodyA, Pt(a, 6, s));
    d->anchorB = PhysBody_GetWorldPoint(d->bodyB, Pt(a, 8, s));
    d->ratio = Arg_GetFloat(a, 10);
    d->collideConnected = Arg_GetBool(a, 11);
}
void FillWheel(PhysJointDef* d, Args a, float s) {
    d->anchorA = Pt(a, 2, s);
    d->axis = Pt(a, 4, 1.0f);
    d->enableMotor = Arg_GetBool(a, 6);
    d->maxMotor = Arg_GetFloat(a, 7);
    d->motorSpeed = Arg_GetFloat(a, 8);
    d->frequency = Arg_GetFloat(a, 9);
    d->dampingRatio = Arg_GetFloat(a, 10);
    d->collideConnected = Arg_GetBool(a, 11);
}
void FillWeld(PhysJointDef* d, Args a, float s) {
    d->anchorA = Pt(a, 2, s);
    // Negated in the same way as the instance's angle in BindFixture, so that both turn the same
    // way: 90 becomes about -1.571.
    d->referenceAngle = -Arg_GetFloat(a, 4) * kPi / 180.0f;
    d->frequency = Arg_GetFloat(a, 5);
    d->dampingRatio = Arg_GetFloat(a, 6);
    d->collideConnected = Arg_GetBool(a, 7);
}
void FillFriction(PhysJointDef* d, Args a, float s) {
    d->anchorA = Pt(a, 2, s);
    // Force and torque limits are passed on without scaling.
    d->maxForce = Arg_GetFloat(a, 4);
    d->maxTorque = Arg_GetFloat(a, 5);
    d->collideConnected = Arg_GetBool(a, 6);
}

template <PhysJointKind Kind, Fill F>
void Creator(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t, Args a) {
    // Indexed by Kind, so the order must match the values of PhysJointKind; a new kind in the
    // middle needs an entry at the same place. The text is used only as the start of an error
    // message.
    static constexpr const char* kPrefix[] = {"",
                                              "physics_joint_revolute_create",
                                              "physics_joint_prismatic_create",
                                              "physics_joint_distance_create",
                                              "physics_joint_pulley_create",
                                              "",
                                              "physics_joint_gear_create",
                                              "physics_joint_wheel_create",
                                              "physics_joint_weld_create",
                                              "physics_joint_friction_create",
                                              "physics_rope_distance_create"};
    Result_SetReal(result, -1.0);
    PhysJointDef def;
    def.kind = Kind;
    CPhysicsWorld* w = nullptr;
    if (!Bodies(kPrefix[Kind], self, other, a, &def, &w)) return;
    // Runs only after Bodies has succeeded, since w is null and the bodies are unset until then.
    F(&def, a, w->pixelToMetreScale);
    Result_SetReal(result, w->CreateJoint(def));
}

void physics_joint_gear_create(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                               Args a) {
    Result_SetReal(result, -1.0);
    PhysJointDef def;
    def.kind = PHYS_JOINT_GEAR;
    CInstance* inst[2];
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t id = Arg_GetInt32(a, k);
        inst[k] = FindInstance(id, self, other);
        if (!inst[k]) {
            Error_Report("Unable to find instance: %d", id);
            return;
        }
    }
    // The same checks in the same order as in Bodies, done before the joints are looked up, so an
    // instance without a body is reported ahead of a missing joint.
    CPhysicsWorld* w = PhysicsBuiltins_World();
    for (CInstance* i : inst)
        if (!i->physicsObject || !i->physicsObject->body || i->physicsObject->world != w) {
            if (w)
                Error_Report("physics_joint_gear_create: An instance does not have an "
                             "associated physics representation");
            else
                Error_Report("%s", kPhysicsNoWorld);
            return;
        }
    CPhysicsJoint* j1 = PhysicsJoint_Find(Arg_GetInt32(a, 2));
    CPhysicsJoint* j2 = PhysicsJoint_Find(Arg_GetInt32(a, 3));
    if (!j1 || !j2) {
        Error_Report("%s", kNoJoint);
        return;
    }
    if (!w) {
        Error_Report("%s", kPhysicsNoWorld);
        return;
    }
    const auto geared = [](PhysJointKind k) {
        return k == PHYS_JOINT_REVOLUTE || k == PHYS_JOINT_PRISMATIC;
    };
    // Both joints must belong to the current world and be revolute or prismatic. Otherwise the
    // script gets -1 and nothing is reported.
    if (j1->world != w || j2->world != w || !geared(PhysJoint_Kind(j1->joint)) ||
        !geared(PhysJoint_Kind(j2->joint)))
        return;
    def.bodyA = inst[0]->physicsObject->body;
    def.bodyB = inst[1]->physicsObject->body;
    // The new joint refers to the two existing ones, which is why they must be found and checked
    // before this point.
    def.joint1 = j1->joint;
    def.joint2 = j2->joint;
    def.ratio = Arg_GetFloat(a, 4);
    Result_SetReal(result, w->CreateJoint(def));
}

// Reports an unknown id itself, so the callers simply do nothing on null.
CPhysicsJoint* JointArg(Args a) {
    CPhysicsJoint* j = PhysicsJoint_Find(Arg_GetInt32(a, 0));
    if (!j) Error_Report("%s", kNoJoint);
    return j;
}

void physics_joint_enable_motor(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (CPhysicsJoint* j = JointArg(a)) j->EnableMotor(Arg_GetBool(a, 1));
}

void physics_joint_get_value(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // For an unknown joint the result is not written here.
    if (CPhysicsJoint* j = JointArg(a)) Result_SetReal(result, j->GetValue(Arg_GetInt32(a, 1)));
}

void physics_joint_set_value(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (CPhysicsJoint* j = JointArg(a)) j->SetValue(Arg_GetInt32(a, 1), Arg_GetFloat(a, 2));
}

void physics_joint_delete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    const int32_t id = Arg_GetInt32(a, 0);
    CPhysicsWorld* w = PhysicsBuiltins_World();
    if (!w) {
        Error_Report("%s", kPhysicsNoWorld);
        return;
    }
    // The id goes straight to the world without JointArg, so the only error reported here is a
    // missing world.
    w->DestroyJoint(id);
}

// The counts include the two instances, so each is one above the highest index its Fill function
// reads: FillRevolute ends at argument 10, hence 11.
const BuiltinFunction kRows[] = {
    {"physics_joint_distance_create", Builtin_Fixed<7, Creator<PHYS_JOINT_DISTANCE, FillDistance>>,
     7},
    {"physics_joint_rope_create", Builtin_Fixed<8, Creator<PHYS_JOINT_ROPE, FillRope>>, 8},
    {"physics_joint_revolute_create", Builtin_Fixed<11, Creator<PHYS_JOINT_REVOLUTE, FillRevolute>>,
     11},
    {"physics_joint_prismatic_create",
     Builtin_Fixed<13, Creator<PHYS_JOINT_PRISMATIC, FillPrismatic>>, 13},
    {"physics_joint_pulley_create", Builtin_Fixed<12, Creator<PHYS_JOINT_PULLEY, FillPulley>>, 12},
    {"physics_joint_wheel_create", Builtin_Fixed<12, Creator<PHYS_JOINT_WHEEL, FillWheel>>, 12},
    {"physics_joint_weld_create", Builtin_Fixed<8, Creator<PHYS_JOINT_WELD, FillWeld>>, 8},
    {"physics_joint_friction_create", Builtin_Fixed<7, Creator<PHYS_JOINT_FRICTION, FillFriction>>,
     7},
    {"physics_joint_gear_create", Builtin_Fixed<5, physics_joint_gear_create>, 5},
    {"physics_joint_enable_motor", Builtin_Fixed<2, physics_joint_enable_motor>, 2},
    {"physics_joint_get_value", Builtin_Fixed<2, physics_joint_get_value>, 2},
    {"physics_joint_set_value", Builtin_Fixed<3, physics_joint_set_value>, 3},
    {"physics_joint_delete", Builtin_Fixed<1, physics_joint_delete>, 1},
};

} // namespace

void PhysicsBuiltins_AddJointRows() {
    Function_AddRows(kRows);
}
