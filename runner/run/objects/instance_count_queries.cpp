// Counting instances and finding the nearest or furthest one to a point.
#include <cfloat>

#include "runner/core/util/pointer_list.h"
#include "runner/run/collision/collision_candidates.h"
#include "runner/run/frame/deferred_changes.h"

namespace {

// Over the live instances of -3 or an object, the first whose squared distance beats the
// best so far by better().
template <class Better>
CInstance* ByDistance(float x, float y, int32_t target, float start, Better better) {
    if (target >= COLLISION_FIRST_INSTANCE_ID) return nullptr;
    CInstance* best = nullptr;
    float bestDistance = start;
    Collision_ForEachCandidate(target, [&](CInstance* c) {
        if (!c->IsLive()) return false;
        float dx = c->x - x, dy = c->y - y;
        float d = dx * dx + dy * dy;
        if (better(d, bestDistance)) {
            bestDistance = d;
            best = c;
        }
        return false;
    });
    return best;
}

// The live instances of a pending-change list whose object is the target or descends from it.
int32_t CountPending(const PointerList& list, int32_t target, bool onlyInDeactivatedList) {
    int32_t n = 0;
    for (int32_t k = 0; k < list.count; ++k) {
        auto* c = static_cast<CInstance*>(list.items[k]);
        if (onlyInDeactivatedList && !c->IsInDeactivatedList()) continue;
        if (c->IsLive() && Collision_TargetMatches(c, target)) ++n;
    }
    return n;
}

} // namespace

CInstance* Command_InstanceNearest(float x, float y, int32_t target) {
    return ByDistance(x, y, target, FLT_MAX, [](float d, float best) { return d < best; });
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target) {
    return ByDistance(x, y, target, -1.0f, [](float d, float best) { return d > best; });
}

int32_t Command_InstanceNumber(int32_t target) {
    if (!Run_CurrentRoom) return 0;
    if (target >= COLLISION_FIRST_INSTANCE_ID) {
        CInstance* c = Instance_FindById(target);
        return c && c->IsLive() ? 1 : 0;
    }
    int32_t n = 0;
    if (target == -3) {
        Collision_ForEachCandidate(target, [&n](CInstance* c) {
            n += c->IsLive();
            return false;
        });
        return n;
    }
    if (target < 0 || !Object_Get(target)) return 0;
    Collision_ForEachCandidate(target, [&n](CInstance* c) {
        n += !c->HasFlag(INSTANCE_FLAGS_NOT_LIVE | INSTANCE_FLAG_OBJECT_CHANGE);
        return false;
    });
    n += CountPending(Run_ObjectChangeList(), target, false);
    n += CountPending(Run_ActivationList(), target, true);
    return n;
}
