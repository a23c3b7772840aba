// Name and target resolution of the variable built-ins.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

// A built-in variable's id, else the user name's id; -1 for an unknown name.
int32_t VariableName_Find(const char* name);
// A built-in variable's id, else the user name's id, added when unknown.
int32_t VariableName_FindOrAdd(const char* name);
// The object a struct value names, else the first the instance iterator yields for the
// target number; null when there is none.
VVObjectBase* VariableTarget_First(RValue* args, int32_t position, VVObjectBase* self,
                                   VVObjectBase* other);
