// The rigid-body engine behind a room's physics world: worlds, bodies, fixtures, joints,
// contacts, queries and debug drawing, in metres and radians (y grows downwards). The engine's
// own types stay inside this layer; every call that the engine would refuse by aborting is
// refused here instead, through the assertion hook, and changes nothing.
#pragma once

#include <cstdint>

struct PhysWorld;
struct PhysBody;
struct PhysFixture;
struct PhysJoint;
struct PhysJointEdge;

struct PhysVec {
    float x;
    float y;
};

enum PhysBodyType : int32_t {
    PHYS_BODY_STATIC = 0,
    PHYS_BODY_KINEMATIC = 1,
    PHYS_BODY_DYNAMIC = 2,
};

enum PhysShapeKind : int32_t {
    PHYS_SHAPE_CIRCLE = 0,
    PHYS_SHAPE_EDGE = 1,
    PHYS_SHAPE_POLYGON = 2,
    PHYS_SHAPE_CHAIN = 3,
};

constexpr int32_t kPhysMaxPolygonVertices = 8;

// A shape by value: a circle (centre, radius), an edge (points 0 and 1), a polygon (3 to 8
// points, any order, convex hull taken) or a chain (open, or closed when loop is set).
struct PhysShape {
    PhysShapeKind kind = PHYS_SHAPE_CIRCLE;
    float radius = 0.0f;
    PhysVec centre{0.0f, 0.0f};
    const PhysVec* points = nullptr;
    int32_t count = 0;
    bool loop = false;
};

// Collision filter: 32-bit category and mask words and a 16-bit group.
struct PhysFilter {
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;
    int16_t group = 0;
};

struct PhysFixtureDef {
    PhysShape shape;
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool sensor = false;
    PhysFilter filter;
};

struct PhysBodyDef {
    PhysBodyType type = PHYS_BODY_STATIC;
    PhysVec position{0.0f, 0.0f};
    float angle = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    void* userData = nullptr;
};

// One contact as the engine reports it during a step: the two fixtures in the contact's order
// and its world manifold (points and normal in metres).
struct PhysContact {
    PhysFixture* a;
    PhysFixture* b;
    int32_t pointCount;
    PhysVec normal;
    PhysVec points[2];
};

// Receives the contacts of a step. Called while the world is locked: copy, change nothing.
class IPhysContactSink {
  public:
    virtual ~IPhysContactSink() = default;
    virtual void BeginContact(const PhysContact& contact) = 0;
    virtual void PostSolve(const PhysContact& contact) = 0;
};

struct PhysColour {
    float r;
    float g;
    float b;
};

// Receives the debug drawing of a world, in metres.
class IPhysDebugSink {
  public:
    virtual ~IPhysDebugSink() = default;
    virtual void DrawPolygon(const PhysVec* vertices, int32_t count, PhysColour colour) = 0;
    virtual void DrawSolidPolygon(const PhysVec* vertices, int32_t count, PhysColour colour) = 0;
    virtual void DrawCircle(PhysVec centre, float radius, PhysColour colour) = 0;
    virtual void DrawSolidCircle(PhysVec centre, float radius, PhysColour colour) = 0;
    virtual void DrawSegment(PhysVec p1, PhysVec p2, PhysColour colour) = 0;
    // A frame: its position and its x axis (cos, sin of the angle).
    virtual void DrawTransform(PhysVec position, PhysVec xAxis) = 0;
};

// Debug-draw flags of PhysWorld_DrawDebug.
enum : uint32_t {
    PHYS_DRAW_SHAPES = 0x1,
    PHYS_DRAW_JOINTS = 0x2,
    PHYS_DRAW_AABBS = 0x4,
    PHYS_DRAW_PAIRS = 0x8,
    PHYS_DRAW_CENTRES = 0x10,
};

// The hook that hears every refused call, with the failed condition's text. None at first.
void PhysEngine_SetAssertHook(void (*hook)(const char* text));

// Worlds.
PhysWorld* PhysWorld_Create(PhysVec gravity);
void PhysWorld_Destroy(PhysWorld* world);
bool PhysWorld_SetGravity(PhysWorld* world, PhysVec gravity);
PhysVec PhysWorld_GetGravity(const PhysWorld* world);
// Wakes every dynamic body.
void PhysWorld_WakeDynamicBodies(PhysWorld* world);
void PhysWorld_Step(PhysWorld* world, float dt, int32_t velocityIterations,
                    int32_t positionIterations);
void PhysWorld_ClearForces(PhysWorld* world);
void PhysWorld_SetContactSink(PhysWorld* world, IPhysContactSink* sink);
void PhysWorld_DrawDebug(PhysWorld* world, IPhysDebugSink* sink, uint32_t flags);
// The bodies, newest first.
PhysBody* PhysWorld_FirstBody(PhysWorld* world);
PhysBody* PhysBody_Next(PhysBody* body);
// Null when refused (non-finite values, negative damping, locked world).
PhysBody* PhysWorld_CreateBody(PhysWorld* world, const PhysBodyDef& def);
// Destroys the body with its fixtures, contacts and joints.
bool PhysWorld_DestroyBody(PhysWorld* world, PhysBody* body);

// Bodies.
bool PhysBody_InWorld(const PhysBody* body, const PhysWorld* world);
void* PhysBody_UserData(const PhysBody* body);
PhysBodyType PhysBody_GetType(const PhysBody* body);
bool PhysBody_SetType(PhysBody* body, PhysBodyType type);
PhysVec PhysBody_GetPosition(const PhysBody* body);
float PhysBody_GetAngle(const PhysBody* body);
bool PhysBody_SetTransform(PhysBody* body, PhysVec position, float angle);
PhysVec PhysBody_GetLinearVelocity(const PhysBody* body);
bool PhysBody_SetLinearVelocity(PhysBody* body, PhysVec velocity);
float PhysBody_GetAngularVelocity(const PhysBody* body);
bool PhysBody_SetAngularVelocity(PhysBody* body, float omega);
float PhysBody_GetLinearDamping(const PhysBody* body);
bool PhysBody_SetLinearDamping(PhysBody* body, float damping);
float PhysBody_GetAngularDamping(const PhysBody* body);
bool PhysBody_SetAngularDamping(PhysBody* body, float damping);
bool PhysBody_IsBullet(const PhysBody* body);
void PhysBody_SetBullet(PhysBody* body, bool flag);
bool PhysBody_IsFixedRotation(const PhysBody* body);
void PhysBody_SetFixedRotation(PhysBody* body, bool flag);
bool PhysBody_IsEnabled(const PhysBody* body);
bool PhysBody_SetEnabled(PhysBody* body, bool flag);
bool PhysBody_IsAwake(const PhysBody* body);
void PhysBody_SetAwake(PhysBody* body, bool flag);
float PhysBody_GetMass(const PhysBody* body);
// Rotational inertia about the body's origin.
float PhysBody_GetInertia(const PhysBody* body);
PhysVec PhysBody_GetWorldCentre(const PhysBody* body);
PhysVec PhysBody_GetWorldPoint(const PhysBody* body, PhysVec local);
PhysVec PhysBody_GetWorldVector(const PhysBody* body, PhysVec local);
// Forces and impulses act on dynamic bodies only and wake them.
bool PhysBody_ApplyForce(PhysBody* body, PhysVec force, PhysVec point);
bool PhysBody_ApplyLinearImpulse(PhysBody* body, PhysVec impulse, PhysVec point);
bool PhysBody_ApplyTorque(PhysBody* body, float torque);
bool PhysBody_ApplyAngularImpulse(PhysBody* body, float impulse);
// Mass, local centre and inertia about the body's origin.
bool PhysBody_SetMassData(PhysBody* body, float mass, PhysVec centre, float inertia);
void PhysBody_ResetMassData(PhysBody* body);
// Null when the shape or the values are refused.
PhysFixture* PhysBody_CreateFixture(PhysBody* body, const PhysFixtureDef& def);
bool PhysBody_DestroyFixture(PhysBody* body, PhysFixture* fixture);
// The fixtures, newest first.
PhysFixture* PhysBody_FirstFixture(PhysBody* body);
PhysFixture* PhysFixture_Next(PhysFixture* fixture);
PhysJointEdge* PhysBody_FirstJointEdge(PhysBody* body);
PhysJointEdge* PhysJointEdge_Next(PhysJointEdge* edge);
PhysJoint* PhysJointEdge_Joint(PhysJointEdge* edge);

// Fixtures.
PhysBody* PhysFixture_Body(PhysFixture* fixture);
bool PhysFixture_IsSensor(const PhysFixture* fixture);
PhysShapeKind PhysFixture_ShapeKind(const PhysFixture* fixture);
float PhysFixture_Radius(const PhysFixture* fixture);
// A circle's centre in the body's frame.
PhysVec PhysFixture_CircleCentre(const PhysFixture* fixture);
// A polygon's vertices in the body's frame (up to kPhysMaxPolygonVertices); 0 for other shapes.
int32_t PhysFixture_PolygonVertices(const PhysFixture* fixture, PhysVec* out);
float PhysFixture_GetDensity(const PhysFixture* fixture);
bool PhysFixture_SetDensity(PhysFixture* fixture, float density);
float PhysFixture_GetFriction(const PhysFixture* fixture);
void PhysFixture_SetFriction(PhysFixture* fixture, float friction);
float PhysFixture_GetRestitution(const PhysFixture* fixture);
void PhysFixture_SetRestitution(PhysFixture* fixture, float restitution);
PhysFilter PhysFixture_GetFilter(const PhysFixture* fixture);
void PhysFixture_SetFilter(PhysFixture* fixture, const PhysFilter& filter);
// The nearest hit of the segment p1..p2 (within the fraction) over the shape's children.
bool PhysFixture_RayCast(const PhysFixture* fixture, PhysVec p1, PhysVec p2, float maxFraction,
                         float* fraction, PhysVec* normal);
// Child 0 of a, placed at (position, angle), against child 0 of b at its body's place.
bool PhysFixture_TestOverlap(const PhysFixture* a, PhysVec position, float angle,
                             const PhysFixture* b);

// Joints.
enum PhysJointKind : int32_t {
    PHYS_JOINT_REVOLUTE = 1,
    PHYS_JOINT_PRISMATIC = 2,
    PHYS_JOINT_DISTANCE = 3,
    PHYS_JOINT_PULLEY = 4,
    PHYS_JOINT_GEAR = 6,
    PHYS_JOINT_WHEEL = 7,
    PHYS_JOINT_WELD = 8,
    PHYS_JOINT_FRICTION = 9,
    PHYS_JOINT_ROPE = 10,
};

// The values of a joint definition; positions in world metres, angles in radians. Each kind
// reads the fields it needs.
struct PhysJointDef {
    PhysJointKind kind = PHYS_JOINT_DISTANCE;
    PhysBody* bodyA = nullptr;
    PhysBody* bodyB = nullptr;
    bool collideConnected = false;
    PhysVec anchorA{0.0f, 0.0f};
    PhysVec anchorB{0.0f, 0.0f};
    PhysVec groundA{0.0f, 0.0f};
    PhysVec groundB{0.0f, 0.0f};
    PhysVec axis{1.0f, 0.0f};
    float lower = 0.0f;
    float upper = 0.0f;
    bool enableLimit = false;
    float maxMotor = 0.0f; // torque or force
    float motorSpeed = 0.0f;
    bool enableMotor = false;
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
    float ratio = 1.0f;
    float maxLength = 0.0f;
    float referenceAngle = 0.0f;
    float maxForce = 0.0f;
    float maxTorque = 0.0f;
    PhysJoint* joint1 = nullptr;
    PhysJoint* joint2 = nullptr;
};

// A joint's quantities, in the engine's units.
enum PhysJointValue : int32_t {
    PHYS_JV_MOTOR_SPEED,
    PHYS_JV_JOINT_ANGLE,
    PHYS_JV_REFERENCE_ANGLE,
    PHYS_JV_MOTOR_TORQUE,
    PHYS_JV_MAX_MOTOR_TORQUE,
    PHYS_JV_TRANSLATION,
    PHYS_JV_JOINT_SPEED,
    PHYS_JV_MOTOR_FORCE,
    PHYS_JV_MAX_MOTOR_FORCE,
    PHYS_JV_LENGTH,
    PHYS_JV_LENGTH_A,
    PHYS_JV_LENGTH_B,
    PHYS_JV_DAMPING_RATIO,
    PHYS_JV_FREQUENCY,
    PHYS_JV_LOWER_LIMIT,
    PHYS_JV_UPPER_LIMIT,
    PHYS_JV_LIMIT_ENABLED,
    PHYS_JV_MAX_LENGTH,
    PHYS_JV_MAX_TORQUE,
    PHYS_JV_MAX_FORCE,
};

// Null when refused (bodies of another world or the same body, bad values, locked world).
PhysJoint* PhysWorld_CreateJoint(PhysWorld* world, const PhysJointDef& def);
bool PhysWorld_DestroyJoint(PhysWorld* world, PhysJoint* joint);
// The joints, newest first.
PhysJoint* PhysWorld_FirstJoint(PhysWorld* world);
PhysJoint* PhysJoint_Next(PhysJoint* joint);
PhysJointKind PhysJoint_Kind(const PhysJoint* joint);
PhysBody* PhysJoint_BodyA(PhysJoint* joint);
PhysBody* PhysJoint_BodyB(PhysJoint* joint);
PhysVec PhysJoint_AnchorA(const PhysJoint* joint);
PhysVec PhysJoint_AnchorB(const PhysJoint* joint);
// A pulley's ground anchors; (0, 0) for other kinds.
PhysVec PhysJoint_GroundAnchorA(const PhysJoint* joint);
PhysVec PhysJoint_GroundAnchorB(const PhysJoint* joint);
PhysVec PhysJoint_ReactionForce(const PhysJoint* joint, float invDt);
float PhysJoint_ReactionTorque(const PhysJoint* joint, float invDt);
// False when the joint's kind has no such quantity.
bool PhysJoint_Get(const PhysJoint* joint, PhysJointValue value, float invDt, float* out);
// False when the kind has no such settable quantity or the value is refused.
bool PhysJoint_Set(PhysJoint* joint, PhysJointValue value, float v);
// True when the gear joint gears the joint (which must not go before the gear).
bool PhysJoint_GearUses(const PhysJoint* gear, const PhysJoint* joint);
// Revolute, prismatic and wheel joints; false for the others.
bool PhysJoint_EnableMotor(PhysJoint* joint, bool flag);
