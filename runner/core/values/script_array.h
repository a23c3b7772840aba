// Script arrays: creation, copy-on-write and the writable element of a value.
#pragma once

#include <cstdint>

struct RValue;
struct RValueArray;
class VVObjectBase;

// Copy-on-write of shared arrays; on until the game's options say otherwise.
extern bool g_ArrayCopyOnWrite;
// The stamp of the code frame that owns the arrays it writes (set by the interpreter).
extern int64_t g_ArrayOwnerStamp;

// A new array with its collected holder; count 1 with copy-on-write.
RValueArray* Array_Create();
// A new array with the stamp holding count cells of the source from first on (all of them
// when count is INT32_MAX); the source's count then drops with copy-on-write.
RValueArray* Array_CreateCopy(RValueArray* source, int64_t stamp, int32_t first, int32_t count);
// Makes the value a writable array of its own and returns cell index (grown as needed), or
// null for a negative index.
RValue* Array_GetWritableElement(RValue* value, int32_t index);
// Cell index when the value is an array holding it, else null.
RValue* Array_GetElement(RValue* value, int32_t index);

// Sets the array's length, zero-filling new cells; false when the cells cannot be had.
bool Array_SetLength(RValueArray* array, int32_t length);
// Makes the value a new array (releasing what it held) with the write barrier from the
// current owner.
RValueArray* Array_MakeNew(RValue* value);
// The same, stored into the given holder (the object or array holder the value lives in).
RValueArray* Array_MakeNew(RValue* value, VVObjectBase* holder);
// Gives the value an array of its own when the copy-on-write rule asks for it.
void Array_CopyIfShared(RValue* value);
