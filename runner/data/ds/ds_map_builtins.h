// The ds_map built-in functions that the rest of the runner also calls.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

void ds_map_create(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                   RValue* args);
void ds_map_destroy(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* args);
void ds_map_add_list(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                     RValue* args);
