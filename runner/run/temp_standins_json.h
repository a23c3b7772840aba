// Stand-ins for functions being written elsewhere: asset names and reference validity.
#pragma once

#include <cstdint>

// The index of the asset of that name, its type written; -1 when none.
int32_t Asset_FindByName(const char* name, int32_t* type);
// The name of the asset of that index and type, or null.
const char* Asset_GetName(int32_t index, int32_t type);
// Whether the reference of that tag and index names something that exists.
bool Ref_Exists(uint32_t tag, int32_t index);

class VVObjectBase;
struct RValue;
// Runs the script of the id with the arguments side by side; false when there is none.
bool Script_Perform(int32_t id, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* result, RValue* args);
