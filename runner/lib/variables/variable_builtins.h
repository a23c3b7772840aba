// Variables by name and by hash on the global object, instances and structs; statics; deep
// copies of values.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

// struct_set for compiled code: target, name, value.
void Script_StructSet(VVObjectBase* self, VVObjectBase* other, RValue* target, RValue* name,
                      RValue* value);
// struct_remove for compiled code: target, name.
void Script_StructRemove(VVObjectBase* self, VVObjectBase* other, RValue* target, RValue* name);

// Registers the variable, struct and static built-ins in their order.
void MiscVariables_AddRows();
