// Statics objects of scripts (the prototype of their methods) and the local-variable objects
// of interpreter frames.
#pragma once

#include <cstdint>

class CCode;
class CScript;
class VVObjectBase;

// The statics object of the script with that FunctionIndex (100000 + n), made on first use and
// cached; null below 100000 and for a number that names neither a script nor a code unit.
VVObjectBase* Script_GetStatics(int32_t functionIndex);
// Forgets the cached statics objects: the script numbers they were kept under name another
// game's scripts once the script table is read again.
void Statics_ForgetCache();
// The script's statics object, made on first use and shared with its code unit.
VVObjectBase* Script_StaticsOf(CScript* script);
// The statics object of the function a code unit runs, shared with its script record.
VVObjectBase* Code_StaticsOf(CCode* unit);
// A new statics object named after its script: extensible, the "Object" prototype, the
// property hooks, kept alive in the global object container.
VVObjectBase* Statics_Create(const char* name);
// A plain object of class "Locals" with that many slots; null for 0 or less.
VVObjectBase* Locals_Create(int32_t slotCount);
