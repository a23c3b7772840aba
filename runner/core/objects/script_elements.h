// Numbered elements of "Arguments" and "Array" objects, kept in an element holder in fixed
// slot 1: a plain object whose slotCount is the used length and slotCapacity its capacity.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// The element holder of an "Arguments" or "Array" object, or null.
VVObjectBase* JS_ElementHolder(VVObjectBase* object);
// A numeric member name (decimal digits only; the empty name counts as 0) as an index.
bool JS_ParseElementIndex(const char* name, int64_t* index);

// Get-own-property hook of "Arguments": numeric names below the length read elements.
void JS_ArgumentsGetOwnProperty(VVObjectBase* object, RValue* result, const char* name);
// Overwrites an element below the length (the holder never grows); other names are defined.
int32_t JS_ArgumentsPut(VVObjectBase* object, const char* name, RValue* descriptor,
                        bool throwOnRefuse);
// Writes an element of an "Array"; non-numeric names are defined, negative ones become
// members of the holder.
int32_t JS_ArrayPut(VVObjectBase* object, const char* name, RValue* descriptor, bool throwOnRefuse);
// Stores element index, growing the holder; the cells skipped over become undefined.
bool JS_ArraySetElement(VVObjectBase* holder, int32_t index, const RValue* value);
// result: a new "Arguments" object over the arguments; "callee" is left out in strict mode.
void JS_CreateArgumentsObject(RValue* result, VVObjectBase* function, int32_t argc, RValue* args,
                              bool strict);
