// The built-in variable registry: rows {name, getter, setter}; a row's index is its slot id.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

constexpr int32_t BUILTIN_VARIABLE_ROWS = 500;

using BuiltinVariableGetter = bool (*)(VVObjectBase* self, int32_t arrayIndex, RValue* out);
using BuiltinVariableSetter = bool (*)(VVObjectBase* self, int32_t arrayIndex, const RValue* value);

struct BuiltinVariableRow {
    char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
    uint8_t canSet;
};

extern BuiltinVariableRow g_BuiltinVariables[BUILTIN_VARIABLE_ROWS];
extern int32_t builtinVariableCount;
extern int32_t instanceBuiltinCount;

// The message box that reports a row refused for want of room (the runner's message box, set at
// start-up); until it is set the text goes to the runner console.
void Variable_BuiltIn_SetMessageBox(int32_t (*show)(const char* text));
// Appends a row; the name text must stay valid for the run. A row past the last is refused with
// a message box.
void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// The row index of a name, -1 when absent.
int32_t Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_GetName(int32_t index);
// Calls a row's getter; the out value is unset for ids without a row.
void Variable_BuiltIn_Get(VVObjectBase* self, int32_t slotId, int32_t arrayIndex, RValue* out);
bool Variable_BuiltIn_Set(VVObjectBase* self, int32_t slotId, int32_t arrayIndex, const RValue* value);
// Frees the rows' names and empties the table (shut-down).
void Variable_BuiltIn_Clear();
