// With_Begin, With_Next and With_End over the targets a `with` can name.
#include "runner/code/compiled/with_iterator.h"

#include "runner/code/compiled/target_instances.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/instances/instance_list.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"

#include <algorithm>
#include <vector>

namespace {

// Turns a with target into live instances and steps self through them. With_Begin saves self and
// other in the iterator, then the target's kind and number choose between one instance and a
// gathered list, which Walk lays out in a block of the memory manager. The last instance becomes
// self at once, and With_Next serves the rest from the back of the block until it meets the
// leading null. With_End must close the walk, since it frees the block and puts self and other
// back.
constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetNoone = -4;
constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kTargetSelfAlias = -6;
constexpr int32_t kTargetNone = -7;
// The target held in a value of its own: a number carries no object to walk over.
constexpr int32_t kTargetValue = -9;
// Numbers from 0 to 99999 are taken as object indices, and 100000 and above as instance ids.
constexpr int32_t kFirstInstanceId = 100000;

// A walk over one instance.
int32_t Single(WithIterator* it, VVObjectBase** self, VVObjectBase** other,
               VVObjectBase* instance) {
    *self = instance;
    *other = it->savedSelf;
    // it->instances is still null here, so the first With_Next ends the walk after one run of the
    // body.
    return 1;
}

// Fills the block with a leading null and all but the last instance; self becomes the last.
int32_t Walk(WithIterator* it, VVObjectBase** self, VVObjectBase** other,
             const std::vector<VVObjectBase*>& instances) {
    // Self and other stay unchanged, and the count of 0 keeps the body from running.
    if (instances.empty()) return 0;
    auto count = static_cast<int32_t>(instances.size());
    // The block needs count slots: one for the null and count - 1 for instances, as the last goes
    // straight to self. With A, B, C it holds null, A, B and self is C; With_Next then gives B, A
    // and false.
    it->instances = static_cast<VVObjectBase**>(MM_ALLOC(sizeof(VVObjectBase*) * count, false));
    it->instances[0] = nullptr;
    std::copy(instances.begin(), instances.end() - 1, it->instances + 1);
    // The cursor starts one past the end because With_Next steps back before it reads.
    it->cursor = it->instances + count;
    *self = instances.back();
    *other = it->savedSelf;
    return count;
}

int32_t AllInRoom(WithIterator* it, VVObjectBase** self, VVObjectBase** other) {
    std::vector<VVObjectBase*> instances;
    // The chain is read to its end before the body runs, so instances the body adds to the room
    // are not visited.
    for (CInstance* i = Target_InstanceCalls().roomFirstActive(); i; i = i->nextInRoom)
        if (i->IsLive()) instances.push_back(i);
    return Walk(it, self, other, instances);
}

int32_t ById(WithIterator* it, VVObjectBase** self, VVObjectBase** other, int32_t id) {
    CInstance* instance = Instance_FindById(id);
    if (!instance || !instance->IsLive()) return 0;
    return Single(it, self, other, instance);
}

int32_t FromNumber(WithIterator* it, VVObjectBase** self, VVObjectBase** other, int32_t target) {
    switch (target) {
    case kTargetSelf:
    case kTargetSelfAlias:
        return Single(it, self, other, it->savedSelf);
    case kTargetOther:
        // Self and other change places: self becomes the saved other, and Single makes the saved
        // self the new other.
        return Single(it, self, other, it->savedOther);
    case kTargetAll:
        return AllInRoom(it, self, other);
    case kTargetNoone:
    case kTargetGlobal:
    case kTargetNone:
        // Like 0, a negative count keeps the body from running, as CWithLoop tests for a count
        // above 0.
        return -1;
    case kTargetValue:
        return 0;
    default:
        break;
    }
    if (target < 0) return 0;
    if (target < kFirstInstanceId) return With_CollectObjectInstances(it, self, other, target);
    return ById(it, self, other, target);
}

} // namespace

int32_t With_Begin(WithIterator* it, VVObjectBase** self, VVObjectBase** other,
                   const RValue* target) {
    // Saved before the target is resolved, because Single and Walk overwrite *self and then take
    // other from savedSelf.
    it->savedSelf = *self;
    it->savedOther = *other;
    it->instances = nullptr;
    it->cursor = nullptr;
    switch (target->Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return FromNumber(it, self, other, RValue_ToInt32(target));
    case VALUE_OBJECT:
        return Single(it, self, other, target->pObj);
    case VALUE_UNDEFINED:
        return -1;
    default:
        Error_Report("invalid with reference");
        return 0;
    }
}

int32_t With_CollectObjectInstances(WithIterator* it, VVObjectBase** self, VVObjectBase** other,
                                    int32_t objectIndex) {
    // An instance can be met twice (its object changed this step): the list keeps it once.
    InstanceList gathered;
    Target_InstanceCalls().each(
        objectIndex, nullptr, nullptr,
        [](VVObjectBase* object, void* list) {
            auto* instance = static_cast<CInstance*>(object);
            auto* into = static_cast<InstanceList*>(list);
            // The link of an instance already gathered points to this list, so a second meeting is
            // skipped.
            if (instance->IsLive() && instance->withLink.list != into)
                InstanceList_Append(into, instance, &CInstance::withLink);
        },
        &gathered);
    std::vector<VVObjectBase*> instances;
    for (CInstance* i = gathered.first; i; i = i->withLink.next) instances.push_back(i);
    // The list is a local, so the instances must be unlinked from it before it goes out of scope.
    // The vector keeps the pointers for Walk.
    InstanceList_Clear(&gathered, &CInstance::withLink);
    return Walk(it, self, other, instances);
}

bool With_Next(WithIterator* it, VVObjectBase** self) {
    if (!it->instances) return false;
    --it->cursor;
    // The leading null ends the walk. With_Next must not be called again after this, as the cursor
    // would step in front of the block.
    if (!*it->cursor) return false;
    *self = *it->cursor;
    return true;
}

void With_End(WithIterator* it, VVObjectBase** self, VVObjectBase** other) {
    MM_FREE(it->instances);
    it->instances = nullptr;
    it->cursor = nullptr;
    *self = it->savedSelf;
    *other = it->savedOther;
}
