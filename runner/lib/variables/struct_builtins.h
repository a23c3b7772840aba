// The handlers of struct_foreach, static_get, static_set and variable_clone, registered with
// the variable built-ins.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

void F_struct_foreach(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                      RValue* args);
void F_static_get(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                  RValue* args);
void F_static_set(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                  RValue* args);
// value [, depth]: a deep copy to the depth (128 when absent).
void F_variable_clone(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                      RValue* args);
