// Contacts: the stack filled during the steps, the collision events made from it after the
// last step, and the contact points and normals that those events read.
#include <cstddef>

#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"

namespace {

// Turns the contacts reported during the physics steps into collision events once stepping is
// done. BeginContact and PostSolve push onto a stack that holds one record per fixture pair, and
// DispatchCollisions pops the records and runs the events for both instances. While those events
// run, currentContact points at the record in hand, and the contact queries read from it alone, so
// outside dispatch they find nothing. Fixtures removed in the meantime have to go through
// ForgetFixture, which blanks them in the waiting records.
constexpr uint32_t kSkipped = INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DESTROY_DEFERRED;

CInstance* InstanceOf(PhysFixture* f) {
    return static_cast<CInstance*>(PhysBody_UserData(PhysFixture_Body(f)));
}

} // namespace

// A pair matches in either order, so contacts (a, b) and (b, a) share one record and lead to one
// round of events. Once kMaxManifolds are stored, further contacts of that pair are dropped with a
// warning.
void PhysicsContactStack::Push(const PhysContact& contact) {
    for (int32_t r = 0; r < count; ++r) {
        PhysicsContactRecord& rec = records[static_cast<std::size_t>(r)];
        if (!((rec.fixtureA == contact.a && rec.fixtureB == contact.b) ||
              (rec.fixtureA == contact.b && rec.fixtureB == contact.a)))
            continue;
        if (rec.manifoldCount >= PhysicsContactRecord::kMaxManifolds) {
            RunnerConsole->Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        rec.manifolds[rec.manifoldCount++] = contact;
        return;
    }
    // Grows by ten records at a time.
    if (count == static_cast<int32_t>(records.size())) {
        // The vector never shrinks: its size is the highest count reached, and popped slots are
        // reused. That is why the fields below are set afresh instead of relying on a new record.
        if (records.capacity() == records.size()) records.reserve(records.size() + 10);
        records.emplace_back();
    }
    PhysicsContactRecord& rec = records[static_cast<std::size_t>(count++)];
    rec.manifoldCount = 1;
    rec.fixtureA = contact.a;
    rec.fixtureB = contact.b;
    rec.manifolds[0] = contact;
}

// Last in, first out. The slot stays in the vector, so the pointer holds good only until the next
// Push.
PhysicsContactRecord* PhysicsContactStack::Pop() {
    if (count <= 0) return nullptr;
    return &records[static_cast<std::size_t>(--count)];
}

// Blanks the pointers instead of removing the record, which keeps the others in place;
// DispatchCollisions skips a record with a null side.
void PhysicsContactStack::ForgetFixture(const PhysFixture* fixture) {
    for (int32_t r = 0; r < count; ++r) {
        PhysicsContactRecord& rec = records[static_cast<std::size_t>(r)];
        if (rec.fixtureA == fixture) rec.fixtureA = nullptr;
        if (rec.fixtureB == fixture) rec.fixtureB = nullptr;
    }
}

void CPhysicsWorld::BeginContact(const PhysContact& contact) {
    // Only pairs with a sensor are recorded here; pairs of solid fixtures get their records from
    // PostSolve.
    if (PhysFixture_IsSensor(contact.a) || PhysFixture_IsSensor(contact.b)) contacts.Push(contact);
}

void CPhysicsWorld::PostSolve(const PhysContact& contact) {
    contacts.Push(contact);
}

void CPhysicsWorld::DispatchCollisions() {
    while (PhysicsContactRecord* rec = contacts.Pop()) {
        if (!rec->fixtureA || !rec->fixtureB) continue;
        // A copy: the events may push nothing, but may remove fixtures of later records.
        PhysicsContactRecord record = *rec;
        CInstance* a = InstanceOf(record.fixtureA);
        CInstance* b = InstanceOf(record.fixtureB);
        currentContact = &record;
        // Bodies without an instance, and instances already dead or waiting for destruction, get
        // no event.
        if (a && b && !a->HasFlag(kSkipped) && !b->HasFlag(kSkipped)) {
            PerformEventInstance(a, b, EVENT_COLLISION, b->object_index);
            // Tested again because the first event may have destroyed either instance.
            if (!b->HasFlag(kSkipped) && !a->HasFlag(kSkipped))
                PerformEventInstance(b, a, EVENT_COLLISION, a->object_index);
        }
        // The record is local to this pass of the loop, so the pointer must not outlive it.
        currentContact = nullptr;
    }
}

const PhysicsContactRecord* CPhysicsWorld::ContactFor(const CInstance* instance) const {
    const PhysicsContactRecord* rec = currentContact;
    if (!rec || !rec->fixtureA || !rec->fixtureB) return nullptr;
    if (InstanceOf(rec->fixtureA) != instance && InstanceOf(rec->fixtureB) != instance)
        return nullptr;
    return rec;
}

int32_t CPhysicsWorld::GetContactPointCount(const CInstance* instance) const {
    const PhysicsContactRecord* rec = ContactFor(instance);
    if (!rec) return 0;
    int32_t n = 0;
    for (int32_t m = 0; m < rec->manifoldCount; ++m)
        n += rec->manifolds[m].pointCount;
    return n;
}

// Numbers the points of all manifolds in one run. With manifolds of 2 and 1 points, i = 2 passes
// the first (0 + 2 is not above 2) and yields point 0 of the second. On failure *point is left as
// it was.
const PhysContact* CPhysicsWorld::FindContactPoint(const CInstance* instance, int32_t i,
                                                   int32_t* point) const {
    const PhysicsContactRecord* rec = ContactFor(instance);
    if (!rec || i < 0) return nullptr;
    int32_t before = 0;
    for (int32_t m = 0; m < rec->manifoldCount; ++m) {
        const int32_t n = rec->manifolds[m].pointCount;
        if (before + n > i) {
            *point = i - before;
            return &rec->manifolds[m];
        }
        before += n;
    }
    return nullptr;
}

bool CPhysicsWorld::GetContactPoint(const CInstance* instance, int32_t i, float* x,
                                    float* y) const {
    int32_t p = 0;
    // Stored points are in metres, so dividing by the scale gives pixels: at 0.1, x = 3.2 becomes
    // 32. The outputs stay untouched when the point does not exist.
    const PhysContact* c = FindContactPoint(instance, i, &p);
    if (!c) return false;
    *x = c->points[p].x / pixelToMetreScale;
    *y = c->points[p].y / pixelToMetreScale;
    return true;
}

bool CPhysicsWorld::GetContactNormal(const CInstance* instance, int32_t i, float* nx,
                                     float* ny) const {
    int32_t p = 0;
    // The normal belongs to the manifold, so its points share it. It is a direction and is not
    // scaled, nor is it turned round to suit the instance that asks.
    const PhysContact* c = FindContactPoint(instance, i, &p);
    if (!c) return false;
    *nx = c->normal.x;
    *ny = c->normal.y;
    return true;
}
