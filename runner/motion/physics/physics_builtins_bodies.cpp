// The physics built-ins of the calling instance's body, of instances' fixtures, overlap tests
// and ray casts.
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/motion/physics/physics_builtins.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/objects/instance_iterator.h"

namespace {

// Gives scripts access to the physics body of the calling instance, to fixtures by id, and to
// overlap tests and ray casts. Handlers that act on self's own body get it through SelfBody, which
// reports a missing body or world and hands back the scale from pixels to metres. Fixture removal
// and overlap tests reach other instances through PhysicsBuiltins_ForEachTarget with a small state
// struct, while ray casts walk the targets themselves and gather hits in a RayState before
// building the result array.
constexpr float kPi = 3.1415927f;

using Args = RValue*;

// Stays silent on a wrong self, so that each caller can choose its own report; physics_draw_debug,
// for one, then draws nothing.
CInstance* SelfInstance(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// Self's body: reports a missing body, then (when asked) a missing world.
CPhysicsObject* SelfBody(VVObjectBase* self, bool needsWorld, float* scale) {
    CInstance* i = SelfInstance(self);
    if (!i || !i->physicsObject || !i->physicsObject->body) {
        Error_Report("%s", kPhysicsNoBody);
        return nullptr;
    }
    CPhysicsWorld* w = PhysicsBuiltins_World();
    // Where the world is optional, the call goes on with a scale of 1. The handlers that allow
    // this, torque and the material ones, do not use the scale.
    if (needsWorld && !w) {
        Error_Report("%s", kPhysicsNoWorld);
        return nullptr;
    }
    *scale = w ? w->pixelToMetreScale : 1.0f;
    return i->physicsObject;
}

template <void (CPhysicsObject::*Apply)(float, float, float, float)>
void ApplyAt(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, Args a) {
    float s;
    // Scripts give the point first and the vector second, while the methods take the vector first.
    // Only the point is a position in pixels, so only it is scaled.
    if (CPhysicsObject* o = SelfBody(self, true, &s))
        (o->*Apply)(Arg_GetFloat(a, 2), Arg_GetFloat(a, 3), Arg_GetFloat(a, 0) * s,
                    Arg_GetFloat(a, 1) * s);
}

void physics_apply_angular_impulse(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, Args a) {
    float s;
    if (CPhysicsObject* o = SelfBody(self, true, &s)) o->ApplyAngularImpulse(Arg_GetFloat(a, 0));
}

void physics_apply_torque(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, Args a) {
    float s;
    if (CPhysicsObject* o = SelfBody(self, false, &s)) o->ApplyTorque(Arg_GetFloat(a, 0));
}

void physics_mass_properties(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, Args a) {
    float s;
    // The centre is given in pixels and scaled; mass and inertia pass through as given.
    if (CPhysicsObject* o = SelfBody(self, true, &s))
        o->SetMassProperties(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1) * s, Arg_GetFloat(a, 2) * s,
                             Arg_GetFloat(a, 3));
}

void physics_draw_debug(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, Args) {
    CPhysicsWorld* w = PhysicsBuiltins_World();
    if (!w) {
        Error_Report("%s", kPhysicsNoWorld);
        return;
    }
    CInstance* i = SelfInstance(self);
    // The inverse scale turns metres back into pixels: a scale of 0.1 gives 10 pixels per metre.
    if (i && i->physicsObject) i->physicsObject->DrawDebug(1.0f / w->pixelToMetreScale);
}

// Travels through the visitor's user pointer, because a plain function pointer cannot come from a
// lambda with captures.
struct OverlapState {
    CPhysicsWorld* world;
    CInstance* self;
    float x, y, angle;
    bool hit;
};

void physics_test_overlap(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                          Args a) {
    Result_SetReal(result, 0.0);
    float s;
    CPhysicsObject* o = SelfBody(self, true, &s);
    if (!o) return;
    CInstance* me = SelfInstance(self);
    int32_t target = Arg_GetInt32(a, 3);
    // Target -1 means the caller, and its own id is put in so that the iteration gets a definite
    // instance.
    if (target == -1) target = me->id;
    // The position is scaled to metres and the angle turned into radians here, as TestOverlap uses
    // both unchanged.
    OverlapState st{
        PhysicsBuiltins_World(),           me,   Arg_GetFloat(a, 0) * s, Arg_GetFloat(a, 1) * s,
        Arg_GetFloat(a, 2) * kPi / 180.0f, false};
    PhysicsBuiltins_ForEachTarget(
        target, self, other,
        [](CInstance* i, void* user) {
            auto* st = static_cast<OverlapState*>(user);
            // The visitor cannot stop the iteration, so after the first hit the remaining
            // instances are passed over without a test.
            if (!st->hit) st->hit = st->world->TestOverlap(st->self, i, st->x, st->y, st->angle);
        },
        &st);
    if (st.hit) Result_SetReal(result, 1.0);
}

struct RemoveState {
    int32_t id;
    double result;
};

void physics_remove_fixture(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                            Args a) {
    Result_SetReal(result, -1.0);
    if (!PhysicsBuiltins_World()) {
        Error_Report("Cannot bind a fixture if no physics world exists for the current room");
        return;
    }
    // The -1 remains when no visited instance has a physics object; otherwise the result is 1 for
    // a removed fixture and 0 for a failure.
    RemoveState st{Arg_GetInt32(a, 1), -1.0};
    PhysicsBuiltins_ForEachTarget(
        Arg_GetInt32(a, 0), self, other,
        [](CInstance* i, void* user) {
            auto* st = static_cast<RemoveState*>(user);
            if (i->physicsObject) st->result = i->physicsObject->RemoveFixture(st->id) ? 1 : 0;
        },
        &st);
    Result_SetReal(result, st.result);
}

// Picks the property at compile time for GetMaterial and SetMaterial. In both, the last branch
// stands for RESTITUTION, so a new value needs a branch of its own.
enum Material { DENSITY, FRICTION, RESTITUTION };

template <Material M>
void GetMaterial(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, Args a) {
    Result_SetReal(result, -1.0);
    float s;
    CPhysicsObject* o = SelfBody(self, false, &s);
    if (!o) return;
    PhysFixture* f = o->FindFixture(Arg_GetInt32(a, 0));
    // An unknown fixture id reads as 0, while -1 is left for a missing body.
    float v = 0.0f;
    if (f)
        v = M == DENSITY    ? PhysFixture_GetDensity(f)
            : M == FRICTION ? PhysFixture_GetFriction(f)
                            : PhysFixture_GetRestitution(f);
    Result_SetReal(result, v);
}

template <Material M>
void SetMaterial(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, Args a) {
    Result_SetReal(result, 0.0);
    float s;
    CPhysicsObject* o = SelfBody(self, false, &s);
    if (!o) return;
    PhysFixture* f = o->FindFixture(Arg_GetInt32(a, 0));
    const float v = Arg_GetFloat(a, 1);
    if (!f) return;
    if (M == DENSITY) {
        // The body's mass follows from its fixtures' densities, so it is worked out again, but
        // only when the new density was accepted.
        if (PhysFixture_SetDensity(f, v)) PhysBody_ResetMassData(o->body);
    } else if (M == FRICTION) {
        // Negative friction is raised to 0; restitution below is stored as given.
        PhysFixture_SetFriction(f, v < 0.0f ? 0.0f : v);
    } else {
        PhysFixture_SetRestitution(f, v);
    }
}

struct RayHit {
    float nx, ny;
    double fraction;
    int32_t instance;
};

struct RayState {
    double x1, y1, x2, y2;
    float maxFraction;
    bool all;
    std::vector<RayHit> hits;
    bool stopped;
};

// Adds at most one hit per call, the nearest on that instance. Without all, the list holds a
// single entry: after a hit at 0.6, one at 0.25 replaces it, while a later one at 0.25 does not,
// as only a smaller fraction wins.
void RayOne(CInstance* i, RayState* st) {
    if (!i->physicsObject) return;
    float fraction, nx, ny;
    if (!i->physicsObject->RayCast(st->x1, st->y1, st->x2, st->y2, st->maxFraction, &fraction, &nx,
                                   &ny))
        return;
    RayHit hit{nx, ny, fraction, i->id};
    if (st->all)
        st->hits.push_back(hit);
    else if (st->hits.empty())
        st->hits.push_back(hit);
    else if (hit.fraction < st->hits[0].fraction)
        st->hits[0] = hit;
}

// Adds to the caller's state, so several targets can be cast in turn into one list of hits.
void RayTarget(int32_t target, VVObjectBase* self, VVObjectBase* other, RayState* st) {
    InstanceIterator it;
    it.Init(target, self, other);
    for (; it.Current(); it.Next()) {
        auto* i = static_cast<CInstance*>(it.Current());
        if (i->kind != OBJECT_KIND_INSTANCE ||
            (i->HasFlag(INSTANCE_FLAG_DEAD) && i->HasFlag(INSTANCE_FLAG_DESTROY_DEFERRED)))
            return;
        RayOne(i, st);
    }
}

void physics_raycast(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                     Args a) {
    if (!PhysicsBuiltins_World()) {
        Error_Report("physics_raycast() :: %s", kPhysicsNoWorld);
        return;
    }
    // The row for this built-in has count -1 and no Builtin_Fixed wrapper, so the handler checks
    // the number of arguments before reading them.
    if (argc < 5) {
        Error_Report("physics_raycast() :: must have at least 5 parameters");
        return;
    }
    // The end points stay in pixels, since CPhysicsObject::RayCast scales them. The defaults are
    // the whole segment and only the nearest hit.
    RayState st{Arg_GetReal(a, 0),
                Arg_GetReal(a, 1),
                Arg_GetReal(a, 2),
                Arg_GetReal(a, 3),
                1.0f,
                false,
                {},
                false};
    // Undefined counts as not given, so a script can pass the maximum fraction and still leave
    // this flag at its default.
    if (argc >= 6 && a[5].Kind() != VALUE_UNDEFINED) st.all = Arg_GetBool(a, 5);
    if (argc >= 7 && a[6].Kind() != VALUE_UNDEFINED)
        st.maxFraction = static_cast<float>(Arg_GetReal(a, 6));
    // All entries of an array share one state, so the nearest hit is the nearest over all of them.
    // With the all flag, an instance matched by two entries is listed twice.
    if (a[4].Kind() == VALUE_ARRAY) {
        RValueArray* targets = a[4].pRefArray;
        if (!targets || !targets->items) return;
        for (int32_t t = 0; t < targets->Length(); ++t)
            RayTarget(Arg_GetInt32(targets->items, t), self, other, &st);
    } else {
        RayTarget(Arg_GetInt32(a, 4), self, other, &st);
    }
    // Without a hit no array is made and the result is not touched here.
    if (st.hits.empty()) return;
    RValueArray* array = ArrayResult_Make(result, static_cast<int32_t>(st.hits.size()));
    for (size_t h = 0; h < st.hits.size(); ++h) {
        const RayHit& hit = st.hits[h];
        RValue item{};
        VVObjectBase* s = Struct_CreateValue(&item);
        Struct_InitObject(&item);
        s->AddReal("normalX", hit.nx, 0);
        s->AddReal("normalY", hit.ny, 0);
        // The point is taken along the original pixel line, so nothing has to be scaled back: from
        // x 100 to 300, a fraction of 0.25 gives 150.
        s->AddReal("hitpointX", st.x1 + (st.x2 - st.x1) * hit.fraction, 0);
        s->AddReal("hitpointY", st.y1 + (st.y2 - st.y1) * hit.fraction, 0);
        s->AddReal("fraction", hit.fraction, 0);
        s->AddInt("instance", hit.instance, 0);
        ArrayResult_Store(array, static_cast<int32_t>(h), &item);
        RValue_Free(&item);
    }
}

// In the wrapped rows the count appears twice, in Builtin_Fixed and as the last field, and the two
// must be changed together.
const BuiltinFunction kRows[] = {
    {"physics_apply_force", Builtin_Fixed<4, ApplyAt<&CPhysicsObject::ApplyForce>>, 4},
    {"physics_apply_impulse", Builtin_Fixed<4, ApplyAt<&CPhysicsObject::ApplyImpulse>>, 4},
    {"physics_apply_local_force", Builtin_Fixed<4, ApplyAt<&CPhysicsObject::ApplyLocalForce>>, 4},
    {"physics_apply_local_impulse", Builtin_Fixed<4, ApplyAt<&CPhysicsObject::ApplyLocalImpulse>>,
     4},
    {"physics_apply_angular_impulse", Builtin_Fixed<1, physics_apply_angular_impulse>, 1},
    {"physics_apply_torque", Builtin_Fixed<1, physics_apply_torque>, 1},
    {"physics_mass_properties", Builtin_Fixed<4, physics_mass_properties>, 4},
    {"physics_draw_debug", physics_draw_debug, 0},
    {"physics_test_overlap", Builtin_Fixed<4, physics_test_overlap>, 4},
    {"physics_remove_fixture", Builtin_Fixed<2, physics_remove_fixture>, 2},
    {"physics_get_density", Builtin_Fixed<1, GetMaterial<DENSITY>>, 1},
    {"physics_get_friction", Builtin_Fixed<1, GetMaterial<FRICTION>>, 1},
    {"physics_get_restitution", Builtin_Fixed<1, GetMaterial<RESTITUTION>>, 1},
    {"physics_set_density", Builtin_Fixed<2, SetMaterial<DENSITY>>, 2},
    {"physics_set_friction", Builtin_Fixed<2, SetMaterial<FRICTION>>, 2},
    {"physics_set_restitution", Builtin_Fixed<2, SetMaterial<RESTITUTION>>, 2},
    {"physics_raycast", physics_raycast, -1},
};

} // namespace

bool CPhysicsWorld::TestOverlap(CInstance* self, CInstance* other, float x, float y,
                                float angle) const {
    // An instance without a body overlaps nothing, which is an ordinary answer and not an error.
    if (!self->physicsObject || !other->physicsObject || !self->physicsObject->body ||
        !other->physicsObject->body)
        return false;
    // Tries each pair of fixtures and stops at the first overlap. Self's fixtures are tested at
    // the position and angle passed in, already in metres and radians, so self need not be moved
    // there first.
    for (PhysFixture* a = PhysBody_FirstFixture(self->physicsObject->body); a;
         a = PhysFixture_Next(a))
        for (PhysFixture* b = PhysBody_FirstFixture(other->physicsObject->body); b;
             b = PhysFixture_Next(b))
            if (PhysFixture_TestOverlap(a, PhysVec{x, y}, angle, b)) return true;
    return false;
}

void PhysicsBuiltins_AddBodyRows() {
    Function_AddRows(kRows);
}
