// Variable name tables: variable names to slot ids and back (main thread).
#pragma once

#include <cstdint>

// User variables are numbered from here; lower ids are built-in variables.
constexpr int32_t USER_VARIABLE_BASE = 100000;
constexpr int32_t BUILTIN_VARIABLE_LIMIT = 10000;
constexpr int32_t NO_VARIABLE = -1;

// Frees the global and user name tables and starts them empty with these capacities.
void Variable_ResetNameTables(int32_t globalCount, int32_t userCount);
// Frees every name table (shut-down).
void Variable_FreeNameTables();
// Appends a global variable's name in the order of the data file's variable chunk.
void Variable_AddGlobalName(const char* name);
// The number of global variables of the data file.
int32_t Variable_GlobalNameCount();
// Whether the data file uses the old naming (LegacyVariableNames) path.
void Variable_SetLegacyNaming(bool legacy);

// Whether the map of user-variable names exists (the script runtime is up).
bool Variable_UserMapExists();

// Global index, else user id, else built-in id, else a new user id.
int32_t Variable_FindNameIndex(const char* name);
// User id, else built-in id, else a new user id.
int32_t Variable_GetIdOrAdd(const char* name);
void Variable_AddNameWithId(const char* name, int32_t id);
// The user id of the name, or -1.
int32_t Variable_FindSlot(const char* name);
int32_t Variable_LookupSlot(const void* context, const char* name);
int32_t Variable_FindForKind(const char* name, int32_t kind);
// The old naming path: built-in id, else the legacy table's index.
int32_t Variable_GetIdFromName(const char* name);
const char* Variable_GetName(int32_t scope, int32_t id);
// Binds one row of the compiled game's variable table; returns the row's slot id.
int32_t Variable_BindName(const char* name, int32_t id);
