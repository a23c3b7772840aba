// Built-in queries whose answers the game walks at once, through the built-ins' bound references.
#include "game/link/game_queries.h"

// Calls built-ins through references the runner has bound and copies their answers into values or
// vectors. A caller can then loop over a finished result, with no list to free and no further
// queries between steps.
GAME_FUNCTION(collision_rectangle_list)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(ds_list_destroy)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)

std::vector<CValue> Game_CollisionRectangleListArgs(VVObjectBase* self, const CArgument* args) {
    constexpr int32_t kArgs = 7;
    const CValue list = Game_Call(self, f_ds_list_create);
    CValue block[kArgs + 2];
    for (int32_t i = 0; i < kArgs; ++i)
        block[i] = CValue(args[i].Raw());
    block[kArgs] = list;
    // The last argument asks for no ordering by distance, so hits keep the order the built-in
    // found them in.
    block[kArgs + 1] = false;
    const int32_t n = Game_CallArgs(self, f_collision_rectangle_list, kArgs + 2, block).Int();
    std::vector<CValue> hits;
    hits.reserve(size_t(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i)
        hits.push_back(Game_Call(self, f_ds_list_find_value, list, i));
    // The hits are already copied out. Without this, each call would leave a list behind.
    Game_Call(self, f_ds_list_destroy, list);
    return hits;
}

bool Game_InstanceExists(VVObjectBase* self, const CValue& target) {
    return Game_Call(self, f_instance_exists, target).Bool();
}

std::vector<CValue> Game_InstanceFindAll(VVObjectBase* self, const CValue& target) {
    const int32_t n = Game_Call(self, f_instance_number, target).Int();
    std::vector<CValue> found;
    for (int32_t i = 0; i < n; ++i)
        found.push_back(Game_Call(self, f_instance_find, target, i));
    return found;
}

CValue Game_InstanceFind(VVObjectBase* self, const CValue& target, int32_t n) {
    return Game_Call(self, f_instance_find, target, n);
}
