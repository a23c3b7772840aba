// Accessor objects (ObjectKind 2): fixed slot 0 the getter, slot 1 the setter, each a function
// object stored with kind accessor; a member holding one runs them on reads and writes.
#pragma once

class VVObjectBase;
struct RValue;

// A new accessor object with both slots unset.
VVObjectBase* Accessor_Create();
// Runs the getter with object as self and other; result undefined when there is none.
void Accessor_CallGetter(VVObjectBase* object, RValue* result, RValue* accessor);
// Runs the setter with the value; without one, the accessor value becomes undefined.
void Accessor_CallSetter(VVObjectBase* object, const RValue* value, RValue* accessor);
// Whether slot 1 holds a setter.
bool Accessor_HasSetter(const VVObjectBase* accessor);
