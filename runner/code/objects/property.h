// Property objects: a getter and a setter bound to a member, with an optional bound self.
#pragma once

#include "runner/code/objects/script_function.h"

class VVObjectBase;

// A "Property" object: fixed slots 0 bound self, 1 getter, 2 setter, each a ptr value.
VVObjectBase* Property_Create(VVObjectBase* boundSelf, ScriptFunction getter, ScriptFunction setter);
