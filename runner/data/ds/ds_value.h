// What every data-structure container does with the values it holds: the comparison
// tolerance, stores that take a reference, releases, and the copies handed back to scripts.
#pragma once

#include <cstdint>

struct RValue;

// DsPrecision: the tolerance of every comparison inside the containers.
extern double g_DsPrecision;

// RValue_Compare under DsPrecision with reporting off: 0 equal, the sign orders.
int32_t DsValue_Compare(const RValue* a, const RValue* b);
// Arrays, structs and methods, accessors: what the collector reaches through a proxy.
bool DsValue_IsTracked(const RValue* value);
// Replaces what the slot holds by a counted copy of the value, kind word as it is (marks
// included). The value may be the slot itself.
void DsValue_Assign(RValue* slot, const RValue* value);
// A counted copy into a slot that holds nothing (all bits zero or a released value).
void DsValue_Store(RValue* slot, const RValue* value);
// Releases the value and leaves the real 0 (all bits zero).
void DsValue_Clear(RValue* slot);
// A counted copy into the result with the top byte of the kind word cleared.
void DsValue_CopyOut(RValue* result, const RValue* stored);
// Gives the stored value and its reference to the result; the slot becomes the real 0.
void DsValue_MoveOut(RValue* result, RValue* slot);

// Results of the built-ins: the old result is released first.
void DsResult_Real(RValue* result, double number);
void DsResult_Bool(RValue* result, bool b);
// A handle: the tag in the high 32 bits, the index in the low 32.
void DsResult_Handle(RValue* result, uint32_t tag, int32_t index);
