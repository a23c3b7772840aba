// The game's scripts: the table built from the script chunk, by index, name and function.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/objects/script_function.h"

class CCode;
class VVObjectBase;
struct CodeEntry;
struct RValue;

class CScript {
  public:
    CCode* code = nullptr;            // bytecode mode only
    const CodeEntry* entry = nullptr; // compiled mode: the row of the code index
    VVObjectBase* statics = nullptr;  // made on first use
    int32_t codeIndex;                // negative for a constructor script
    const char* name;                 // in the data file
    int32_t reserved = 0;

    CScript(const char* name, int32_t codeIndex);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;
};

// Reads the script chunk (a count, then offsets of {name offset, code index} entries, 0 for an
// empty slot; offsets from the start of the image). A script of compiled code is bound to the
// code-entry row of its code index. False when the chunk does not hold its entries.
bool Script_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize);
// Frees an existing table before a new one is read.
void Script_Init();
// Frees the table alone, and forgets the statics objects cached by script number.
void Script_FreeTable();
// Prepares every script (bytecode mode makes its code unit) and runs the global-initialisation
// code until the game is asked to end; false after a script that cannot be prepared.
bool Script_Prepare();
// Frees the table and the global-initialisation code units (shut-down).
void Script_Free();
// Runs the script of the id (100000 + index, or the bare index) with the arguments made current
// for its duration; false for an id without a script or a failed bytecode run.
bool Script_Perform(int32_t id, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* result, RValue* args);
// The arguments of Script_PerformWithArgs.
struct ScriptArgumentRecord {
    int32_t count;
    RValue* args;
};
bool Script_PerformWithArgs(int32_t id, VVObjectBase* self, VVObjectBase* other, RValue* result,
                            const ScriptArgumentRecord* arguments);
// The script's code unit (bytecode mode), or null.
CCode* Script_GetCode(const CScript* script);
// 100000 + the index of the last script named "lfc_Script_" + name or exactly name; -1 when none.
int32_t Script_FindByShortName(const char* name);
// The script whose code index is the given one, or null (cached).
CScript* Script_FindByCodeIndex(int32_t codeIndex);
// 100000 .. 100000 + size - 1.
std::vector<int32_t> Script_GetAllIds();
// The last error text of a failed bytecode script ("" when none).
const char* Script_LastError();
// The script of an id (100000 + index, or the bare index), or null.
CScript* Script_Data(int32_t id);
// The table's size.
int32_t Script_Number();
// Index of the last script named exactly so, -1 when none.
int32_t Script_Find(const char* name);
// True for a script id naming a script of the table.
bool Script_Exists(int32_t id);
// The name without a leading "lfc_Script_", or "<undefined>".
const char* Script_GetName(int32_t id);
// The script whose code-entry row holds the function, or null (both cached).
CScript* Script_FindByFunction(ScriptFunction function);
