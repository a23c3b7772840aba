// The script-object built-ins ("@@NewLFCObject@@", "@@NewLFCArray@@", "@@typeof@@", ...) that
// compiled code calls for `new`, literals, `global`, `self`, `other` and type tests.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// Registers the built-ins (called by the miscellaneous group's registrar).
void InitScriptObjectFunctions();
