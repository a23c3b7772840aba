// Binding a fixture record to an instance: the body made the first time, the collision filter,
// the offset turned with the instance, and the filters refreshed for later categories.
#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/motion/physics/physics_fixture.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/objects/object.h"

namespace {

// Turns a fixture record into a live fixture on an instance's body. BindFixture builds the
// record's shape, finds the collision category of the instance's object, and then either adds the
// fixture to the body the instance already has in this world or makes a new body with a
// CPhysicsObject around it. Positions and offsets come in as pixels and are scaled to metres
// before they reach the physics library. When a new body was made, RefreshFilters then brings the
// filters of existing fixtures up to date.
constexpr float kPi = 3.1415927f;

// The record's definition with its shape moved by (dx, dy).
PhysFixtureDef Placed(const CPhysicsFixture& record, std::vector<PhysVec>* moved, float dx,
                      float dy) {
    // Works on copies, so the record can be bound again with another offset. The returned
    // definition points into moved, which must stay alive and unchanged until the fixture is
    // created.
    PhysFixtureDef def = record.def;
    *moved = record.vertices;
    for (PhysVec& v : *moved) {
        v.x += dx;
        v.y += dy;
    }
    def.shape.centre.x += dx;
    def.shape.centre.y += dy;
    def.shape.points = moved->data();
    def.shape.count = static_cast<int32_t>(moved->size());
    return def;
}

} // namespace

int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* record, CInstance* instance, float ox, float oy,
                                   bool offsetFromObject) {
    if (!record->BuildShape(instance)) return -1;
    if (!record->hasShape) {
        Error_Report("No fixture shape data present for %s\n",
                     Object_GetName(instance->object_index));
        return -1;
    }
    const int32_t slot = AssignCollisionCategory(instance->object_index);
    record->def.filter.category = slot >= 0 ? categories[slot].categoryBits : 0;
    record->def.filter.mask = slot >= 0 ? categories[slot].maskBits : 0;
    // Density decides first: a record with a density above 0 is dynamic even when it is marked
    // kinematic.
    const PhysBodyType type = record->def.density > 0.0f ? PHYS_BODY_DYNAMIC
                              : record->kinematic        ? PHYS_BODY_KINEMATIC
                                                         : PHYS_BODY_STATIC;
    // The angle is negated and put in radians. At 90 degrees c is about 0 and s about -1, so an
    // offset of (10, 0) turns into (0, -10).
    const float a = -instance->image_angle * kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    const float sx = ox * pixelToMetreScale, sy = oy * pixelToMetreScale;
    std::vector<PhysVec> moved;
    CPhysicsObject* object = instance->physicsObject;
    if (object && object->body && object->world == this) {
        // The type is set only while the body has no fixtures; a later fixture joins the body as
        // it is.
        if (!PhysBody_FirstFixture(object->body)) PhysBody_SetType(object->body, type);
        const PhysFixtureDef def = Placed(*record, &moved, c * sx - s * sy, s * sx + c * sy);
        PhysFixture* fixture = PhysBody_CreateFixture(object->body, def);
        if (!fixture) return -1;
        return object->AddFixture(fixture);
    }
    PhysBodyDef bd;
    bd.type = type;
    bd.angle = a;
    bd.linearDamping = record->linearDamping;
    bd.angularDamping = record->angularDamping;
    bd.awake = record->awake;
    bd.userData = instance;
    // Either the body or the shape takes the offset, not both. With the instance at (100, 50),
    // angle 0 and offset (10, 0), the body goes to (90, 50) before scaling and the shape stays
    // unmoved.
    if (offsetFromObject) {
        bd.position = PhysVec{(instance->x - (c * ox - s * oy)) * pixelToMetreScale,
                              (instance->y - (s * ox + c * oy)) * pixelToMetreScale};
    } else {
        bd.position = PhysVec{instance->x * pixelToMetreScale, instance->y * pixelToMetreScale};
    }
    const PhysFixtureDef def = offsetFromObject
                                   ? Placed(*record, &moved, 0.0f, 0.0f)
                                   : Placed(*record, &moved, c * sx - s * sy, s * sx + c * sy);
    PhysBody* body = PhysWorld_CreateBody(world, bd);
    if (!body) return -1;
    // A refused shape (its report may raise a script error) leaves no body behind.
    struct BodyGuard {
        PhysWorld* world;
        PhysBody* body;
        ~BodyGuard() {
            if (body) PhysWorld_DestroyBody(world, body);
        }
    } guard{world, body};
    PhysFixture* fixture = PhysBody_CreateFixture(body, def);
    if (!fixture) return -1;
    // The body is kept from here on, so the guard must let go or it would destroy it on return.
    guard.body = nullptr;
    // An object left here has no body or belongs to another world. It is replaced only now, so a
    // failure above leaves it untouched.
    if (object) {
        Physics_DestroyInstanceObjects(object);
        delete object;
    }
    object = new CPhysicsObject();
    object->body = body;
    object->world = this;
    if (offsetFromObject) {
        object->offsetX = ox;
        object->offsetY = oy;
    }
    const PhysVec p = PhysBody_GetPosition(body);
    object->previousX = p.x;
    object->previousY = p.y;
    object->categorySlot = slot;
    instance->physicsObject = object;
    const int32_t id = object->AddFixture(fixture);
    RefreshFilters();
    return id;
}

void CPhysicsWorld::RefreshFilters() {
    for (PhysBody* b = PhysWorld_FirstBody(world); b; b = PhysBody_Next(b)) {
        auto* i = static_cast<CInstance*>(PhysBody_UserData(b));
        // Must come before the lookup below, since a negative slot is no index into categories.
        if (!i || !i->physicsObject || i->physicsObject->categorySlot < 0) continue;
        const PhysicsCategory& c = categories[i->physicsObject->categorySlot];
        for (PhysFixture* f = PhysBody_FirstFixture(b); f; f = PhysFixture_Next(f)) {
            // The filter is read first so that its other fields survive the change.
            PhysFilter filter = PhysFixture_GetFilter(f);
            filter.category = c.categoryBits;
            filter.mask = c.maskBits;
            PhysFixture_SetFilter(f, filter);
        }
    }
}
