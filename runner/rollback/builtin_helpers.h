// What the rollback built-ins share: argument reading for optional arguments and results.
#pragma once

#include <cstdint>

#include "runner/core/values/rvalue.h"

class VVObjectBase;

// The argument as a struct, or null.
VVObjectBase* RollbackArg_Struct(const RValue* args, int32_t argc, int32_t position);
void RollbackResult_Bool(RValue* result, bool value);
// The refusal of a definition after the session was created: the error and true.
bool Rollback_RefuseWhenLocked(const char* name);
