// The physics built-ins' refusals and queries: fixture shapes checked before they reach the
// engine, missing rooms and worlds, bodies moved by forces and setters, NaN refused, overlap
// tests, fixture removal and ray casts.
#include <cmath>
#include <limits>

#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/variables/variable_names.h"
#include "runner/motion/physics/physics_error_hook.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "tests/motion/physics_fixture.h"

namespace {

// Drives the physics built-ins by name and checks the returned number or the error text, then
// looks at the engine's bodies to see what really happened. The usual path is to create a fixture,
// give it a shape and its properties, and bind it to an instance, which then has a physics object
// holding a body. Instances are placed in pixels and bodies in metres, a tenth as large in the
// entered room. Some refusals come from the built-ins and others from engine asserts, which arrive
// as errors while a global hook is set; tests that set it must clear it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Walks the engine's own list of bodies, so it also notices one that no instance refers to.
int32_t BodyCount(CPhysicsWorld* world) {
    int32_t n = 0;
    for (PhysBody* b = PhysWorld_FirstBody(world->world); b; b = PhysBody_Next(b))
        ++n;
    return n;
}

// Adds points one at a time and keeps the last reply, then tries to bind the result. This
// separates errors found while a shape is being built from those found at the bind.
TEST_F(PhysicsTest, PolygonPointsAreCheckedAsTheyCome) {
    Enter();
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        const char* lastError; // of the last point
        bool binds;
    };
    const Case cases[] = {
        {"clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, "", true},
        {"anticlockwise", {{0, 0}, {0, 10}, {10, 10}}, "concave", false},
        {"nine points",
         {{0, -10}, {7, -7}, {10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {-8, -6}},
         "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 "
         "points",
         true},
        {"two points", {{0, 0}, {10, 0}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, deleted at the end of the loop, so that no points carry
        // over.
        const double f = Value(nullptr, "physics_fixture_create", {});
        Value(nullptr, "physics_fixture_set_polygon_shape", {f});
        std::string error;
        for (auto [x, y] : c.points)
            error = Call(nullptr, "physics_fixture_add_point", {f, x, y});
        // A marker rather than the whole text, because the real message contains the fixture's
        // number, which is known only at run time.
        if (std::string(c.lastError) == "concave") {
            EXPECT_EQ(error, "ERROR: The polygon shape for fixture " + std::to_string(int(f)) +
                                 " is concave or ordered anti-clockwise");
        } else {
            EXPECT_EQ(error, c.lastError);
        }
        const int32_t before = BodyCount(World());
        const std::string bind = Call(nullptr, "physics_fixture_bind", {f, kLonerId});
        // The first case gives the instance its body. Later cases meet a count of 1 and must leave
        // it there: a further fixture joins the existing body instead of making another. The
        // nine-point case still binds, with the eight points accepted before the refusal.
        EXPECT_EQ(BodyCount(World()), before + (c.binds && before == 0 ? 1 : 0));
        if (std::string(c.name) == "two points") {
            EXPECT_EQ(bind, "Too few vertices in polygon shape fixture for obj_loner");
        }
        Value(nullptr, "physics_fixture_delete", {f});
    }
    EXPECT_EQ(Call(nullptr, "physics_fixture_set_density", {999, 1}),
              "The physics fixture does not exist");
    // A point needs a shape to belong to, so adding one to a new fixture is refused.
    const double f = Value(nullptr, "physics_fixture_create", {});
    EXPECT_EQ(Call(nullptr, "physics_fixture_add_point", {f, 0, 0}),
              "physics_fixture_add_point called without shape having been set");
}

TEST_F(PhysicsTest, ShapesTheEngineRefusesMakeNoFixture) {
    Enter();
    // From here a failed engine assert comes back as the call's error, with the failed condition
    // as its text.
    Physics_SetErrorHook();
    // A closed chain whose points coincide, and a polygon whose points lie on one line.
    const double chain = Value(nullptr, "physics_fixture_create", {});
    Value(nullptr, "physics_fixture_set_chain_shape", {chain, 1});
    for (int k = 0; k < 3; ++k)
        Value(nullptr, "physics_fixture_add_point", {chain, 5, 5});
    EXPECT_EQ(Call(nullptr, "physics_fixture_bind", {chain, kLonerId}),
              "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop ");
    const double line = Value(nullptr, "physics_fixture_create", {});
    Value(nullptr, "physics_fixture_set_polygon_shape", {line});
    // The points (0,0), (10,0) and (20,0) enclose no area. Adding them is let through, and the
    // engine refuses the polygon at the bind.
    for (int k = 0; k < 3; ++k)
        Call(nullptr, "physics_fixture_add_point", {line, 10.0 * k, 0});
    EXPECT_EQ(Call(nullptr, "physics_fixture_bind", {line, kLonerId}), "m >= 3 ");
    // None of the refused binds may leave an empty body behind.
    EXPECT_EQ(BodyCount(World()), 0);
    const double box = Value(nullptr, "physics_fixture_create", {});
    Value(nullptr, "physics_fixture_set_box_shape", {box, 10, 10});
    // The setter accepts a negative density, and the refusal comes at the bind. The same fixture
    // is then corrected and bound, which shows that a refusal does not spoil it.
    Value(nullptr, "physics_fixture_set_density", {box, -1});
    EXPECT_EQ(Call(nullptr, "physics_fixture_bind", {box, kLonerId}),
              "b2IsValid(density) && density >= 0.0f ");
    Value(nullptr, "physics_fixture_set_density", {box, 0});
    Value(nullptr, "physics_fixture_set_kinematic", {box});
    // Returns index 0, the first on the body, so the failed attempts used up no index.
    EXPECT_EQ(Value(nullptr, "physics_fixture_bind", {box, kLonerId}), 0);
    EXPECT_EQ(PhysBody_GetType(Instance(kLonerId)->physicsObject->body), PHYS_BODY_KINEMATIC);
    // The hook is global and would otherwise stay set for the tests that follow.
    PhysEngine_SetAssertHook(nullptr);
    // Stepping shows that the world still runs after the refusals.
    Step(5);
}

TEST_F(PhysicsTest, NaNLeavesTheBodyWhereItWas) {
    Enter();
    Bind(kBallId, 10, 1);
    CInstance* ball = Instance(kBallId);
    PhysBody* body = ball->physicsObject->body;
    Value(ball, "physics_apply_impulse", {100, 100, kNaN, 0}); // refused quietly
    ball->physicsObject->SetPosition(float(kNaN), 1);
    // The instance's 100 pixels are 10 metres, and the body has kept them.
    EXPECT_FLOAT_EQ(PhysBody_GetPosition(body).x, 10);
    // The same impulse is now tried with the hook set: the refusal is the same, but it is
    // reported.
    Physics_SetErrorHook();
    EXPECT_EQ(Call(ball, "physics_apply_impulse", {100, 100, kNaN, 0}), "impulse.IsValid() ");
    EXPECT_EQ(Call(ball, "physics_world_gravity", {kNaN, 0}), "gravity.IsValid() ");
    PhysEngine_SetAssertHook(nullptr);
    // A NaN that had got into the body or the gravity would spread to position and velocity during
    // these steps.
    Step(10);
    EXPECT_FLOAT_EQ(ball->x, 100);
    EXPECT_FLOAT_EQ(PhysBody_GetLinearVelocity(body).x, 0);
}

TEST_F(PhysicsTest, ForcesAndImpulsesMoveTheCaller) {
    Enter();
    // Without gravity, the velocity changes measured below come from the calls alone.
    Value(nullptr, "physics_world_gravity", {0, 0});
    Bind(kBallId, 10, 1);
    CInstance* ball = Instance(kBallId);
    PhysBody* body = ball->physicsObject->body;
    const float mass = PhysBody_GetMass(body); // pi r^2 x density, r = 1 m
    // A radius of 10 pixels is 1 metre, so the mass is pi x 1 x 1.
    EXPECT_NEAR(mass, 3.1415927f, 1e-4);
    // An impulse through the centre changes the velocity by impulse / mass.
    Value(ball, "physics_apply_impulse", {100, 100, 6, 0});
    // 6 / 3.1416 is about 1.91 metres a second. The point of attack is the ball's centre, so no
    // spin results.
    EXPECT_NEAR(PhysBody_GetLinearVelocity(body).x, 6 / mass, 1e-5);
    EXPECT_NEAR(PhysBody_GetAngularVelocity(body), 0, 1e-6);
    Value(ball, "physics_apply_angular_impulse", {2});
    EXPECT_NEAR(PhysBody_GetAngularVelocity(body), 2 / PhysBody_GetInertia(body), 1e-5);
    // A force for one step of 1/60 s adds force x dt / mass.
    const float before = PhysBody_GetLinearVelocity(body).y;
    Value(ball, "physics_apply_force", {ball->x, ball->y, 0, 60});
    Step(1);
    EXPECT_NEAR(PhysBody_GetLinearVelocity(body).y - before, 60 / 60.0f / mass, 1e-4);
    EXPECT_EQ(Call(Instance(kLonerId), "physics_apply_torque", {1}),
              "The instance does not have an associated physics representation");
}

TEST_F(PhysicsTest, MissingRoomsWorldsAndFixtures) {
    Enter();
    Room_Start(1, false); // rm_plain has no world
    ASSERT_EQ(World(), nullptr);
    // Creating a fixture works without a world; it is the calls below that need one.
    const double f = Value(nullptr, "physics_fixture_create", {});
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        const char* error;
    };
    // The wording differs between built-ins, some putting their own name in front, so each text is
    // compared whole.
    const Case cases[] = {
        {"physics_world_gravity",
         {0, 1},
         "The current room does not have a physics world representation"},
        {"physics_pause_enable",
         {1},
         "physics_pause_enable() The current room does not have a physics world representation"},
        {"physics_fixture_bind",
         {f, -3},
         "Cannot bind a fixture if no physics world exists for the current room"},
        {"physics_fixture_set_circle_shape",
         {f, 4},
         "The current room does not have a physics world representation"},
        {"physics_joint_delete",
         {1},
         "The current room does not have a physics world representation"},
        {"physics_raycast",
         {0, 0, 1, 1, -3},
         "physics_raycast() :: The current room does not have a physics world representation"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(nullptr, c.name, c.args), c.error) << c.name;
    // Gives the running room a world at 0.05 metres a pixel. Its gravity starts at 10 along y,
    // without a call to set it.
    Value(nullptr, "physics_world_create", {0.05});
    ASSERT_NE(World(), nullptr);
    EXPECT_FLOAT_EQ(World()->pixelToMetreScale, 0.05f);
    float gx, gy;
    World()->GetGravity(&gx, &gy);
    EXPECT_EQ(gy, 10);
}

TEST_F(PhysicsTest, OverlapRemovalAndMaterials) {
    Enter();
    // Bind returns the fixture's index on its body, counted from 0, and the calls below name a
    // fixture by that index.
    const int32_t first = Bind(kBallId, 10, 1);
    const int32_t second = Bind(kBallId, 5, 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    CInstance* ball = Instance(kBallId);
    Bind(kBall2Id, 10, 1);
    // The ball's shapes are tried at a given place without moving it. At x = 295 it covers the
    // other ball at 300; at 250 it reaches to 260, well short of that ball's edge at 290.
    EXPECT_EQ(Value(ball, "physics_test_overlap", {295, 100, 0, kBall2Id}), 1);
    EXPECT_EQ(Value(ball, "physics_test_overlap", {250, 100, 0, kBall2Id}), 0);
    EXPECT_EQ(Value(ball, "physics_test_overlap", {100, 100, 0, -1}), 1); // itself
    EXPECT_EQ(Value(ball, "physics_get_density", {1}), 2);
    Value(ball, "physics_set_friction", {1, -1});
    // A negative friction is stored as 0.
    EXPECT_EQ(Value(ball, "physics_get_friction", {1}), 0);
    const float mass = PhysBody_GetMass(ball->physicsObject->body);
    Value(ball, "physics_set_density", {1, 0});
    // The mass follows a density change at once: the second fixture's share, pi x 0.25 x 2 or
    // about 1.57, drops out of about 4.71.
    EXPECT_LT(PhysBody_GetMass(ball->physicsObject->body), mass);
    // The result tells three cases apart: 1 for a fixture removed, 0 for an index no longer there,
    // and -1 for an instance without a body.
    EXPECT_EQ(Value(nullptr, "physics_remove_fixture", {kBallId, 1}), 1);
    EXPECT_EQ(Value(nullptr, "physics_remove_fixture", {kBallId, 1}), 0);
    EXPECT_EQ(Value(nullptr, "physics_remove_fixture", {kGroundId, 0}), -1); // no body
    EXPECT_EQ(Value(ball, "physics_get_density", {1}), 0);
}

// A member of the struct in an array's cell.
double Member(const RValue& array, int32_t i, const char* name) {
    // Reads the cell without a bounds check, so the caller must check the array's length first.
    const RValue& cell = array.pRefArray->items[i];
    const RValue* v = cell.pObj->FindOwnVar(Variable_FindSlot(name));
    // A number may be held as a real or as a 32-bit integer, and both are returned as a double.
    return v ? (v->Kind() == VALUE_REAL ? v->val : double(v->v32)) : -1;
}

TEST_F(PhysicsTest, RaycastFindsTheNearestOrEveryHit) {
    Enter();
    Bind(kBallId, 10, 1);
    Bind(kBall2Id, 10, 1);
    // Along y = 100 from the left: obj_ball's two instances at x 100 and 300.
    Value(nullptr, "physics_raycast", {0, 100, 400, 100, OBJ_BALL});
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    // Without a sixth argument the nearest hit alone is returned, still inside an array.
    ASSERT_EQ(result.pRefArray->Length(), 1);
    EXPECT_EQ(Member(result, 0, "instance"), kBallId);
    // The ray is 400 long and meets the ball's left edge at 100 - 10 = 90, a fraction of 0.225.
    // The normal points back towards the start of the ray.
    EXPECT_NEAR(Member(result, 0, "fraction"), 90.0 / 400, 1e-5);
    EXPECT_NEAR(Member(result, 0, "hitpointX"), 90, 1e-3);
    EXPECT_NEAR(Member(result, 0, "normalX"), -1, 1e-5);
    // The sixth argument asks for every hit, so the ball at 300 is reported too.
    Value(nullptr, "physics_raycast", {0, 100, 400, 100, OBJ_BALL, 1});
    ASSERT_EQ(result.pRefArray->Length(), 2);
    Value(nullptr, "physics_raycast", {0, 200, 400, 200, OBJ_BALL, 1});
    // A ray that misses gives undefined and not an empty array, so a caller must check the kind
    // before taking a length.
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call(nullptr, "physics_raycast", {0, 0, 1, 1}),
              "physics_raycast() :: must have at least 5 parameters");
}

} // namespace
