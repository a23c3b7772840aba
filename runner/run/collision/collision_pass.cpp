// The collision pass: every instance queued since the last pass is searched in the collision
// tree, the pairs whose objects have a Collision event between them are tested precisely, and
// both instances' Collision events run; solid partners are put back where they were first.
#include <vector>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/collision/rtree.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/profiler/profiler.h"

namespace {

struct CollisionPair {
    CInstance* e;
    CInstance* v;
};

std::vector<CollisionPair> g_pairs;

bool HasCollisionEventWith(const CInstance* self, const CInstance* other) {
    return self->object && self->object->HasEvent(EVENT_COLLISION, other->object_index);
}

// Visitor of the tree search of one queried instance (the user value).
bool GatherPair(CInstance* v, void* user) {
    auto* e = static_cast<CInstance*>(user);
    if (v == e || v->collisionStamp == g_CollisionTree.passNumber) return true;
    if (HasCollisionEventWith(e, v) || HasCollisionEventWith(v, e)) g_pairs.push_back({e, v});
    return true;
}

// A precise instance whose mask animates may collide anew without moving.
bool QueryAgainNextPass(const CInstance* e) {
    if (!e->IsPrecise()) return false;
    const CSprite* s = e->GetMaskSprite();
    return s && s->frameCount > 1;
}

void MoveBack(CInstance* i) {
    i->SetPosition(i->xprevious, i->yprevious);
    if (i->pathState) i->SetPathPosition(i->pathState->pathPositionPrevious);
}

// The collision of a pair that overlaps: solid partners put back, both events run, and in
// collision compatibility the solid pair moved on once more and put back if still touching.
void Collide(CInstance* e, CInstance* v) {
    if (e->IsSolid() || v->IsSolid()) {
        MoveBack(e);
        MoveBack(v);
    }
    PerformEventInstance(e, v, EVENT_COLLISION, v->object_index);
    PerformEventInstance(v, e, EVENT_COLLISION, e->object_index);
    if (!g_GameOptions.collisionCompatibility || !(e->IsSolid() || v->IsSolid())) return;
    e->UpdatePath();
    v->UpdatePath();
    e->SetPosition(e->x + e->hspeed, e->y + e->vspeed);
    v->SetPosition(v->x + v->hspeed, v->y + v->vspeed);
    if (e->CollisionInstance(v, true)) {
        MoveBack(e);
        MoveBack(v);
    }
}

void QueryCheckList(CollisionRTree* tree) {
    static std::vector<CInstance*> keep;
    keep.clear();
    InstanceList& list = g_CollisionTree.collisionCheck;
    for (CInstance* e = list.first; e;) {
        CInstance* next = e->collisionCheckLink.next;
        // In a rollback game managed pairs are tested apart, once, after the tree's pairs.
        bool managedApart = Rollback_GameRunning && e->IsManaged();
        if (e->IsLive() && !managedApart) {
            const float min[2] = {e->bbox_left, e->bbox_top};
            const float max[2] = {e->bbox_right, e->bbox_bottom};
            tree->Search(min, max, GatherPair, e);
            if (QueryAgainNextPass(e)) keep.push_back(e);
            e->collisionStamp = g_CollisionTree.passNumber;
        }
        InstanceList_Unlink(e, &CInstance::collisionCheckLink);
        e = next;
    }
    ++g_CollisionTree.passNumber;
    InstanceList_Clear(&list, &CInstance::collisionCheckLink);
    for (CInstance* e : keep)
        InstanceList_Append(&list, e, &CInstance::collisionCheckLink);
}

void CollideGatheredPairs() {
    for (size_t k = 0; k < g_pairs.size(); ++k) {
        CInstance* e = g_pairs[k].e;
        CInstance* v = g_pairs[k].v;
        if (e->IsDeactivated() || v->IsDeactivated() || !e->CollisionInstance(v, false)) continue;
        CollisionTree_QueueForChecking(v);
        Collide(e, v);
    }
}

void LiveInstances(const CObject* object, std::vector<CInstance*>* out) {
    out->clear();
    for (const CInstanceNodeList::Node* n = object->instances.head; n; n = n->next)
        if (n->instance->IsLive()) out->push_back(n->instance);
}

// Managed objects stay out of the tree during a rollback game: their pairs are tested directly.
void CollideManagedPair(int32_t low, int32_t high, void*) {
    CObject* a = Object_Get(low);
    CObject* b = Object_Get(high);
    if (!a || !b || !(a->HasFlag(OBJECT_MANAGED) || b->HasFlag(OBJECT_MANAGED))) return;
    std::vector<CInstance*> first, second;
    LiveInstances(a, &first);
    LiveInstances(b, &second);
    for (CInstance* c : first)
        for (CInstance* d : second)
            if (c->IsLive() && d->IsLive() && c->CollisionInstance(d, true)) Collide(c, d);
}

} // namespace

void Collision_ProcessEvents() {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_HANDLE_COLLISION);
    g_pairs.clear();
    if (CollisionRTree* tree = CollisionTree_Get()) {
        CollisionTree_SettleDirtyBounds();
        QueryCheckList(tree);
        CollideGatheredPairs();
    }
    if (Rollback_GameRunning) ObjectLists_ForEachPair(CollideManagedPair, nullptr);
}
