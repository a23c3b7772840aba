// The instance built-ins and their direct entries for compiled scripts.
#pragma once

#include <cstdint>

struct RValue;
class CInstance;
class VVObjectBase;

// The gap between two instances' bounding boxes; 1000000 for the same instance or a
// non-live second one.
float Instance_BBoxDistance(CInstance* a, CInstance* b);
// Activates the deactivated instances the target names (-1 self, -2 other, -3 all, an object
// with its descendants, or an instance id).
void Instance_ActivateObject(VVObjectBase* self, VVObjectBase* other, int32_t target);
// Direct entries of compiled scripts: instance_destroy with the lenient conversions, and
// instance_exists as a count (1 or 0 for self and other).
void Script_InstanceDestroy(VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args);
int32_t Script_InstanceExists(VVObjectBase* self, VVObjectBase* other, int32_t target);
// Adds the rows of the instance built-ins to the built-in table.
void InstanceBuiltins_AddRows();
