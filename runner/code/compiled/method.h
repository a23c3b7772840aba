// The method built-in, with the cache of unbound methods by function index.
#pragma once

#include <cstdint>

struct RValue;
class CScript;
class CScriptRef;
class VVObjectBase;

// args[0]: the target (undefined for none, an object, or an instance id resolved as a with
// target); args[1]: a method, or a function index of a built-in or a script. The result
// becomes the method, or stays as it was when the function names nothing callable.
void method(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args);
// The script a method runs: its script record's, or the one holding its compiled function.
CScript* Method_Script(const CScriptRef* method);
// The script of a function index: a code index below 100000, else 100000 + its number.
CScript* Method_ScriptOfIndex(int32_t index);
// 100000 + the script's number for a script method, the built-in row for a built-in's; -1
// otherwise.
int32_t Method_GetFunctionIndex(const CScriptRef* method);
// Forgets the cached methods (shut-down, with the global object container).
void Method_ForgetCache();
