// Indexed reads and writes of variable cells by compiled code, with the property objects that
// can stand where a value or an array is.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

// Set whenever an index falls outside an array; compiled code reads it to build its error.
struct IndexErrorRecord {
    uint8_t pending;
    int32_t index;
    int32_t secondIndex;
    int32_t length;
    int32_t last;
};
extern IndexErrorRecord VariableIndexOutOfRange;

// The holder of the array whose element the last writing RValue_GetIndexed handed out; the
// caller's write barrier uses it as the container.
extern VVObjectBase* g_ArrayElementOwner;

// Reads a variable cell, whole (index ARRAY_INDEX_NONE) or one element. For writing the
// result is a ptr value to the element cell, the arrays on the way made or copied as needed.
// False, with the number 0 and the index error set, for an index outside the array.
bool RValue_GetIndexed(RValue* result, RValue* cell, VVObjectBase* self, int32_t index,
                       bool forWrite, bool grow);
// Writes a variable cell, whole (index ARRAY_INDEX_NONE) or one element.
void RValue_SetIndexed(RValue* cell, const RValue* source, VVObjectBase* self, int32_t index);
// Writes element index of a value known to hold an array.
void Array_SetElement(RValue* arrayValue, const RValue* source, VVObjectBase* self, int32_t index);
