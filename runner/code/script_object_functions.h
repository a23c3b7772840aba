// The script-object built-ins ("@@NewLFCObject@@", "@@NewLFCArray@@", "@@typeof@@", ...) that
// compiled code calls for `new`, literals, `global`, `self`, `other` and type tests.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// Registers the built-ins (called by the miscellaneous group's registrar).
void InitScriptObjectFunctions();
// The first instance an iteration over the target yields: self (-1), other (-2), the global
// object (-5); null for every other target while no instance exists.
VVObjectBase* Instance_FirstOfTarget(VVObjectBase* self, VVObjectBase* other, int32_t target);
