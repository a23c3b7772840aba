// The object property protocol: reads along the prototype chain, writes, definitions and
// deletions with member attributes (bit 0 enumerable, bit 1 configurable, bit 2 writable).
#pragma once

#include <cstdint>

#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"

class VVObjectBase;
struct RValue;

constexpr uint32_t MEMBER_ENUMERABLE = 0x1;
constexpr uint32_t MEMBER_CONFIGURABLE = 0x2;
constexpr uint32_t MEMBER_WRITABLE = 0x4;
constexpr uint32_t MEMBER_ATTRIBUTES = 0x7;

// Results of JS_DefineOwnProperty.
constexpr int32_t DEFINE_REFUSED = 0;
constexpr int32_t DEFINE_DONE = 1;
constexpr int32_t DEFINE_REFUSED_THROW = 2;

// The first get-own-property hook on the chain, called with the object; unset without one.
// The result is a bit copy of the member cell.
void JS_GetOwnProperty(VVObjectBase* object, RValue* result, const char* name);
// Whether the object or a prototype has the member.
bool JS_HasProperty(VVObjectBase* object, const char* name);
// Whether a script assignment to the member may proceed.
bool JS_CanPut(VVObjectBase* object, const char* name);
// A script assignment: an inherited setter runs, else the value is defined or overwritten.
// With throw, a refused write reports "NoMessage".
void JS_PutProperty(VVObjectBase* object, const RValue* value, const char* name,
                    bool throwOnRefuse);
// Defines or changes a member; the descriptor's flags word holds the new attributes.
int32_t JS_DefineOwnProperty(VVObjectBase* object, const char* name, RValue* descriptor,
                             bool throwOnRefuse);
// result: a bool, whether the member is gone.
void JS_DeleteProperty(VVObjectBase* object, RValue* result, const char* name, bool strict);
bool JS_SameValue(const RValue* a, const RValue* b);

// The define-own-property hook of the object's chain, JS_DefineOwnProperty when none.
DefineOwnPropertyHook JS_DefineHookOf(const VVObjectBase* object);
// The slot id of a member name, -1 when the name has none (nothing is added).
int32_t JS_FindMemberSlot(const char* name);
