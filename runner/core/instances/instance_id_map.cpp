// The instance-by-id table and the shut-down release of what it still holds.
#include "runner/core/instances/instance_id_map.h"

#include "runner/core/instances/instance.h"

#include <vector>

namespace {

constexpr int32_t kIdMapBuckets = 512;

} // namespace

InstanceIdMap& Instance_IdMap() {
    static InstanceIdMap map(kIdMapBuckets);
    return map;
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    return Instance_IdMap().Find(id);
}

void Instance_IdMapAdd(CInstance* instance) {
    Instance_IdMap().Insert(instance->id, instance);
}

void Instance_IdMapRemove(int32_t id) {
    Instance_IdMap().Delete(id);
}

void Instance_FreeAll() {
    InstanceIdMap& map = Instance_IdMap();
    // The nodes go first, so no destructor meets a half-emptied table.
    std::vector<CInstance*> instances;
    instances.reserve(static_cast<size_t>(map.count));
    for (auto& node : map)
        instances.push_back(node.value);
    map.Clear();
    for (CInstance* instance : instances)
        delete instance;
}
