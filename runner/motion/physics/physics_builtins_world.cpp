// The physics built-ins of worlds and fixture records, and the registrar of every group.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/motion/physics/physics_builtins.h"
#include "runner/motion/physics/physics_fixture.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/objects/instance_iterator.h"
#include "runner/run/rooms/room.h"

// Sets up the physics world of the current room and edits the fixture records that are later bound
// to instances. A script creates the world first, then makes a record, gives it a shape and
// properties by id, and binds it to its targets, where the world's BindFixture takes over. Shape
// sizes are turned into metres when they are set, so the world must exist by then. The room
// lookup, the walk over targets and the error texts are shared with the other physics built-ins,
// and InitPhysicsFunctions registers all four groups.
const char* const kPhysicsNoRoom = "No room is available to create a physics world for";
// Worded so that it can stand alone or follow a built-in's name and brackets, as the particle
// built-ins use it.
const char* const kPhysicsNoWorld = "The current room does not have a physics world representation";
const char* const kPhysicsNoBody =
    "The instance does not have an associated physics representation";

namespace {

const char* const kNoFixture = "The physics fixture does not exist";
const char* const kNoBindWorld =
    "Cannot bind a fixture if no physics world exists for the current room";
const char* const kBadPoint =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";

using Args = RValue*;

// The room's world for the configuring built-ins: reports a missing room, then a missing world.
CPhysicsWorld* ConfigWorld() {
    // Without a room there is nothing to look in, so this has to come before the world test. A
    // missing world is reported and then returned as null, so callers only test the pointer.
    if (!Run_CurrentRoom) {
        Error_Report("%s", kPhysicsNoRoom);
        return nullptr;
    }
    if (!Run_CurrentRoom->physicsWorld) Error_Report("%s", kPhysicsNoWorld);
    return Run_CurrentRoom->physicsWorld;
}

// Finds the record named by argument 0, the place every fixture built-in that takes a record keeps
// its id. An unknown id is reported here, so callers just stop on null.
CPhysicsFixture* Record(Args args) {
    CPhysicsFixture* record = PhysicsFixture_Find(Arg_GetInt32(args, 0));
    if (!record) Error_Report("%s", kNoFixture);
    return record;
}

// The scale for the shape setters, which need a world.
bool Scale(float* s) {
    // On failure the output is left unset, so callers must test the result before using the scale.
    CPhysicsWorld* w = PhysicsBuiltins_World();
    if (!w) {
        Error_Report("%s", kPhysicsNoWorld);
        return false;
    }
    *s = w->pixelToMetreScale;
    return true;
}

void physics_world_create(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    const float scale = Arg_GetFloat(args, 0);
    if (!Run_CurrentRoom) {
        Error_Report("%s", kPhysicsNoRoom);
        return;
    }
    // The world steps at the game's frame rate to begin with. The cast drops any fraction, so 59.9
    // gives 59.
    const int32_t fps = static_cast<int32_t>(g_FrameClock.GetFPS());
    // A room keeps its existing world: a second call changes only the scale and the speed, and
    // pointers to the world stay valid. Shapes already stored in metres are not recalculated here.
    if (CPhysicsWorld* w = Run_CurrentRoom->physicsWorld) {
        w->pixelToMetreScale = scale;
        w->updateSpeed = fps;
        return;
    }
    Run_CurrentRoom->physicsWorld = new CPhysicsWorld(scale, fps);
}

// The two components are passed on without the pixel scale.
void physics_world_gravity(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    if (CPhysicsWorld* w = ConfigWorld())
        w->SetGravity(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

// Overrides the speed taken from the frame rate. Calling physics_world_create again afterwards
// sets it back to the frame rate.
void physics_world_update_speed(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    if (CPhysicsWorld* w = ConfigWorld()) w->updateSpeed = Arg_GetInt32(args, 0);
}

void physics_world_update_iterations(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    if (CPhysicsWorld* w = ConfigWorld()) w->iterations = Arg_GetInt32(args, 0);
}

// Uses the plain lookup, so a missing room and a missing world give the same message, unlike in
// the configuring built-ins.
void physics_world_draw_debug(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    const uint32_t flags = Arg_GetUInt32(args, 0);
    CPhysicsWorld* w = PhysicsBuiltins_World();
    if (!w) {
        Error_Report("%s", kPhysicsNoWorld);
        return;
    }
    w->DrawDebug(flags);
}

void physics_pause_enable(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    const bool pause = Arg_GetBool(args, 0);
    CPhysicsWorld* w = PhysicsBuiltins_World();
    if (!w) {
        Error_Report("physics_pause_enable() %s", kPhysicsNoWorld);
        return;
    }
    // Only the flag changes; the world and what it holds stay in place.
    w->paused = pause;
}

// The script gets the record's id, which the setters, the bind calls and the delete call expect as
// their first argument.
void physics_fixture_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    Result_SetReal(result, PhysicsFixture_Create()->id);
}

// A fixture setter: the record first, then the value.
template <void (*Set)(CPhysicsFixture*, Args)>
void FixtureSetter(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    // The setter runs only with a record that was found, so the functions below need no null test.
    // Their own values start at argument 1.
    if (CPhysicsFixture* record = Record(args)) Set(record, args);
}

// Takes no value and can only switch the property on; no built-in in the table switches it off.
void SetKinematic(CPhysicsFixture* r, Args) {
    r->kinematic = true;
}
void SetAwake(CPhysicsFixture* r, Args a) {
    r->awake = Arg_GetBool(a, 1);
}
void SetDensity(CPhysicsFixture* r, Args a) {
    r->def.density = Arg_GetFloat(a, 1);
}
void SetRestitution(CPhysicsFixture* r, Args a) {
    r->def.restitution = Arg_GetFloat(a, 1);
}
void SetFriction(CPhysicsFixture* r, Args a) {
    r->SetFriction(Arg_GetFloat(a, 1));
}
// The group is stored in 16 bits, so values outside -32768 to 32767 do not survive the cast.
void SetGroup(CPhysicsFixture* r, Args a) {
    r->def.filter.group = static_cast<int16_t>(Arg_GetInt32(a, 1));
}
void SetSensor(CPhysicsFixture* r, Args a) {
    r->def.sensor = Arg_GetBool(a, 1);
}
void SetLinearDamping(CPhysicsFixture* r, Args a) {
    r->linearDamping = Arg_GetFloat(a, 1);
}
void SetAngularDamping(CPhysicsFixture* r, Args a) {
    r->angularDamping = Arg_GetFloat(a, 1);
}
// The radius reaches the record in metres: 16 pixels at a scale of 0.1 are passed as 1.6. Without
// a world the shape stays as it was.
void SetCircle(CPhysicsFixture* r, Args a) {
    float s;
    if (Scale(&s)) r->SetCircleShape(Arg_GetFloat(a, 1) * s);
}
void SetBox(CPhysicsFixture* r, Args a) {
    float s;
    if (Scale(&s)) r->SetBoxShape(Arg_GetFloat(a, 1) * s, Arg_GetFloat(a, 2) * s);
}
// The four values are the x and y of one end and then of the other.
void SetEdge(CPhysicsFixture* r, Args a) {
    float s;
    if (Scale(&s))
        r->SetEdgeShape(Arg_GetFloat(a, 1) * s, Arg_GetFloat(a, 2) * s, Arg_GetFloat(a, 3) * s,
                        Arg_GetFloat(a, 4) * s);
}
// Only chooses the shape, so no scale or world is needed yet. The corners follow through AddPoint.
void SetPolygon(CPhysicsFixture* r, Args) {
    r->SetPolygonShape();
}
void SetChain(CPhysicsFixture* r, Args a) {
    r->SetChainShape(Arg_GetBool(a, 1));
}
void AddPoint(CPhysicsFixture* r, Args a) {
    float s;
    // Two failures with two messages: Scale reports a missing world itself and ends the test,
    // while a point the record turns down gets the polygon message.
    if (Scale(&s) && !r->AddPoint(Arg_GetFloat(a, 1) * s, Arg_GetFloat(a, 2) * s))
        Error_Report("%s", kBadPoint);
}

// Carries the arguments of one bind call through the untyped pointer of
// PhysicsBuiltins_ForEachTarget and brings the id back. It lives on the stack of Bind, so it is
// valid only during that walk.
struct BindState {
    CPhysicsFixture* record;
    CPhysicsWorld* world;
    float ox;
    float oy;
    int32_t id;
};

void BindOne(CInstance* instance, void* user) {
    auto* b = static_cast<BindState*>(user);
    // A script error in one binding ends the walk there.
    b->id = b->world->BindFixture(b->record, instance, b->ox, b->oy, false);
}

// Binds one record to every instance the target stands for. Each binding overwrites the id, so
// with three targets the script gets the third one's, and -1 when nothing matched.
void Bind(RValue* result, VVObjectBase* self, VVObjectBase* other, Args args, float ox, float oy) {
    CPhysicsFixture* record = Record(args);
    if (!record) return;
    CPhysicsWorld* w = PhysicsBuiltins_World();
    if (!w) {
        Error_Report("%s", kNoBindWorld);
        return;
    }
    BindState state{record, w, ox, oy, -1};
    PhysicsBuiltins_ForEachTarget(Arg_GetInt32(args, 1), self, other, BindOne, &state);
    Result_SetReal(result, state.id);
}

void physics_fixture_bind(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                          Args args) {
    Bind(result, self, other, args, 0.0f, 0.0f);
}

// The two offsets go to the world as the script gave them, without scaling here.
void physics_fixture_bind_ext(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                              Args args) {
    Bind(result, self, other, args, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

// Passes the id straight on without looking the record up, so the missing fixture message is not
// raised here.
void physics_fixture_delete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    PhysicsFixture_Delete(Arg_GetInt32(args, 0));
}

// The counts include the fixture id: the edge shape has 5, one id and four coordinates.
const BuiltinFunction kRows[] = {
    {"physics_world_create", Builtin_Fixed<1, physics_world_create>, 1},
    {"physics_world_gravity", Builtin_Fixed<2, physics_world_gravity>, 2},
    {"physics_world_update_speed", Builtin_Fixed<1, physics_world_update_speed>, 1},
    {"physics_world_update_iterations", Builtin_Fixed<1, physics_world_update_iterations>, 1},
    {"physics_world_draw_debug", Builtin_Fixed<1, physics_world_draw_debug>, 1},
    {"physics_pause_enable", Builtin_Fixed<1, physics_pause_enable>, 1},
    {"physics_fixture_create", physics_fixture_create, 0},
    {"physics_fixture_set_kinematic", Builtin_Fixed<1, FixtureSetter<SetKinematic>>, 1},
    {"physics_fixture_set_awake", Builtin_Fixed<2, FixtureSetter<SetAwake>>, 2},
    {"physics_fixture_set_density", Builtin_Fixed<2, FixtureSetter<SetDensity>>, 2},
    {"physics_fixture_set_restitution", Builtin_Fixed<2, FixtureSetter<SetRestitution>>, 2},
    {"physics_fixture_set_friction", Builtin_Fixed<2, FixtureSetter<SetFriction>>, 2},
    {"physics_fixture_set_collision_group", Builtin_Fixed<2, FixtureSetter<SetGroup>>, 2},
    {"physics_fixture_set_sensor", Builtin_Fixed<2, FixtureSetter<SetSensor>>, 2},
    {"physics_fixture_set_linear_damping", Builtin_Fixed<2, FixtureSetter<SetLinearDamping>>, 2},
    {"physics_fixture_set_angular_damping", Builtin_Fixed<2, FixtureSetter<SetAngularDamping>>, 2},
    {"physics_fixture_set_circle_shape", Builtin_Fixed<2, FixtureSetter<SetCircle>>, 2},
    {"physics_fixture_set_box_shape", Builtin_Fixed<3, FixtureSetter<SetBox>>, 3},
    {"physics_fixture_set_edge_shape", Builtin_Fixed<5, FixtureSetter<SetEdge>>, 5},
    {"physics_fixture_set_polygon_shape", Builtin_Fixed<1, FixtureSetter<SetPolygon>>, 1},
    {"physics_fixture_set_chain_shape", Builtin_Fixed<2, FixtureSetter<SetChain>>, 2},
    {"physics_fixture_add_point", Builtin_Fixed<3, FixtureSetter<AddPoint>>, 3},
    {"physics_fixture_bind", Builtin_Fixed<2, physics_fixture_bind>, 2},
    {"physics_fixture_bind_ext", Builtin_Fixed<4, physics_fixture_bind_ext>, 4},
    {"physics_fixture_delete", Builtin_Fixed<1, physics_fixture_delete>, 1},
};

} // namespace

// Reports nothing, which leaves each caller to choose its own message. Null means either no room
// or a room without a world.
CPhysicsWorld* PhysicsBuiltins_World() {
    return Run_CurrentRoom ? Run_CurrentRoom->physicsWorld : nullptr;
}

// Calls visit for each live instance that the target selects, as seen from self and other. The
// user pointer is handed through untouched.
void PhysicsBuiltins_ForEachTarget(int32_t target, VVObjectBase* self, VVObjectBase* other,
                                   void (*visit)(CInstance*, void*), void* user) {
    InstanceIterator it;
    it.Init(target, self, other);
    for (; it.Current(); it.Next()) {
        auto* i = static_cast<CInstance*>(it.Current());
        // The iterator can yield objects of another kind or instances no longer live, and visitors
        // expect neither.
        if (i->kind != OBJECT_KIND_INSTANCE || !i->IsLive()) continue;
        visit(i, user);
    }
}

void PhysicsBuiltins_AddWorldRows() {
    Function_AddRows(kRows);
}

// A new group of physics built-ins has to be added here, or its names stay unknown to scripts.
void InitPhysicsFunctions() {
    PhysicsBuiltins_AddWorldRows();
    PhysicsBuiltins_AddBodyRows();
    PhysicsBuiltins_AddJointRows();
    PhysicsBuiltins_AddParticleRows();
}
