// Built-in queries answered under the built-in's own name, as values or vectors of values.
#include "game/link/game_queries.h"

#include <cstring>

#include "runner/code/builtins/builtin_call.h"
#include "runner/lib/game/instance_target.h"
#include "runner/run/collision/collision_builtins.h"

GAME_FUNCTION(collision_rectangle_list)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)

namespace {

constexpr double kNoone = -4;

// An argument as a built-in gets it: a flat, uncounted copy.
void Lay(RValue* block, const RValue* value) {
    std::memcpy(static_cast<void*>(block), value, sizeof(RValue));
}

// The target number instance_find reads from its first argument.
int32_t FindTarget(const CValue& target) {
    RValue block;
    Lay(&block, target.Raw());
    return InstanceTarget_Read(&block, 0);
}

CValue Reference(const CInstance* instance) {
    CValue ref;
    InstanceTarget_SetRef(ref.Raw(), instance->id);
    return ref;
}

} // namespace

std::vector<CValue> Game_CollisionRectangleListArgs(VVObjectBase* self, const CArgument* args) {
    constexpr int32_t kArgs = 7;
    RValue block[kArgs];
    for (int32_t i = 0; i < kArgs; ++i)
        Lay(&block[i], args[i].Raw());
    std::vector<CollisionItem> items;
    {
        const CBuiltinScope scope(f_collision_rectangle_list.index);
        CollisionRectangle_ListHits(self, block, &items);
    }
    std::vector<CValue> hits(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        CollisionItem_Ref(hits[i].Raw(), items[i]);
    return hits;
}

bool Game_InstanceExists(VVObjectBase* self, const CValue& target) {
    const CBuiltinScope scope(f_instance_exists.index);
    return InstanceTarget_Exists(self, self, target.Raw());
}

std::vector<CValue> Game_InstanceFindAll(VVObjectBase* self, const CValue& target) {
    const int32_t n = Game_Call(self, f_instance_number, target).Int();
    std::vector<CValue> found;
    if (n <= 0) return found;
    found.reserve(size_t(n));
    {
        const CBuiltinScope scope(f_instance_find.index);
        InstanceTarget_ForEachLive(FindTarget(target), self, self, [&](CInstance* i) {
            found.push_back(Reference(i));
            return int32_t(found.size()) < n;
        });
    }
    found.resize(size_t(n), CValue(kNoone));
    return found;
}

CValue Game_InstanceFind(VVObjectBase* self, const CValue& target, int32_t n) {
    const CBuiltinScope scope(f_instance_find.index);
    const CInstance* found = InstanceTarget_FindNth(FindTarget(target), self, self, n);
    return found ? Reference(found) : CValue(kNoone);
}
