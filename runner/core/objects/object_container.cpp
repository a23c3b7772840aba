// GCObjectContainer and the global container's add and remove.
#include "runner/core/objects/object_container.h"

#include "runner/core/instances/instance.h"

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include "runner/core/util/open_hash_map.h"

// Keeps objects alive for native code by holding them as entries of a hash map that the collector
// walks. Add inserts an object and reports the new link to the write barrier; marking pushes the
// used entries onto the mark list. Remove deletes the entry and rebuilds the map smaller once it
// is sparse. The two free functions work on one global container and skip it while the pointer is
// null.
GCObjectContainer* g_ObjectContainer = nullptr;

namespace {

using MemberMap = COpenHashMap<PtrKey<VVObjectBase>, VVObjectBase*>;
constexpr int32_t kMemberCapacity = 8;

// Capacity of a sparse member map after shrinking, or 0 when it keeps its size.
int32_t ShrunkCapacity(int32_t n, int32_t capacity) {
    // Shrinks only below a quarter full: 10 members in 64 places give c = 16 and a target of 16,
    // while 16 members in 64 keep the size.
    if (4 * n >= capacity) return 0;
    auto c = static_cast<int32_t>(static_cast<float>(n) * 1.6666666f);
    int32_t target = kMemberCapacity;
    if (c >= 9)
        while (target < c) target *= 2;
    return target <= capacity ? target : 0;
}

}  // namespace

GCObjectContainer::GCObjectContainer() : VVObjectBase(g_CodeLink.userVariableTableSize, VALUE_UNSET) {
    members = new MemberMap(kMemberCapacity);
    RegisterWithCollector();
    kind = OBJECT_KIND_CONTAINER;
}

GCObjectContainer::~GCObjectContainer() {
    // Cleared first, so that ObjectContainer_Add and ObjectContainer_Remove find null instead of a
    // deleted container.
    if (g_ObjectContainer == this) g_ObjectContainer = nullptr;
    delete members;
    members = nullptr;
}

bool GCObjectContainer::Mark(uint32_t* bitmap, int32_t bitCount) {
    // When the base mark reports false, the members are not pushed either.
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    for (int32_t i = 0; i < members->capacity; ++i)
        if (members->entries[i].hash > 0) GC_MarkListPush(members->entries[i].value, false);
    return true;
}

void GCObjectContainer::Free(bool compact) {
    FreeVariables(compact, nullptr);
    delete this;
}

void GCObjectContainer::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

void GCObjectContainer::Add(VVObjectBase* object) {
    if (!object) return;
    members->InsertPtr(object, object);
    GC_WriteBarrier(this, object);
}

void GCObjectContainer::Remove(VVObjectBase* object) {
    members->DeletePtr(object);
    int32_t target = ShrunkCapacity(members->count, members->capacity);
    if (target) members->Rebuild(target);
}

void ObjectContainer_Add(VVObjectBase* object) {
    if (g_ObjectContainer) g_ObjectContainer->Add(object);
}

void ObjectContainer_Remove(VVObjectBase* object) {
    if (!object) return;
    // Comes before the container test, so an instance gives up its physics body even when no
    // global container exists.
    if (object->kind == OBJECT_KIND_INSTANCE) static_cast<CInstance*>(object)->ReleasePhysicsBody();
    if (g_ObjectContainer) g_ObjectContainer->Remove(object);
}
