// Making, copying and releasing values.
#pragma once

#include <cstdint>

#include "runner/core/values/rvalue.h"

// Kind unset, payload zero.
void RValue_InitUnset(RValue* value);
// Kind undefined, payload and flags zero; RValue_SetUndefined releases the old value first.
void RValue_InitUndefined(RValue* value);
void RValue_SetUndefined(RValue* value);
// Kind number holding the integer; the flags are not touched.
void RValue_InitReal(RValue* value, int32_t number);
// Kind bool holding the byte.
void RValue_InitBool(RValue* value, uint8_t b);
// Release the old value, then kind number.
void RValue_SetReal(RValue* value, int32_t number);
void RValue_SetFloat(RValue* value, float number);
// Kind object.
void RValue_SetObject(RValue* value, VVObjectBase* object);
// Release the old value, then kind ref: the tag in the high word, the index in the low one.
void RValue_SetRef(RValue* value, uint32_t tag, int32_t index);
// A ref to an asset: type in the top byte of the id, index in the low 24 bits; type 14 is an
// instance.
void RValue_MakeAssetRef(RValue* value, int32_t assetId);
// The object of an object value, else null.
VVObjectBase* RValue_AsObject(const RValue* value);

// Kind word, flags and payload; counted kinds take their reference.
void RValue_Copy(RValue* destination, const RValue* source);
RValue* RValue_CopyTo(RValue* destination, const RValue* source);
// The payload of a string, array or object with its reference, copy-on-write count and owner
// stamp, and the write barrier from the top of the owner stack.
void RValue_CopyRefcounted(RValue* destination, const RValue* source);
// For destinations that hold nothing yet: zeroed, then RValue_Copy.
void RValue_CopyInto(RValue* destination, const RValue* source);
// True for the kinds RValue_Free acts on; the rest hold nothing to drop.
inline bool RValue_NeedsFree(uint32_t kind) {
    const uint32_t k = kind & KIND_MASK;
    return k >= VALUE_STRING && k <= VALUE_PTR;
}
// RValue_Free of a value of one of those kinds.
void RValue_FreeHeld(RValue* value);
// Drops what the value holds: a string reference, an array's copy-on-write count, an owned
// native object. Most values hold none of them and cost no call.
inline void RValue_Free(RValue* value) {
    if (RValue_NeedsFree(value->kind)) RValue_FreeHeld(value);
}
void RValue_FreeIfRefcounted(RValue* value);
