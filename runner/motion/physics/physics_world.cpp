// The physics world: its life, gravity, the frame's update and the collision categories.
#include "runner/motion/physics/physics_world.h"

#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/motion/physics/physics_joint.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/room.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kOtherEndOfPath = 8;
constexpr uint32_t kProfilePhysics = 6;

// Callers test the result for null before they use it.
CInstance* InstanceOf(PhysBody* body) {
    return static_cast<CInstance*>(PhysBody_UserData(body));
}

struct Partners {
    int32_t object;
    std::vector<int32_t> list;
};

// Collects the other end of each pair that names the object; -1 marks an end with no object and is
// skipped. A pair of the object with itself takes only the first branch, so it counts once.
void CollectPartner(int32_t low, int32_t high, void* user) {
    auto* p = static_cast<Partners*>(user);
    if (low == p->object) {
        if (high != -1) p->list.push_back(high);
    } else if (high == p->object) {
        if (low != -1) p->list.push_back(low);
    }
}

int32_t CountPairs(int32_t object) {
    Partners p{object, {}};
    ObjectLists_ForEachPair(CollectPartner, &p);
    return static_cast<int32_t>(p.list.size());
}

} // namespace

// The engine world keeps a pointer to this object as its contact sink, so the destructor has to
// take it back.
CPhysicsWorld::CPhysicsWorld(float scale, int32_t speed, float gravityX, float gravityY)
    : world(PhysWorld_Create(PhysVec{gravityX, gravityY})), updateSpeed(speed),
      pixelToMetreScale(scale) {
    PhysWorld_SetContactSink(world, this);
    pendingGroup.shape.kind = PHYS_SHAPE_CIRCLE;
}

// The sink goes first, so that tearing bodies down cannot call back into a half-destroyed object.
// The engine world goes last, because the steps between still walk its bodies.
CPhysicsWorld::~CPhysicsWorld() {
    PhysWorld_SetContactSink(world, nullptr);
    if (Run_CurrentRoom && Run_CurrentRoom->physicsWorld == this) {
        for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom) {
            if (!i->physicsObject || i->physicsObject->world != this) continue;
            Physics_DestroyInstanceObjects(i->physicsObject);
            delete i->physicsObject;
            i->physicsObject = nullptr;
        }
    }
    PhysicsJoint_ForgetWorld(this);
    // Bodies still bound to instances elsewhere lose their engine body with the world.
    for (PhysBody* b = PhysWorld_FirstBody(world); b; b = PhysBody_Next(b))
        if (CInstance* i = InstanceOf(b); i && i->physicsObject) {
            // With both pointers null, the record's own destructor later skips DestroyBody instead
            // of reaching a deleted world.
            i->physicsObject->body = nullptr;
            i->physicsObject->world = nullptr;
            i->physicsObject->fixtures.clear();
        }
    PhysWorld_Destroy(world);
}

void CPhysicsWorld::SetGravity(float gx, float gy) {
    if (!PhysWorld_SetGravity(world, PhysVec{gx, gy})) return;
    // Sleeping bodies would otherwise not react to the new gravity; setting zero gravity leaves
    // them asleep.
    if (gx != 0.0f || gy != 0.0f) PhysWorld_WakeDynamicBodies(world);
}

void CPhysicsWorld::GetGravity(float* gx, float* gy) const {
    const PhysVec g = PhysWorld_GetGravity(world);
    *gx = g.x;
    *gy = g.y;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
    if (!object || !object->body || object->world != this) return;
    // No joint id outlives its joint.
    // Ids first: removing a joint may also remove the gears on it.
    std::vector<int32_t> ids;
    // The edges are only read here: destroying joints inside this loop would remove edges the walk
    // still needs.
    for (PhysJointEdge* e = PhysBody_FirstJointEdge(object->body); e; e = PhysJointEdge_Next(e))
        if (CPhysicsJoint* record = PhysicsJoint_FindByJoint(PhysJointEdge_Joint(e)))
            ids.push_back(record->id);
    for (int32_t id : ids)
        DestroyJoint(id);
    // Contacts still waiting for their events forget the body's fixtures.
    for (PhysFixture* f = PhysBody_FirstFixture(object->body); f; f = PhysFixture_Next(f))
        contacts.ForgetFixture(f);
    PhysWorld_DestroyBody(world, object->body);
    // A null body and world make a repeated call return at the first test. The fixture map is left
    // to Physics_DestroyInstanceObjects.
    object->body = nullptr;
    object->world = nullptr;
}

void Physics_DestroyInstanceObjects(CPhysicsObject* object) {
    // The body's own world: a body never outlives the instance it points to.
    if (object->world && object->body) object->world->DestroyBody(object);
    // DestroyBody leaves this map alone, and its pointers would otherwise name fixtures that went
    // with the body.
    object->fixtures.clear();
}

// Finds the object's collision partners, picks the ancestor that owns the slot, reuses or claims
// that slot, then links masks with the partners. An object without partners gets -1 and uses no
// slot.
int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex) {
    Partners partners{objectIndex, {}};
    ObjectLists_ForEachPair(CollectPartner, &partners);
    const int32_t n = static_cast<int32_t>(partners.list.size());
    if (n == 0) return -1;
    int32_t owner = objectIndex;
    // Climbs as long as the parent has the same number of partners. With counts of 3 for the
    // object, 3 for its parent and 5 for its grandparent, the parent becomes the owner.
    for (CObject* o = Object_Get(owner); o && o->parentIndex >= 0;) {
        CObject* parent = Object_Get(o->parentIndex);
        if (!parent || CountPairs(o->parentIndex) != n) break;
        owner = o->parentIndex;
        o = parent;
    }
    int32_t slot = -1;
    for (int32_t s = 0; s < kCategoryCount && slot < 0; ++s)
        if (categories[s].objectIndex == owner) slot = s;
    for (int32_t s = 0; s < kCategoryCount && slot < 0; ++s)
        if (categories[s].objectIndex == -1) {
            // The bit follows from the slot number: slot 3 gets 1 << 3, which is 8. The 32 slots
            // thus use up the 32 bits of the mask.
            categories[s] = PhysicsCategory{owner, 1u << s, 0u};
            slot = s;
        }
    if (slot < 0) {
        Error_Report("Unable to assign a collision category for object %s.\nConsider using "
                     "parenting to reduce collision overheads where possible.",
                     Object_GetName(owner));
        return -1;
    }
    // Collision has to be allowed from both sides. If this slot is 2 and the partner's is 0, this
    // mask gains 1 and the partner's gains 4. A partner that holds no slot yet adds nothing here.
    for (int32_t p : partners.list)
        for (PhysicsCategory& c : categories)
            if (c.objectIndex == p) {
                categories[slot].maskBits |= c.categoryBits;
                c.maskBits |= categories[slot].categoryBits;
            }
    return slot;
}

void CPhysicsWorld::DestroyMarkedAndRecordPrevious() {
    for (PhysBody* b = PhysWorld_FirstBody(world); b;) {
        // Taken first, because destroying the instance's objects below also destroys b.
        PhysBody* next = PhysBody_Next(b);
        CInstance* i = InstanceOf(b);
        if (i && i->physicsObject) {
            if (i->IsDead()) {
                Physics_DestroyInstanceObjects(i->physicsObject);
                delete i->physicsObject;
                i->physicsObject = nullptr;
            } else {
                // Recorded before the sub-steps run, so it is the position at the start of the
                // frame's motion.
                const PhysVec p = PhysBody_GetPosition(b);
                i->physicsObject->previousX = p.x;
                i->physicsObject->previousY = p.y;
            }
        }
        b = next;
    }
}

// Copies each body's position and angle to its instance. The offset is in the body's frame, so it
// is turned by the body's angle first: (10, 0) at a quarter turn becomes (0, 10). At a scale of
// 0.1, a body at 3.2 metres gives 32 pixels before the offset.
void CPhysicsWorld::WriteBack() {
    for (PhysBody* b = PhysWorld_FirstBody(world); b; b = PhysBody_Next(b)) {
        CInstance* i = InstanceOf(b);
        if (!i || !i->physicsObject) continue;
        const float a = PhysBody_GetAngle(b);
        const PhysVec p = PhysBody_GetPosition(b);
        float ox = i->physicsObject->offsetX, oy = i->physicsObject->offsetY;
        if (ox != 0.0f || oy != 0.0f) {
            const float c = std::cos(a), s = std::sin(a);
            // Held apart because the next line still needs the old ox.
            const float rx = ox * c - oy * s;
            oy = ox * s + oy * c;
            ox = rx;
        }
        i->x = p.x / pixelToMetreScale + ox;
        i->y = p.y / pixelToMetreScale + oy;
        // The sign flips between the two angle conventions: a body angle of pi/2 gives an image
        // angle of -90.
        i->SetImageAngle(-a * 180.0f / kPi);
        // The fields were written directly, so the cached bounding box and the collision tree must
        // be told of the move.
        i->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
        CollisionTree_MarkDirty(i);
    }
}

void CPhysicsWorld::Update(int32_t fps, bool anyOnPath) {
    const ProfilerScope marker(PROFILER_RUNNER, kProfilePhysics);
    // The frame rate divides below, so zero must not get through.
    if (fps <= 0) return;
    if (anyOnPath && Run_CurrentRoom) {
        for (CInstance* i = Run_CurrentRoom->active.first; i;) {
            CInstance* next = i->nextInRoom;
            if (i->pathState) {
                if (i->UpdatePath()) PerformEventInstance(i, i, EVENT_OTHER, kOtherEndOfPath);
                // Read after the path event, whose code may have changed the instance's body.
                CPhysicsObject* o = i->physicsObject;
                // Only static and kinematic bodies follow the path; a dynamic body keeps its own
                // position, which WriteBack then copies over the instance's.
                if (o && o->body && PhysBody_GetType(o->body) != PHYS_BODY_DYNAMIC)
                    o->SetPosition(i->x * pixelToMetreScale, i->y * pixelToMetreScale);
            }
            i = next;
        }
    }
    // Tested after the paths, so instances on paths still move while the world is paused.
    if (paused) return;
    DestroyMarkedAndRecordPrevious();
    if (updateSpeed > 0) {
        // Counts sub-steps, the last one possibly partial. A speed of 60 at 40 frames per second
        // gives 1.5: one step of 1/60 second and one of 0.5/60, together 1/40.
        float remaining = static_cast<float>(updateSpeed) / static_cast<float>(fps);
        const float dt = 1.0f / static_cast<float>(updateSpeed);
        while (remaining > 0.0f) {
            PhysWorld_Step(world, remaining > 1.0f ? dt : remaining * dt, iterations, iterations);
            remaining -= 1.0f;
        }
    }
    // Cleared once, after the last sub-step, and also when a speed of zero meant no step ran.
    PhysWorld_ClearForces(world);
    // Goes before the collision events, so that their code sees instances at their new positions.
    WriteBack();
    DispatchCollisions();
}

CPhysicsObject::~CPhysicsObject() {
    if (world && body) world->DestroyBody(this);
}

// The text is passed as an argument, so a percent sign in it is not read as a format.
void Physics_ReportAssertion(const char* text) {
    Error_Report("%s ", text);
}
