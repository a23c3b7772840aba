// With_Begin, With_Next and With_End over the targets a `with` can name.
#include "runner/code/with_iterator.h"

#include "runner/code/error.h"
#include "runner/core/memory_manager.h"
#include "runner/core/rvalue.h"
#include "runner/core/rvalue_convert.h"

namespace {

constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetNoone = -4;
constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kTargetSelfAlias = -6;
constexpr int32_t kTargetNone = -7;
constexpr int32_t kFirstInstanceId = 100000;

// A walk over one instance.
int32_t Single(WithIterator* it, VVObjectBase** self, VVObjectBase** other,
               VVObjectBase* instance) {
    *self = instance;
    *other = it->savedSelf;
    return 1;
}

int32_t FromNumber(WithIterator* it, VVObjectBase** self, VVObjectBase** other, int32_t target) {
    switch (target) {
    case kTargetSelf:
    case kTargetSelfAlias:
        return Single(it, self, other, it->savedSelf);
    case kTargetOther:
        return Single(it, self, other, it->savedOther);
    case kTargetAll:
        // The instances of the current room's active list: there is no room yet.
        return 0;
    case kTargetNoone:
    case kTargetGlobal:
    case kTargetNone:
        return -1;
    default:
        break;
    }
    if (target < 0) return 0;
    if (target < kFirstInstanceId) return With_CollectObjectInstances(it, self, other, target);
    // An instance id names nothing before the instance table is built.
    return 0;
}

} // namespace

int32_t With_Begin(WithIterator* it, VVObjectBase** self, VVObjectBase** other,
                   const RValue* target) {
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

int32_t With_CollectObjectInstances(WithIterator*, VVObjectBase**, VVObjectBase**, int32_t) {
    // No object has instances before the instance lists exist.
    return 0;
}

bool With_Next(WithIterator* it, VVObjectBase** self) {
    if (!it->instances) return false;
    --it->cursor;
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
