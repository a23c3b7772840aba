// The table of built-in functions: registration at start-up, look-up by name at load, and the
// rows that calls go through by number.
#pragma once

#include <cstdint>

#include "runner/core/objects/script_function.h"

struct BuiltinFunction {
    const char* name; // not copied: registrars pass constant texts
    BuiltinHandler handler;
    int32_t argumentCount; // -1: any number
};

// Ranges of a FunctionIndex: built-in rows from 0, scripts from 100000, extension functions
// from 500000, -1 for none.
constexpr int32_t FUNCTION_INDEX_NONE = -1;
constexpr int32_t FUNCTION_INDEX_SCRIPT = 100000;
constexpr int32_t FUNCTION_INDEX_EXTENSION = 500000;

// Appends a row; the flag is accepted and not kept. The table grows 500 rows at a time.
void Function_Add(const char* name, BuiltinHandler handler, int32_t argumentCount, bool flag);
// Function_Add for each row of a group, in order.
void Function_AddRows(const BuiltinFunction* rows, int32_t count);
template <int32_t N> void Function_AddRows(const BuiltinFunction (&rows)[N]) {
    Function_AddRows(rows, N);
}
// Scripts first, then extension functions, then the first built-in of exactly that name.
// False and -1 for a null or empty name and for a name nothing carries.
bool Function_Find(const char* name, int32_t* index);
// Copies the row's fields; writes nothing for an index outside the table.
void Builtin_GetInfo(int32_t index, const char** name, BuiltinHandler* handler,
                     int32_t* argumentCount);
// Puts the handler into the first row of that name; the row number, or -1 when the name is not
// registered.
int32_t Builtin_Replace(const char* name, BuiltinHandler handler);
// Frees the table (shut-down).
void Function_FreeAll();
// The row's name, or "Unknown Function" for null.
const char* Builtin_GetName(const BuiltinFunction* row);

// The row, or null outside [0, count).
const BuiltinFunction* Builtin_Row(int32_t index);
int32_t Builtin_Count();
int32_t Builtin_Capacity();
