// Joint records: ids, the registry, creation and destruction through the world, and the value
// codes in pixels and degrees.
#include "runner/motion/physics/physics_joint.h"

#include <map>

#include "runner/motion/physics/physics_world.h"

namespace {

// Gives engine joints ids and lets scripts read and write their values by number. A record ties an
// id to its joint and its world; CreateJoint adds one, and DestroyJoint and
// PhysicsJoint_ForgetWorld remove them. GetValue and SetValue share one table that says which
// engine quantity a code means, how it is scaled and whether it may be written. Lengths cross this
// boundary in pixels and limit angles in degrees, while the engine holds metres and radians.
constexpr float kPi = 3.1415927f;

struct Registry {
    std::map<int32_t, CPhysicsJoint*> records;
    int32_t lastId = 0;
    // Frees the records only; the engine joints they point to are not touched.
    ~Registry() {
        for (auto& [id, record] : records)
            delete record;
    }
};

Registry& Joints() {
    static Registry registry;
    return registry;
}

// How one code reads and writes: the quantity (per kind where it differs) and its scaling.
enum Unit { UNCHANGED, PIXELS, DEGREES };

struct CodeRow {
    PhysJointValue value;
    Unit unit;
    bool settable;
};

// The joint's kind matters for codes 8 and 15 only. Codes 0 to 6 are absent because GetValue
// answers them itself, which also makes them read-only: SetValue finds no row. On false, *row is
// not written.
bool CodeRowOf(int32_t code, PhysJointKind kind, CodeRow* row) {
    switch (code) {
    case 7:
        *row = {PHYS_JV_MOTOR_SPEED, UNCHANGED, true};
        return true;
    case 8:
        *row = {kind == PHYS_JOINT_WELD ? PHYS_JV_REFERENCE_ANGLE : PHYS_JV_JOINT_ANGLE, UNCHANGED,
                false};
        return true;
    case 9:
        *row = {PHYS_JV_MOTOR_TORQUE, UNCHANGED, false};
        return true;
    case 10:
        *row = {PHYS_JV_MAX_MOTOR_TORQUE, UNCHANGED, true};
        return true;
    case 11:
        *row = {PHYS_JV_TRANSLATION, PIXELS, false};
        return true;
    case 12:
        *row = {PHYS_JV_JOINT_SPEED, UNCHANGED, false};
        return true;
    case 13:
        *row = {PHYS_JV_MOTOR_FORCE, UNCHANGED, false};
        return true;
    case 14:
        *row = {PHYS_JV_MAX_MOTOR_FORCE, UNCHANGED, true};
        return true;
    // A pulley has two lengths, so this code reads its first and code 16 its second; neither can
    // be set. For other kinds the single length is writable.
    case 15:
        *row = {kind == PHYS_JOINT_PULLEY ? PHYS_JV_LENGTH_A : PHYS_JV_LENGTH, PIXELS,
                kind != PHYS_JOINT_PULLEY};
        return true;
    case 16:
        *row = {PHYS_JV_LENGTH_B, PIXELS, false};
        return true;
    case 17:
        *row = {PHYS_JV_DAMPING_RATIO, UNCHANGED, true};
        return true;
    case 18:
        *row = {PHYS_JV_FREQUENCY, UNCHANGED, true};
        return true;
    case 19:
        *row = {PHYS_JV_LOWER_LIMIT, DEGREES, true};
        return true;
    case 20:
        *row = {PHYS_JV_UPPER_LIMIT, DEGREES, true};
        return true;
    case 21:
        *row = {PHYS_JV_LIMIT_ENABLED, UNCHANGED, true};
        return true;
    case 22:
        *row = {PHYS_JV_MAX_LENGTH, PIXELS, true};
        return true;
    case 23:
        *row = {PHYS_JV_MAX_TORQUE, UNCHANGED, true};
        return true;
    case 24:
        *row = {PHYS_JV_MAX_FORCE, UNCHANGED, true};
        return true;
    default:
        return false;
    }
}

// Inverse of the step length that reaction forces and torques are worked out with: an updateSpeed
// of 60 means a step of 1/60 and gives about 60. A speed of zero or less gives 0 and avoids the
// division.
float InverseStep(const CPhysicsWorld* w) {
    return w->updateSpeed > 0 ? 1.0f / (1.0f / static_cast<float>(w->updateSpeed)) : 0.0f;
}

} // namespace

CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    auto it = Joints().records.find(id);
    return it == Joints().records.end() ? nullptr : it->second;
}

// Searches every record, since the map is keyed by id. Null means that the joint was never
// registered or its record is gone.
CPhysicsJoint* PhysicsJoint_FindByJoint(const PhysJoint* joint) {
    for (auto& [id, record] : Joints().records)
        if (record->joint == joint) return record;
    return nullptr;
}

// Drops the records of one world without destroying its engine joints. Records of other worlds
// keep their ids.
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world) {
    auto& records = Joints().records;
    for (auto it = records.begin(); it != records.end();) {
        if (it->second->world == world) {
            delete it->second;
            // erase returns the following entry, so the loop must not advance again here.
            it = records.erase(it);
        } else {
            ++it;
        }
    }
}

int32_t CPhysicsWorld::CreateJoint(const PhysJointDef& def) {
    // Sleeping bodies are woken so that the new joint acts on them at once.
    if (def.bodyA) PhysBody_SetAwake(def.bodyA, true);
    if (def.bodyB) PhysBody_SetAwake(def.bodyB, true);
    PhysJoint* joint = PhysWorld_CreateJoint(world, def);
    // A refused joint uses up no id and leaves no record.
    if (!joint) return -1;
    Registry& r = Joints();
    auto* record = new CPhysicsJoint{this, joint, ++r.lastId};
    r.records[record->id] = record;
    return record->id;
}

// An id that is unknown or belongs to another world changes nothing and returns false.
bool CPhysicsWorld::DestroyJoint(int32_t id) {
    CPhysicsJoint* record = PhysicsJoint_Find(id);
    if (!record || record->world != this) return false;
    // A gear must not outlive the joints it gears.
    for (PhysJoint* j = PhysWorld_FirstJoint(world); j;) {
        // Taken before j may be destroyed, as its link cannot be read afterwards.
        PhysJoint* next = PhysJoint_Next(j);
        if (PhysJoint_GearUses(j, record->joint)) {
            // The gear's own id stops being valid here too. A gear without a record is still
            // destroyed in the engine.
            if (CPhysicsJoint* gear = PhysicsJoint_FindByJoint(j)) {
                Joints().records.erase(gear->id);
                delete gear;
            }
            PhysWorld_DestroyJoint(world, j);
        }
        j = next;
    }
    // Erasing removes only the map entry; the record itself is still needed for its joint pointer
    // and is freed last.
    Joints().records.erase(id);
    PhysWorld_DestroyJoint(world, record->joint);
    delete record;
    return true;
}

// Codes 0 to 3 are the anchors in pixels, 4 to 6 the reaction force and torque, and the rest come
// from the table. An unknown code, or a value this kind of joint lacks, reads as 0, which looks
// the same as a real zero.
float CPhysicsJoint::GetValue(int32_t code) const {
    const float s = world->pixelToMetreScale;
    const float invDt = InverseStep(world);
    switch (code) {
    case 0:
        return PhysJoint_AnchorA(joint).x / s;
    case 1:
        return PhysJoint_AnchorA(joint).y / s;
    case 2:
        return PhysJoint_AnchorB(joint).x / s;
    case 3:
        return PhysJoint_AnchorB(joint).y / s;
    case 4:
        return PhysJoint_ReactionForce(joint, invDt).x;
    case 5:
        return PhysJoint_ReactionForce(joint, invDt).y;
    case 6:
        return PhysJoint_ReactionTorque(joint, invDt);
    default:
        break;
    }
    CodeRow row;
    float v = 0.0f;
    if (!CodeRowOf(code, PhysJoint_Kind(joint), &row) ||
        !PhysJoint_Get(joint, row.value, invDt, &v))
        return 0.0f;
    // The reverse of the scaling in SetValue. At a scale of 0.1, a length of 5 metres reads as 50,
    // and a limit of about 1.5708 radians reads as 90.
    if (row.unit == PIXELS) return v / s;
    if (row.unit == DEGREES) return v * 180.0f / kPi;
    return v;
}

void CPhysicsJoint::SetValue(int32_t code, float value) {
    CodeRow row;
    // Unknown and read-only codes are ignored without a report.
    if (!CodeRowOf(code, PhysJoint_Kind(joint), &row) || !row.settable) return;
    float v = value;
    if (row.unit == PIXELS) v = value * world->pixelToMetreScale;
    if (row.unit == DEGREES) v = value * kPi / 180.0f;
    float current = 0.0f;
    // This read shows whether the joint's kind has the value at all, and fetches the present state
    // for the test below.
    if (!PhysJoint_Get(joint, row.value, 0.0f, &current)) return;
    // Compares as on or off: with the limit on, writing 5 changes nothing and does not wake the
    // bodies.
    if (row.value == PHYS_JV_LIMIT_ENABLED && (current > 0.5f) == (v > 0.5f)) return;
    // Motor and limit changes can set a resting joint moving, and sleeping bodies would not
    // respond. Other values, such as damping ratio or frequency, are written without waking them.
    if (row.value == PHYS_JV_MOTOR_SPEED || row.value == PHYS_JV_MAX_MOTOR_TORQUE ||
        row.value == PHYS_JV_MAX_MOTOR_FORCE || row.value == PHYS_JV_LIMIT_ENABLED ||
        row.value == PHYS_JV_LOWER_LIMIT || row.value == PHYS_JV_UPPER_LIMIT) {
        PhysBody_SetAwake(PhysJoint_BodyA(joint), true);
        PhysBody_SetAwake(PhysJoint_BodyB(joint), true);
    }
    PhysJoint_Set(joint, row.value, v);
}

void CPhysicsJoint::EnableMotor(bool flag) {
    const PhysJointKind k = PhysJoint_Kind(joint);
    // Only these kinds are passed on; for others the call does nothing and their bodies are not
    // woken.
    if (k != PHYS_JOINT_REVOLUTE && k != PHYS_JOINT_PRISMATIC && k != PHYS_JOINT_WHEEL) return;
    PhysBody_SetAwake(PhysJoint_BodyA(joint), true);
    PhysBody_SetAwake(PhysJoint_BodyB(joint), true);
    PhysJoint_EnableMotor(joint, flag);
}
