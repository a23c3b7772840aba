// Nested destruction. A container leaves its pool slot before it is destroyed and stays in the
// set of containers being cleared while its values are walked, so a cycle of marks never
// reaches a container twice, nor one whose clear is under way.
#include "runner/data/ds/ds_nested.h"

#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_pool.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<const void*>& Clearing() {
    static std::vector<const void*> containers;
    return containers;
}

bool IsClearing(const void* container) {
    const auto& set = Clearing();
    return std::find(set.begin(), set.end(), container) != set.end();
}

template <class T> void DestroyNested(DsPool<T>& pool, int32_t index) {
    T* container = pool.Get(index);
    if (!container || IsClearing(container)) return;
    pool.Take(index);
    delete container;
}

} // namespace

DsClearScope::DsClearScope(const void* container) {
    Clearing().push_back(container);
}

DsClearScope::~DsClearScope() {
    Clearing().pop_back();
}

void DsNested_Release(RValue* value) {
    uint32_t marks = value->kind & (DS_MARK_MAP | DS_MARK_LIST);
    value->kind &= KIND_MASK;
    if (marks & DS_MARK_MAP)
        DestroyNested(g_DsMapPool, RValue_ToInt32(value));
    else if (marks & DS_MARK_LIST)
        DestroyNested(g_DsListPool, RValue_ToInt32(value));
    RValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}
