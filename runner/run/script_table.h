// The game's scripts: the table built from the script chunk, by index, name and function.
#pragma once

#include <cstdint>

#include "runner/code/script_function.h"

class CCode;
class VVObjectBase;
struct RValue;
struct CodeEntry;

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
// Frees the table (shut-down).
void Script_Free();
// Runs the script of the id (100000 + index, or the bare index) for self and other with the
// arguments; true when it ran or had nothing to run, false for no script.
bool Script_Perform(int32_t id, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* result, RValue* args);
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
