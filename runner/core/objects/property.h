// Property objects: a getter and a setter bound to a member, with an optional bound self.
#pragma once

#include <cstdint>

#include "runner/core/objects/script_function.h"

class VVObjectBase;
struct RValue;

// A "Property" object: fixed slots 0 bound self, 1 getter, 2 setter, each a ptr value.
VVObjectBase* Property_Create(VVObjectBase* boundSelf, ScriptFunction getter, ScriptFunction setter);

// The array index a property's getter (at 0) or setter (at 1) was called with;
// ARRAY_INDEX_NONE for the whole property.
int32_t Property_ArrayIndex(int32_t argc, RValue** args, int32_t at);
// Refuses an index on a property that is not an array (the script error); true when refused.
bool Property_RefuseIndex(int32_t index);
