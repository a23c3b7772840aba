// Deciding how a collision query finds its candidates, filling the collision tree lazily with
// the instances of the objects that queries name.
#include "runner/core/instances/instance.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/run/collision/collision_queries.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/collision/rtree.h"
#include "runner/run/objects/object.h"

namespace {

// Picks between no search, a walk and a tree search for a target. The first tree query on an
// object not yet flagged marks it with interest and enters its instances, so later queries find
// them there.
constexpr int32_t kFirstInstanceId = 100000;

void EnterAll(const CInstanceNodeList& list) {
    for (const CInstanceNodeList::Node* n = list.head; n; n = n->next)
        CollisionTree_EnterForQuery(n->instance);
}

} // namespace

int32_t CollisionTree_PrepareQuery(int32_t target, CObject** object) {
    *object = nullptr;
    if (target >= kFirstInstanceId) return COLLISION_QUERY_WALK;
    if (target == -3) {
        if (g_CollisionTree.allObjectsCollide) return COLLISION_QUERY_TREE;
        // Each object enters just its own list, since the loop reaches descendants by themselves.
        for (auto& node : Object_Table()) {
            CObject* o = node.value;
            if (o->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST)) continue;
            o->flags |= OBJECT_COLLISION_INTEREST;
            EnterAll(o->instances);
        }
        g_CollisionTree.allObjectsCollide = true;
        return COLLISION_QUERY_TREE;
    }
    CObject* o = target >= 0 ? Object_Get(target) : nullptr;
    *object = o;
    if (!o || o->allInstances.count == 0) return COLLISION_QUERY_NOTHING;
    if (Rollback_GameRunning && o->HasFlag(OBJECT_MANAGED)) return COLLISION_QUERY_WALK;
    CollisionRTree* tree = CollisionTree_Get();
    // With fewer instances than the tree has levels a walk is cheaper: at height 3, two instances
    // are walked and three go on to the tree.
    if (tree && o->allInstances.count < tree->Height()) return COLLISION_QUERY_WALK;
    if (o->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST) ||
        g_CollisionTree.allObjectsCollide)
        return COLLISION_QUERY_TREE;
    // Interest covers the descendants too, matching allInstances on the next line.
    CollisionTree_MarkInterest(o);
    EnterAll(o->allInstances);
    return COLLISION_QUERY_TREE;
}
