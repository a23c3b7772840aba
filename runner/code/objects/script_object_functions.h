// The script-object built-ins ("@@NewLFCObject@@", "@@NewLFCArray@@", "@@typeof@@", ...) that
// compiled code calls for `new`, literals, `global`, `self`, `other` and type tests.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// Registers the built-ins (called by the miscellaneous group's registrar).
void InitScriptObjectFunctions();
// The first instance an iteration over the target yields (self, other, all, the global object,
// an object's instances or an instance id); null when there is none.
VVObjectBase* Instance_FirstOfTarget(VVObjectBase* self, VVObjectBase* other, int32_t target);
