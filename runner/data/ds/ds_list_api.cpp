// C-level ds_list operations and the native-extension list entries.
#include "runner/data/ds/ds_list_api.h"

#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_list_builtins.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"

// Gives native code ds_list work by plain index instead of script arguments. Creation goes through
// the script built-in and unwraps its result, while the pushes and the clear resolve the index
// with DsHandle_Check and do nothing when that yields null.
CDS_List* DsList_GetChecked(int32_t index) {
    CDS_List* list = g_DsListPool.Get(index);
    if (!list) Error_Report("Data structure with index does not exist.");
    return list;
}

int32_t ListNew() {
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    ds_list_create(&result, nullptr, nullptr, 0, nullptr);
    // ds_list_create leaves the result undefined when the pool gives no index, and that becomes -1
    // here.
    int32_t index = result.Kind() == VALUE_REF ? result.v32 : -1;
    RValue_Free(&result);
    return index;
}

void ListPushInt64(int32_t list, int64_t value) {
    CDS_List* store = DsHandle_Check(list, g_DsListPool);
    if (!store) return;
    RValue v{};
    v.v64 = value;
    v.kind = VALUE_INT64;
    store->Add(&v);
}

void ListPushMap(int32_t list, int32_t map) {
    DsLock lock;
    CDS_List* store = DsHandle_Check(list, g_DsListPool);
    if (!store) return;
    RValue v{};
    v.val = map;
    v.kind = VALUE_REAL;
    int32_t before = store->count;
    store->Add(&v);
    // Growth of count shows that the value went in; with 3 values before, the mark goes on
    // values[3].
    if (store->count > before) store->values[before].kind |= DS_MARK_MAP;
}

void ListEmpty(int32_t list) {
    DsLock lock;
    if (CDS_List* store = DsHandle_Check(list, g_DsListPool)) store->Clear();
}
