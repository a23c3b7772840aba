// Joints: the nine kinds made from one description, their quantities read and written. A rope
// is a distance joint with only a maximum length; spring frequencies and damping ratios are
// kept beside the joint and turned into the engine's stiffness and damping.
#include <cfloat>

#include "platform/physics/box2d_internal.h"

namespace {

// What the layer keeps beside each joint, in the joint's user data.
struct JointExtra {
    // Needed because a rope and a distance joint are both e_distanceJoint to the engine, so its
    // type cannot tell them apart. It also decides which cast of the joint is valid.
    PhysJointKind kind;
    // Kept as given, since the engine holds only the stiffness derived from it. Zero means rigid
    // for distance and weld joints.
    float frequency;
    // Enters the engine's damping together with the frequency, so changing either one needs both.
    float dampingRatio;
};

// The getters and setters dereference the result unchecked, so a joint must have come through
// PhysWorld_CreateJoint and still own its extra. The const_cast is there because the engine's
// GetUserData is not const.
JointExtra* Extra(const b2Joint* j) {
    return reinterpret_cast<JointExtra*>(const_cast<b2Joint*>(j)->GetUserData().pointer);
}

// For changes the engine makes without waking the bodies; a sleeping pair would otherwise stay at
// the old length.
void WakeBodies(b2Joint* j) {
    j->GetBodyA()->SetAwake(true);
    j->GetBodyB()->SetAwake(true);
}

// A distance joint holds its length rigidly, or springs about it when a frequency is set.
void ApplyDistanceSpring(b2DistanceJoint* d, const JointExtra& e) {
    // Zero stiffness and damping stand for the rigid case. Otherwise the engine derives them from
    // the bodies' reduced mass: two bodies of mass 1 give 0.5, so frequency 1 and ratio 0.5 yield
    // stiffness of about 19.7 and damping of about 3.14.
    float stiffness = 0.0f, damping = 0.0f;
    if (e.frequency > 0.0f)
        b2LinearStiffness(stiffness, damping, e.frequency, e.dampingRatio, d->GetBodyA(),
                          d->GetBodyB());
    d->SetStiffness(stiffness);
    d->SetDamping(damping);
    // This is the rest length, not the present distance between the anchors. The rigid branches
    // below pin both limits to it.
    const float length = d->GetLength();
    if (e.frequency > 0.0f) {
        // The spring acts only while the minimum is below the maximum, so the range is opened
        // wide. The engine raises the minimum of 0 to its linear slop.
        d->SetMaxLength(FLT_MAX);
        d->SetMinLength(0.0f);
    } else if (length > d->GetMaxLength()) {
        // The engine clamps the minimum to the current maximum, so when the length grows the
        // maximum must go first. From 2..2 to 5, setting the minimum first would leave it at 2.
        d->SetMaxLength(length);
        d->SetMinLength(length);
    } else {
        // When the length shrinks the order turns round, because the maximum cannot go below the
        // current minimum. From 5..5 to 2, setting the maximum first would leave it at 5.
        d->SetMinLength(length);
        d->SetMaxLength(length);
    }
}

// Turns the stored frequency and ratio into engine values, using the masses the bodies have at
// this moment. It has to run again after either stored value or a distance joint's length changes.
// Kinds without a spring are left alone.
void ApplySpring(b2Joint* j, const JointExtra& e) {
    float stiffness = 0.0f, damping = 0.0f;
    switch (e.kind) {
    case PHYS_JOINT_DISTANCE:
        ApplyDistanceSpring(static_cast<b2DistanceJoint*>(j), e);
        return;
    case PHYS_JOINT_WHEEL:
        // No test for zero is needed here: a frequency of 0 gives zero stiffness and damping,
        // which leaves the wheel without a spring.
        b2LinearStiffness(stiffness, damping, e.frequency, e.dampingRatio, j->GetBodyA(),
                          j->GetBodyB());
        static_cast<b2WheelJoint*>(j)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(j)->SetDamping(damping);
        return;
    case PHYS_JOINT_WELD:
        // With zero stiffness the engine holds the weld's angle rigidly, so a frequency of 0 keeps
        // the zeros set above.
        if (e.frequency > 0.0f)
            b2AngularStiffness(stiffness, damping, e.frequency, e.dampingRatio, j->GetBodyA(),
                               j->GetBodyB());
        static_cast<b2WeldJoint*>(j)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(j)->SetDamping(damping);
        return;
    default:
        return;
    }
}

// Tests only that the numbers are finite; ranges are left to the cases in Create. Fields the
// chosen kind does not use are tested too, so callers must fill them with finite values.
bool ValidDef(const PhysJointDef& d) {
    const float values[] = {d.anchorA.x,    d.anchorA.y, d.anchorB.x, d.anchorB.y,      d.groundA.x,
                            d.groundA.y,    d.groundB.x, d.groundB.y, d.axis.x,         d.axis.y,
                            d.lower,        d.upper,     d.maxMotor,  d.motorSpeed,     d.frequency,
                            d.dampingRatio, d.ratio,     d.maxLength, d.referenceAngle, d.maxForce,
                            d.maxTorque};
    for (float v : values)
        if (!PhysValid(v)) return false;
    return true;
}

// The two kinds the engine can couple with a gear.
bool IsMotorKind(const b2Joint* j) {
    const b2JointType t = j->GetType();
    return t == e_revoluteJoint || t == e_prismaticJoint;
}

// Fills the engine's definition for the kind and lets the world build the joint. Null means the
// description was refused and already reported. Springs are not set here: PhysWorld_CreateJoint
// applies them once the extra exists. Anchors and axes come in world coordinates and are turned
// into body-local ones.
b2Joint* Create(b2World& w, const PhysJointDef& d) {
    b2Body* a = Body(d.bodyA);
    b2Body* b = Body(d.bodyB);
    switch (d.kind) {
    case PHYS_JOINT_DISTANCE: {
        b2DistanceJointDef def;
        // Takes the length from the distance between the anchors now, so the joint starts at rest.
        def.Initialize(a, b, V(d.anchorA), V(d.anchorB));
        def.collideConnected = d.collideConnected;
        return w.CreateJoint(&def);
    }
    case PHYS_JOINT_ROPE: {
        b2DistanceJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = a->GetLocalPoint(V(d.anchorA));
        def.localAnchorB = b->GetLocalPoint(V(d.anchorB));
        // The engine needs a positive length, so a maximum of 0 becomes b2_linearSlop. With a
        // minimum of 0 and no stiffness, the joint acts only when the bodies reach the maximum.
        def.maxLength = b2Max(d.maxLength, b2_linearSlop);
        def.minLength = 0.0f;
        def.length = def.maxLength;
        def.collideConnected = d.collideConnected;
        return w.CreateJoint(&def);
    }
    case PHYS_JOINT_REVOLUTE: {
        b2RevoluteJointDef def;
        def.Initialize(a, b, V(d.anchorA));
        def.lowerAngle = d.lower;
        def.upperAngle = d.upper;
        def.enableLimit = d.enableLimit;
        def.maxMotorTorque = d.maxMotor;
        def.motorSpeed = d.motorSpeed;
        def.enableMotor = d.enableMotor;
        def.collideConnected = d.collideConnected;
        return w.CreateJoint(&def);
    }
    case PHYS_JOINT_PRISMATIC: {
        b2PrismaticJointDef def;
        def.Initialize(a, b, V(d.anchorA), V(d.axis));
        def.lowerTranslation = d.lower;
        def.upperTranslation = d.upper;
        def.enableLimit = d.enableLimit;
        def.maxMotorForce = d.maxMotor;
        def.motorSpeed = d.motorSpeed;
        def.enableMotor = d.enableMotor;
        def.collideConnected = d.collideConnected;
        return w.CreateJoint(&def);
    }
    case PHYS_JOINT_PULLEY: {
        // Refuses zero and negative ratios as well as tiny ones, as the engine would assert on
        // them.
        if (!(d.ratio > b2_epsilon)) {
            PhysFail("ratio > b2_epsilon");
            return nullptr;
        }
        b2PulleyJointDef def;
        // The rope lengths are measured now and lengthA + ratio * lengthB is then held as a limit.
        // Lengths 3 and 4 with ratio 2 make 11, so when A runs out to 5, B is drawn in to 3.
        def.Initialize(a, b, V(d.groundA), V(d.groundB), V(d.anchorA), V(d.anchorB), d.ratio);
        def.collideConnected = d.collideConnected;
        return w.CreateJoint(&def);
    }
    case PHYS_JOINT_WHEEL: {
        b2WheelJointDef def;
        def.Initialize(a, b, V(d.anchorA), V(d.axis));
        def.enableMotor = d.enableMotor;
        def.maxMotorTorque = d.maxMotor;
        def.motorSpeed = d.motorSpeed;
        def.collideConnected = d.collideConnected;
        return w.CreateJoint(&def);
    }
    case PHYS_JOINT_WELD: {
        b2WeldJointDef def;
        def.Initialize(a, b, V(d.anchorA));
        // Must follow Initialize, which sets the bodies' current angle difference and would
        // overwrite this value.
        def.referenceAngle = d.referenceAngle;
        def.collideConnected = d.collideConnected;
        return w.CreateJoint(&def);
    }
    case PHYS_JOINT_FRICTION: {
        if (d.maxForce < 0.0f || d.maxTorque < 0.0f) {
            // When both values are negative, the force is the one reported.
            PhysFail(d.maxForce < 0.0f ? "b2IsValid(force) && force >= 0.0f"
                                       : "b2IsValid(torque) && torque >= 0.0f");
            return nullptr;
        }
        b2FrictionJointDef def;
        def.Initialize(a, b, V(d.anchorA));
        def.maxForce = d.maxForce;
        def.maxTorque = d.maxTorque;
        def.collideConnected = d.collideConnected;
        return w.CreateJoint(&def);
    }
    case PHYS_JOINT_GEAR: {
        // The null tests come first because IsMotorKind reads through the pointer. The gear keeps
        // plain pointers to both joints, so it must be destroyed before either of them.
        if (!d.joint1 || !d.joint2 || !IsMotorKind(Joint(d.joint1)) ||
            !IsMotorKind(Joint(d.joint2))) {
            PhysFail("joint type is revolute or prismatic");
            return nullptr;
        }
        // Zero is refused, but a negative ratio is allowed and reverses the coupling.
        if (!(d.ratio != 0.0f)) {
            PhysFail("ratio != 0.0f");
            return nullptr;
        }
        b2GearJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.joint1 = Joint(d.joint1);
        def.joint2 = Joint(d.joint2);
        def.ratio = d.ratio;
        def.collideConnected = false;
        return w.CreateJoint(&def);
    }
    }
    // Reached only when the kind matches none of the cases.
    PhysFail("joint type");
    return nullptr;
}

// Checks the order before the engine can assert on it; equal limits are allowed.
bool SetLimits(b2Joint* j, float lower, float upper) {
    if (!(lower <= upper)) return PhysFail("lower <= upper");
    if (j->GetType() == e_revoluteJoint)
        static_cast<b2RevoluteJoint*>(j)->SetLimits(lower, upper);
    else
        static_cast<b2PrismaticJoint*>(j)->SetLimits(lower, upper);
    return true;
}

} // namespace

// Checks the lock, the bodies and the numbers before touching the engine, so a null result means
// nothing was created. The null tests on the bodies must stay ahead of PhysBody_InWorld, and the
// bodies must differ because the engine asserts on it.
PhysJoint* PhysWorld_CreateJoint(PhysWorld* world, const PhysJointDef& d) {
    b2World& w = *PhysWorld_Engine(world);
    if (!PhysCheckUnlocked(&w)) return nullptr;
    if (!d.bodyA || !d.bodyB || !PhysBody_InWorld(d.bodyA, world) ||
        !PhysBody_InWorld(d.bodyB, world)) {
        PhysFail("bodyA->GetWorld() == this && bodyB->GetWorld() == this");
        return nullptr;
    }
    if (d.bodyA == d.bodyB) {
        PhysFail("def->bodyA != def->bodyB");
        return nullptr;
    }
    if (!ValidDef(d)) {
        PhysFail("def.IsValid()");
        return nullptr;
    }
    b2Joint* j = Create(w, d);
    if (!j) return nullptr;
    // Allocated only after the engine has built the joint, so a refused description leaks nothing.
    // The joint owns it until PhysWorld_DestroyJoint or PhysJoint_FreeExtra deletes it.
    auto* extra = new JointExtra{d.kind, d.frequency, d.dampingRatio};
    j->GetUserData().pointer = reinterpret_cast<uintptr_t>(extra);
    if (d.kind == PHYS_JOINT_DISTANCE || d.kind == PHYS_JOINT_WHEEL || d.kind == PHYS_JOINT_WELD)
        ApplySpring(j, *extra);
    return Handle(j);
}

bool PhysWorld_DestroyJoint(PhysWorld* world, PhysJoint* joint) {
    b2World& w = *PhysWorld_Engine(world);
    if (!PhysCheckUnlocked(&w)) return false;
    // The extra goes first, since its address is stored in the joint and DestroyJoint releases
    // that memory.
    delete Extra(Joint(joint));
    w.DestroyJoint(Joint(joint));
    return true;
}

void PhysJoint_FreeExtra(b2Joint* joint) {
    delete Extra(joint);
    // Clearing the pointer makes a second call harmless, because deleting null does nothing.
    joint->GetUserData().pointer = 0;
}

PhysJoint* PhysWorld_FirstJoint(PhysWorld* world) {
    return Handle(PhysWorld_Engine(world)->GetJointList());
}

PhysJoint* PhysJoint_Next(PhysJoint* joint) {
    return Handle(Joint(joint)->GetNext());
}

// Read from the extra, so a rope is reported as a rope and not as a distance joint.
PhysJointKind PhysJoint_Kind(const PhysJoint* joint) {
    return Extra(Joint(joint))->kind;
}

PhysBody* PhysJoint_BodyA(PhysJoint* joint) {
    return Handle(Joint(joint)->GetBodyA());
}

PhysBody* PhysJoint_BodyB(PhysJoint* joint) {
    return Handle(Joint(joint)->GetBodyB());
}

PhysVec PhysJoint_AnchorA(const PhysJoint* joint) {
    return P(Joint(joint)->GetAnchorA());
}

PhysVec PhysJoint_AnchorB(const PhysJoint* joint) {
    return P(Joint(joint)->GetAnchorB());
}

// Gives (0, 0) for a joint that is not a pulley, so the result alone does not show that the kind
// was wrong.
PhysVec PhysJoint_GroundAnchorA(const PhysJoint* joint) {
    if (Joint(joint)->GetType() != e_pulleyJoint) return PhysVec{0.0f, 0.0f};
    return P(static_cast<const b2PulleyJoint*>(Joint(joint))->GetGroundAnchorA());
}

PhysVec PhysJoint_GroundAnchorB(const PhysJoint* joint) {
    if (Joint(joint)->GetType() != e_pulleyJoint) return PhysVec{0.0f, 0.0f};
    return P(static_cast<const b2PulleyJoint*>(Joint(joint))->GetGroundAnchorB());
}

// The engine stores impulses, and invDt, one over the time step, turns them into forces: an
// impulse of 2 at 60 steps a second is 120.
PhysVec PhysJoint_ReactionForce(const PhysJoint* joint, float invDt) {
    return P(Joint(joint)->GetReactionForce(invDt));
}

float PhysJoint_ReactionTorque(const PhysJoint* joint, float invDt) {
    return Joint(joint)->GetReactionTorque(invDt);
}

// Returns false without reporting, and leaves *out alone, when the kind does not have the
// quantity. The return lines use the comma operator to store the value and then yield true. invDt
// matters only for motor torque and motor force.
bool PhysJoint_Get(const PhysJoint* joint, PhysJointValue value, float invDt, float* out) {
    const b2Joint* j = Joint(joint);
    const JointExtra& e = *Extra(j);
    // These casts are unchecked, so the kind must be tested before one is called.
    const auto rev = [j] { return static_cast<const b2RevoluteJoint*>(j); };
    const auto pri = [j] { return static_cast<const b2PrismaticJoint*>(j); };
    const auto whl = [j] { return static_cast<const b2WheelJoint*>(j); };
    const auto dis = [j] { return static_cast<const b2DistanceJoint*>(j); };
    const auto pul = [j] { return static_cast<const b2PulleyJoint*>(j); };
    const auto fri = [j] { return static_cast<const b2FrictionJoint*>(j); };
    const PhysJointKind k = e.kind;
    switch (value) {
    case PHYS_JV_MOTOR_SPEED:
        if (k == PHYS_JOINT_REVOLUTE) return *out = rev()->GetMotorSpeed(), true;
        if (k == PHYS_JOINT_PRISMATIC) return *out = pri()->GetMotorSpeed(), true;
        if (k == PHYS_JOINT_WHEEL) return *out = whl()->GetMotorSpeed(), true;
        return false;
    case PHYS_JV_JOINT_ANGLE:
        if (k == PHYS_JOINT_REVOLUTE) return *out = rev()->GetJointAngle(), true;
        return false;
    case PHYS_JV_REFERENCE_ANGLE:
        if (k == PHYS_JOINT_WELD)
            return *out = static_cast<const b2WeldJoint*>(j)->GetReferenceAngle(), true;
        return false;
    case PHYS_JV_MOTOR_TORQUE:
        if (k == PHYS_JOINT_REVOLUTE) return *out = rev()->GetMotorTorque(invDt), true;
        if (k == PHYS_JOINT_WHEEL) return *out = whl()->GetMotorTorque(invDt), true;
        return false;
    case PHYS_JV_MAX_MOTOR_TORQUE:
        if (k == PHYS_JOINT_REVOLUTE) return *out = rev()->GetMaxMotorTorque(), true;
        if (k == PHYS_JOINT_WHEEL) return *out = whl()->GetMaxMotorTorque(), true;
        return false;
    case PHYS_JV_TRANSLATION:
        if (k == PHYS_JOINT_PRISMATIC) return *out = pri()->GetJointTranslation(), true;
        if (k == PHYS_JOINT_WHEEL) return *out = whl()->GetJointTranslation(), true;
        return false;
    case PHYS_JV_JOINT_SPEED:
        if (k == PHYS_JOINT_PRISMATIC) return *out = pri()->GetJointSpeed(), true;
        // A wheel answers with its rotation speed here, whereas a prismatic joint gives its speed
        // along the axis.
        if (k == PHYS_JOINT_WHEEL) return *out = whl()->GetJointAngularSpeed(), true;
        return false;
    case PHYS_JV_MOTOR_FORCE:
        if (k == PHYS_JOINT_PRISMATIC) return *out = pri()->GetMotorForce(invDt), true;
        return false;
    case PHYS_JV_MAX_MOTOR_FORCE:
        if (k == PHYS_JOINT_PRISMATIC) return *out = pri()->GetMaxMotorForce(), true;
        return false;
    case PHYS_JV_LENGTH:
        // The rest length the joint aims for, not the current distance. A rope has no such value
        // and answers to PHYS_JV_MAX_LENGTH instead.
        if (k == PHYS_JOINT_DISTANCE) return *out = dis()->GetLength(), true;
        return false;
    case PHYS_JV_LENGTH_A:
        if (k == PHYS_JOINT_PULLEY) return *out = pul()->GetCurrentLengthA(), true;
        return false;
    case PHYS_JV_LENGTH_B:
        if (k == PHYS_JOINT_PULLEY) return *out = pul()->GetCurrentLengthB(), true;
        return false;
    // Both spring values come from the extra exactly as they were set, since the engine knows only
    // stiffness and damping.
    case PHYS_JV_DAMPING_RATIO:
        if (k == PHYS_JOINT_DISTANCE || k == PHYS_JOINT_WHEEL || k == PHYS_JOINT_WELD)
            return *out = e.dampingRatio, true;
        return false;
    case PHYS_JV_FREQUENCY:
        if (k == PHYS_JOINT_DISTANCE || k == PHYS_JOINT_WHEEL || k == PHYS_JOINT_WELD)
            return *out = e.frequency, true;
        return false;
    case PHYS_JV_LOWER_LIMIT:
        if (k == PHYS_JOINT_REVOLUTE) return *out = rev()->GetLowerLimit(), true;
        return false;
    case PHYS_JV_UPPER_LIMIT:
        if (k == PHYS_JOINT_REVOLUTE) return *out = rev()->GetUpperLimit(), true;
        return false;
    case PHYS_JV_LIMIT_ENABLED:
        // Flags travel as 1 or 0; PhysJoint_Set reads them back with a threshold of 0.5.
        if (k == PHYS_JOINT_REVOLUTE) return *out = rev()->IsLimitEnabled() ? 1.0f : 0.0f, true;
        return false;
    case PHYS_JV_MAX_LENGTH:
        if (k == PHYS_JOINT_ROPE) return *out = dis()->GetMaxLength(), true;
        return false;
    case PHYS_JV_MAX_TORQUE:
        if (k == PHYS_JOINT_FRICTION) return *out = fri()->GetMaxTorque(), true;
        return false;
    case PHYS_JV_MAX_FORCE:
        if (k == PHYS_JOINT_FRICTION) return *out = fri()->GetMaxForce(), true;
        return false;
    }
    return false;
}

// False has two meanings: a value out of range is reported through PhysFail, while a quantity the
// kind lacks, or one that can only be read, fails quietly.
bool PhysJoint_Set(PhysJoint* joint, PhysJointValue value, float v) {
    b2Joint* j = Joint(joint);
    JointExtra& e = *Extra(j);
    const PhysJointKind k = e.kind;
    if (!PhysValid(v)) return PhysFail("b2IsValid(value)");
    const auto rev = [j] { return static_cast<b2RevoluteJoint*>(j); };
    const auto pri = [j] { return static_cast<b2PrismaticJoint*>(j); };
    const auto whl = [j] { return static_cast<b2WheelJoint*>(j); };
    const auto dis = [j] { return static_cast<b2DistanceJoint*>(j); };
    const auto fri = [j] { return static_cast<b2FrictionJoint*>(j); };
    switch (value) {
    case PHYS_JV_MOTOR_SPEED:
        if (k == PHYS_JOINT_REVOLUTE) return rev()->SetMotorSpeed(v), true;
        if (k == PHYS_JOINT_PRISMATIC) return pri()->SetMotorSpeed(v), true;
        if (k == PHYS_JOINT_WHEEL) return whl()->SetMotorSpeed(v), true;
        return false;
    case PHYS_JV_MAX_MOTOR_TORQUE:
        if (k == PHYS_JOINT_REVOLUTE) return rev()->SetMaxMotorTorque(v), true;
        if (k == PHYS_JOINT_WHEEL) return whl()->SetMaxMotorTorque(v), true;
        return false;
    case PHYS_JV_MAX_MOTOR_FORCE:
        if (k == PHYS_JOINT_PRISMATIC) return pri()->SetMaxMotorForce(v), true;
        return false;
    case PHYS_JV_LENGTH:
        if (k != PHYS_JOINT_DISTANCE) return false;
        // SetLength moves only the rest length and raises it to the linear slop if smaller.
        // ApplySpring then reads it back and moves the limits, without which a rigid joint would
        // keep its old length.
        dis()->SetLength(v);
        ApplySpring(j, e);
        WakeBodies(j);
        return true;
    case PHYS_JV_DAMPING_RATIO:
    case PHYS_JV_FREQUENCY:
        if (k != PHYS_JOINT_DISTANCE && k != PHYS_JOINT_WHEEL && k != PHYS_JOINT_WELD) return false;
        (value == PHYS_JV_FREQUENCY ? e.frequency : e.dampingRatio) = v;
        // Both engine values are recomputed, as the damping depends on frequency and ratio alike.
        // Setting the frequency of a distance joint to 0 makes it rigid again at its rest length.
        ApplySpring(j, e);
        return true;
    case PHYS_JV_LOWER_LIMIT:
        if (k != PHYS_JOINT_REVOLUTE) return false;
        // The other limit is read from the joint, so moving both can depend on the order. From
        // 0..1 to 2..3 the upper must go first, since a lower limit of 2 above 1 is refused.
        return SetLimits(j, v, rev()->GetUpperLimit());
    case PHYS_JV_UPPER_LIMIT:
        if (k != PHYS_JOINT_REVOLUTE) return false;
        return SetLimits(j, rev()->GetLowerLimit(), v);
    case PHYS_JV_LIMIT_ENABLED:
        if (k != PHYS_JOINT_REVOLUTE) return false;
        rev()->EnableLimit(v > 0.5f);
        return true;
    case PHYS_JV_MAX_LENGTH:
        if (k != PHYS_JOINT_ROPE) return false;
        dis()->SetMaxLength(v);
        // Reads the maximum back because the engine may have raised it to the minimum. This keeps
        // length and maximum equal, as Create made them.
        dis()->SetLength(dis()->GetMaxLength());
        WakeBodies(j);
        return true;
    case PHYS_JV_MAX_TORQUE:
        if (k != PHYS_JOINT_FRICTION) return false;
        if (!(v >= 0.0f)) return PhysFail("b2IsValid(torque) && torque >= 0.0f");
        fri()->SetMaxTorque(v);
        return true;
    case PHYS_JV_MAX_FORCE:
        if (k != PHYS_JOINT_FRICTION) return false;
        if (!(v >= 0.0f)) return PhysFail("b2IsValid(force) && force >= 0.0f");
        fri()->SetMaxForce(v);
        return true;
    default:
        return false;
    }
}

// False, with nothing reported, for kinds without a motor.
bool PhysJoint_EnableMotor(PhysJoint* joint, bool flag) {
    b2Joint* j = Joint(joint);
    switch (Extra(j)->kind) {
    case PHYS_JOINT_REVOLUTE:
        static_cast<b2RevoluteJoint*>(j)->EnableMotor(flag);
        return true;
    case PHYS_JOINT_PRISMATIC:
        static_cast<b2PrismaticJoint*>(j)->EnableMotor(flag);
        return true;
    case PHYS_JOINT_WHEEL:
        static_cast<b2WheelJoint*>(j)->EnableMotor(flag);
        return true;
    default:
        return false;
    }
}

// Lets a caller find the gears that depend on a joint, which have to go before it does. The
// const_cast is needed because the engine's GetJoint1 and GetJoint2 are not const.
bool PhysJoint_GearUses(const PhysJoint* gear, const PhysJoint* joint) {
    const b2Joint* g = Joint(gear);
    if (g->GetType() != e_gearJoint) return false;
    auto* gj = static_cast<b2GearJoint*>(const_cast<b2Joint*>(g));
    return gj->GetJoint1() == Joint(joint) || gj->GetJoint2() == Joint(joint);
}
