// ds_set_precision and ds_exists.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_builtin_groups.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/ds/ds_value.h"

#include <cmath>

namespace {

// Sets the tolerance that DsValue_Compare reads, made non-negative, and tells whether a handle
// names a live container of a given kind. The existence check holds the lock throughout, and an
// unknown kind gives false.
void ds_set_precision(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    g_DsPrecision = std::fabs(Arg_GetReal(args, 0));
}

void ds_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    const DsPoolBase* pool = DsPool_OfKind(Arg_GetInt32(args, 1));
    bool live = false;
    if (pool) {
        const RValue* handle = &args[0];
        if (handle->Kind() == VALUE_REF) {
            // A reference carries its kind's tag in the high half, so a live index under another
            // kind's tag is rejected.
            auto tag = static_cast<uint32_t>(static_cast<uint64_t>(handle->v64) >> 32);
            live = tag == pool->tag && pool->IsLive(handle->v32);
        } else {
            // A plain number has no tag; only the pool picked by args[1] decides.
            live = pool->IsLive(Arg_GetInt32(args, 0));
        }
    }
    DsResult_Bool(result, live);
}

const BuiltinFunction kSharedFunctions[] = {
    {"ds_set_precision", ds_set_precision, 1},
    {"ds_exists", ds_exists, 2},
};

} // namespace

void DsShared_AddBuiltins() {
    Function_AddRows(kSharedFunctions);
}
