// CodeEntry: one row of the compiled game's code table, bound to the code unit of its number.
#pragma once

#include "runner/core/objects/script_function.h"

struct NameRef;
class VVObjectBase;

// An object event or room creation code: (self, other).
using EventFunction = void (*)(VVObjectBase* self, VVObjectBase* other);

struct CodeEntry {
    // "lfc_GlobalScript_", "lfc_Script_", "lfc_Object_" or "lfc_RoomCC_" and what it runs.
    const char* name;
    // A script's function for names beginning "lfc_Script" or "lfc_GlobalScript", else an event.
    union {
        ScriptFunction script;
        EventFunction event;
    } function;
    // Its index is 100000 + the row number.
    NameRef* reference;
};
