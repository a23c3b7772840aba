// The ds_list built-in functions that the rest of the runner also calls.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

void ds_list_create(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* args);
