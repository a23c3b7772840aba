// Handle arguments of the container built-ins and of their C-level entries.
#include "runner/data/ds/ds_handle.h"

#include "runner/core/values/rvalue.h"

// The pool's slots go to the reader, and IsLive then decides the result, so callers get a live
// index or -1.
int32_t DsArg_GetLive(RValue* args, int32_t position, const DsPoolBase& pool) {
    int32_t index = Arg_GetHandle(args, position, pool.tag, pool.count, pool.slots, false, false);
    return pool.IsLive(index) ? index : -1;
}

// Passing no slots leaves the slot untested, so the index returned may belong to an empty slot.
int32_t DsArg_GetIndex(RValue* args, int32_t position, const DsPoolBase& pool) {
    int32_t index = Arg_GetHandle(args, position, pool.tag, pool.count, nullptr, false, false);
    return index >= 0 && index < pool.count ? index : -1;
}

// Wraps the index as a real argument so that Arg_GetHandle can report on it; its result is
// dropped, and IsLive judges the index itself.
int32_t DsHandle_CheckIndex(int32_t index, const DsPoolBase& pool) {
    RValue argument{};
    argument.val = index;
    argument.kind = VALUE_REAL;
    Arg_GetHandle(&argument, 0, pool.tag, pool.count, pool.slots, false, false);
    return pool.IsLive(index) ? index : -1;
}
