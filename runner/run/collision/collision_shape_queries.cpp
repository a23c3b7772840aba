// The shape queries: instances at a point, in a rectangle or ellipse, or along a line. Point and
// ellipse queries walk the room's lists; rectangle and line queries search the collision tree
// when the target's instances are there.
#include <algorithm>

#include "runner/run/collision/collision_candidates.h"
#include "runner/run/collision/collision_tree.h"

namespace {

// Self under "not me", honoured only when self is an instance.
const CInstance* NotMe(VVObjectBase* self, bool notMe) {
    return notMe ? Collision_AsInstance(self) : nullptr;
}

// The walk for lists, the tree search otherwise; search(tree) runs the tree query.
template <class Test, class Search>
CInstance* TreeOrWalk(int32_t target, const CInstance* notMe, CollisionHits* list, Test&& test,
                      Search&& search) {
    if (!Run_CurrentRoom) return nullptr;
    CObject* object = nullptr;
    int32_t way = CollisionTree_PrepareQuery(target, &object);
    if (way == COLLISION_QUERY_NOTHING) return nullptr;
    if (way == COLLISION_QUERY_WALK) return Collision_Walk(target, notMe, list, test);
    CollisionTree_SettleDirtyBounds();
    CollisionRTree* tree = CollisionTree_Get();
    return tree ? search(tree) : nullptr;
}

} // namespace

CInstance* Command_CollisionPoint(VVObjectBase* self, float x, float y, int32_t target,
                                  bool precise, bool notMe, CollisionHits* list) {
    return Collision_Walk(target, NotMe(self, notMe), list,
                          [&](CInstance* c) { return c->CollisionPoint(x, y, precise); });
}

CInstance* Command_CollisionEllipse(VVObjectBase* self, float x1, float y1, float x2, float y2,
                                    int32_t target, bool precise, bool notMe, CollisionHits* list) {
    return Collision_Walk(target, NotMe(self, notMe), list, [&](CInstance* c) {
        return c->CollisionEllipse(x1, y1, x2, y2, precise);
    });
}

CInstance* Command_CollisionRectangle(VVObjectBase* self, float x1, float y1, float x2, float y2,
                                      int32_t target, bool precise, bool notMe,
                                      CollisionHits* list) {
    const CInstance* me = NotMe(self, notMe);
    auto test = [&](CInstance* c) { return c->CollisionRectangle(x1, y1, x2, y2, precise); };
    return TreeOrWalk(target, me, list, test, [&](CollisionRTree* tree) {
        const float min[2] = {std::min(x1, x2), std::min(y1, y2)};
        const float max[2] = {std::max(x1, x2), std::max(y1, y2)};
        return Collision_TreeSearch(tree, min, max, target, me, list, test);
    });
}

CInstance* Command_CollisionLine(VVObjectBase* self, float x1, float y1, float x2, float y2,
                                 int32_t target, bool precise, bool notMe, CollisionHits* list) {
    const CInstance* me = NotMe(self, notMe);
    auto test = [&](CInstance* c) { return c->CollisionLine(x1, y1, x2, y2, precise); };
    return TreeOrWalk(target, me, list, test, [&](CollisionRTree* tree) {
        CollisionTreeQuery<decltype(test)> q{target, me, list, &test};
        tree->SearchSegment(x1, y1, x2, y2, q.Visit, &q);
        return q.hit;
    });
}

CInstance* Command_InstancePosition(float x, float y, int32_t target, CollisionHits* list) {
    return Collision_Walk(target, nullptr, list,
                          [&](CInstance* c) { return c->CollisionPoint(x, y, true); });
}

bool Command_PositionOccupied(float x, float y, int32_t target) {
    return Command_InstancePosition(x, y, target, nullptr) != nullptr;
}
