// The place queries: what self would meet standing at a trial position. Self is moved there
// for the test and back afterwards; on the tree path its box is computed at the trial position
// without moving its entry, and the saved box is restored exactly.
#include "runner/core/errors/error.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/run/collision/collision_candidates.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/collision/trial_position.h"

namespace {

// Finds what an instance would overlap at a trial position. Command_InstancePlace does the work:
// it lets CollisionTree_PrepareQuery choose the way, then walks the room's lists or searches the
// tree. Command_PlaceMeeting and Command_PlaceEmpty turn its result into yes or no, while
// Command_PlaceFree runs its own query for solids.
constexpr const char* kNotInstance = "current self is not an instance";

template <class Test>
CInstance* SearchAtTrial(CollisionRTree* tree, CInstance* self, float x, float y, int32_t target,
                         CollisionHits* list, Test&& test) {
    // The box is read after trial has moved self, and trial lives until the search has returned,
    // because the test compares candidates with self at (x, y).
    TrialPosition trial(self, x, y, true);
    const float min[2] = {self->bbox_left, self->bbox_top};
    const float max[2] = {self->bbox_right, self->bbox_bottom};
    return Collision_TreeSearch(tree, min, max, target, self, list, test);
}

} // namespace

CInstance* Command_InstancePlace(VVObjectBase* selfObject, float x, float y, int32_t target,
                                 CollisionHits* list) {
    CInstance* self = Collision_AsInstance(selfObject);
    if (!self) {
        Error_ReportText(kNotInstance);
        return nullptr;
    }
    if (!Run_CurrentRoom) return nullptr;
    CObject* object = nullptr;
    int32_t way = CollisionTree_PrepareQuery(target, &object);
    if (way == COLLISION_QUERY_NOTHING) return nullptr;
    auto test = [self](CInstance* c) { return c->CollisionInstance(self, true); };
    if (way == COLLISION_QUERY_WALK) {
        TrialPosition trial(self, x, y, false);
        return Collision_Walk(target, nullptr, list, test);
    }
    // Waiting boxes are settled while self still stands at its real position, since its own may be
    // among them.
    CollisionTree_SettleDirtyBounds();
    CollisionRTree* tree = CollisionTree_Get();
    return tree ? SearchAtTrial(tree, self, x, y, target, list, test) : nullptr;
}

bool Command_PlaceMeeting(VVObjectBase* self, int32_t target, float x, float y) {
    return Command_InstancePlace(self, x, y, target, nullptr) != nullptr;
}

// A caller that is no instance gets true after the error, as if nothing were in the way.
bool Command_PlaceEmpty(VVObjectBase* self, float x, float y, int32_t target) {
    if (!Collision_AsInstance(self)) {
        Error_ReportText(kNotInstance);
        return true;
    }
    return Command_InstancePlace(self, x, y, target, nullptr) == nullptr;
}

bool Command_PlaceFree(VVObjectBase* selfObject, float x, float y) {
    CInstance* self = Collision_AsInstance(selfObject);
    if (!self) {
        Error_ReportText(kNotInstance);
        return true;
    }
    if (!Run_CurrentRoom) return true;
    auto solid = [self](CInstance* c) { return c->IsSolid() && c->CollisionInstance(self, true); };
    // Managed instances stay out of the tree during a rollback game, so solids are looked for by a
    // walk.
    if (Rollback_GameRunning) {
        TrialPosition trial(self, x, y, false);
        return Collision_Walk(-3, nullptr, nullptr, solid) == nullptr;
    }
    // No CollisionTree_PrepareQuery is needed here: being solid makes an instance take part
    // without any interest in its object.
    CollisionTree_SettleDirtyBounds();
    CollisionRTree* tree = CollisionTree_Get();
    return !tree || SearchAtTrial(tree, self, x, y, -3, nullptr, solid) == nullptr;
}
