// Reading container handles: a reference of the kind's tag or a plain index, checked against
// the kind's pool with the argument readers' error texts.
#pragma once

#include "runner/code/builtins/arguments.h"
#include "runner/data/ds/ds_pool.h"

// The index of the live container the argument names, or -1 after the reader's error.
int32_t DsArg_GetLive(RValue* args, int32_t position, const DsPoolBase& pool);

// The live container the argument names, or null after the reader's error.
template <class T> T* DsArg_Get(RValue* args, int32_t position, const DsPool<T>& pool) {
    return pool.Get(DsArg_GetLive(args, position, pool));
}

// The index, tested against the pool's count but not its slot; -1 after the reader's error.
int32_t DsArg_GetIndex(RValue* args, int32_t position, const DsPoolBase& pool);

// A plain index checked as a handle argument would be (the texts name the current built-in);
// the live container or null.
template <class T> T* DsHandle_Check(int32_t index, const DsPool<T>& pool);
int32_t DsHandle_CheckIndex(int32_t index, const DsPoolBase& pool);

template <class T> T* DsHandle_Check(int32_t index, const DsPool<T>& pool) {
    return pool.Get(DsHandle_CheckIndex(index, pool));
}
