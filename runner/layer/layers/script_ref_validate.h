// The test that a value can stand for a script: a number, a callable method or a script ref.
#pragma once

struct RValue;

// Raises "%s :: invalid script reference" with the built-in's name and gives false for any
// other value.
bool ScriptRef_Validate(const RValue* value, const char* builtinName);
