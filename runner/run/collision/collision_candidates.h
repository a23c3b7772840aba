// The candidates of the collision queries: the skip rules, the target match, the walk over the
// current room's lists and the filtered search of the collision tree.
#pragma once

#include <cstdint>
#include <type_traits>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/run/collision/collision_queries.h"
#include "runner/run/collision/rtree.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"

constexpr int32_t COLLISION_FIRST_INSTANCE_ID = 100000;

// The instance behind self, or null for a struct or nothing.
inline CInstance* Collision_AsInstance(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// Dead, deactivated or deferred candidates, and self under "not me", are passed over.
inline bool Collision_Skipped(const CInstance* c, const CInstance* notMe) {
    return !c->IsLive() || c == notMe;
}

// -3 matches all; an id its instance; an object index the object and its descendants.
inline bool Collision_TargetMatches(const CInstance* c, int32_t target) {
    if (target == -3) return true;
    if (target >= COLLISION_FIRST_INSTANCE_ID) return c->id == target;
    for (const CObject* o = c->object; o; o = o->parent)
        if (o->index == target) return true;
    return false;
}

// Calls visit on each instance the target names in the current room's lists until it answers
// true.
template <class Visit> void Collision_ForEachCandidate(int32_t target, Visit&& visit) {
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    if (target == -3) {
        for (CInstance* c = room->active.first; c; c = c->nextInRoom)
            if (visit(c)) return;
    } else if (target >= COLLISION_FIRST_INSTANCE_ID) {
        if (CInstance* c = Instance_FindById(target)) visit(c);
    } else if (CObject* o = target >= 0 ? Object_Get(target) : nullptr) {
        for (CInstanceNodeList::Node* n = o->allInstances.head; n; n = n->next)
            if (visit(n->instance)) return;
    }
}

// The first candidate that passes the test, or null with every such candidate appended to list.
template <class Test>
CInstance* Collision_Walk(int32_t target, const CInstance* notMe, CollisionHits* list,
                          Test&& test) {
    CInstance* hit = nullptr;
    Collision_ForEachCandidate(target, [&](CInstance* c) {
        if (Collision_Skipped(c, notMe) || !test(c)) return false;
        if (list) {
            list->push_back(c);
            return false;
        }
        hit = c;
        return true;
    });
    return hit;
}

// The state of one filtered tree search (queries do not nest).
template <class Test> struct CollisionTreeQuery {
    int32_t target;
    const CInstance* notMe;
    CollisionHits* list;
    Test* test;
    CInstance* hit = nullptr;

    static bool Visit(CInstance* c, void* user) {
        auto* q = static_cast<CollisionTreeQuery*>(user);
        if (Collision_Skipped(c, q->notMe) || !Collision_TargetMatches(c, q->target) ||
            !(*q->test)(c))
            return true;
        if (q->list) {
            q->list->push_back(c);
            return true;
        }
        q->hit = c;
        return false;
    }
};

// The tree entries overlapping the box, filtered like a walk.
template <class Test>
CInstance* Collision_TreeSearch(CollisionRTree* tree, const float min[2], const float max[2],
                                int32_t target, const CInstance* notMe, CollisionHits* list,
                                Test&& test) {
    CollisionTreeQuery<std::remove_reference_t<Test>> q{target, notMe, list, &test};
    tree->Search(min, max, q.Visit, &q);
    return q.hit;
}
