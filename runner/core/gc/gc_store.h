// The one way to store a reference into a collected object: each helper makes the counted
// copy and applies the write barrier from the object written into.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// Stores a counted copy of value into cell, a cell that belongs to container (a member, a
// fixed slot, or a field of its own such as a method's bound self).
void GC_StoreValue(VVObjectBase* container, RValue* cell, const RValue* value);
// Stores a counted copy of value into the member slotId of container.
void GC_StoreMember(VVObjectBase* container, int32_t slotId, const RValue* value);
// Stores a reference to object (or undefined for null) into cell of container.
void GC_StoreObject(VVObjectBase* container, RValue* cell, VVObjectBase* object);
// The write barrier for whatever collected object the value refers to.
void GC_WriteBarrierValue(VVObjectBase* container, const RValue* value);
