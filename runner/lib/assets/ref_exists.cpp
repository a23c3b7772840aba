// Ref_Exists over the asset, container, instance, buffer and time-source tables.
#include "runner/lib/assets/ref_exists.h"

#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/lib/time/time_source_manager.h"
#include "runner/particles/particles.h"
#include "runner/run/objects/instance_commands.h"

namespace {

struct DsTagKind {
    uint32_t tag;
    int32_t kind;
};

const DsTagKind kDsKinds[] = {
    {DS_TAG_MAP, DS_KIND_MAP},     {DS_TAG_LIST, DS_KIND_LIST}, {DS_TAG_STACK, DS_KIND_STACK},
    {DS_TAG_QUEUE, DS_KIND_QUEUE}, {DS_TAG_GRID, DS_KIND_GRID}, {DS_TAG_PRIORITY, DS_KIND_PRIORITY},
};

bool ContainerExists(uint32_t tag, int32_t index) {
    for (const DsTagKind& k : kDsKinds) {
        if (k.tag != tag) continue;
        DsLock lock;
        const DsPoolBase* pool = DsPool_OfKind(k.kind);
        return pool && pool->IsLive(index);
    }
    return false;
}

} // namespace

bool Ref_Exists(uint32_t tag, int32_t index) {
    switch (tag >> 24) {
    case 0x01:
        return Asset_GetName(index, static_cast<int32_t>(tag & 0xFF)) != nullptr;
    case 0x02:
        return ContainerExists(tag, index);
    default:
        break;
    }
    switch (tag) {
    case 0x4000001: // instance: any id handed out so far, below the next one
        return int64_t{index} < int64_t{InstanceIdCounter} + 1;
    case 0x8000001: // buffer
        return index < Buffer_TableLength();
    case 0x8000005: // time_source
        return TimeSource_Exists(index);
    case 0x4000004: // particle system
        return index < ParticleSystem_Count();
    case 0x4000010: // particle type
        return index < ParticleType_Count();
    // Debug references, vertex buffers and formats, and surfaces: tables this runner does not
    // hold yet, so none of their indices is below their count.
    case 0x4000002:
    case 0x8000002:
    case 0x8000003:
    case 0x8000004:
        return false;
    default:
        return true;
    }
}
