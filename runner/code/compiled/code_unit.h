// Code units: the pieces of game code the data file names, the table of them, and running one.
#pragma once

#include <cstdint>

#include "runner/core/values/rvalue.h"

struct CodeEntry;
class VMBuffer;
class VVObjectBase;

constexpr int32_t CODE_KIND_CONSTANT = 3;

class CCode {
  public:
    CCode* next;   // the list of all units, newest first
    int32_t kind;  // 1 or 2 code, 3 a constant value
    int32_t index; // the number given at creation without its high bit
    const char* name = nullptr;
    const char* source;               // "" when there is none
    const CodeEntry* entry = nullptr; // compiled mode
    bool isScript = false;            // the name begins "lfc_Script" or "lfc_GlobalScript"
    RValue constant;                  // unset at creation
    VVObjectBase* statics = nullptr;  // made on first use
    VMBuffer* buffer = nullptr;       // the bytecode of a unit without a compiled function
    int32_t entryOffset = 0;          // where its code starts inside the buffer
    int32_t scriptIndex = -1;         // the script whose unit this is, once a call found it

    // Compiled mode binds the unit to code-entry row number; otherwise it has no name.
    CCode(int32_t number, int32_t kind);
    virtual ~CCode();
    // Runs the bytecode from its entry; with a result cell the value left on top is stored in
    // it. The given arguments are copied back after a run that no exception ended.
    void Execute(VVObjectBase* self, VVObjectBase* other, RValue* result, VVObjectBase* locals,
                 int32_t argc, RValue* args);
    // Takes the data file's bytecode for the unit's number when it has neither a compiled
    // function nor bytecode yet (units made before the code chunk was read).
    void BindBytecode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;
};

// Head of the list of all units and their count.
extern CCode* g_CodeList;
extern int32_t g_CodeUnitCount;
// Off after -oldexec: every unit then succeeds at once without running.
extern bool g_CodeExecutionOn;

// Gives every unit made so far the bytecode of its number; called once the code chunk is read.
void Code_BindBytecodeOfUnits();
// The source text of a unit by its number (the debug file's, or null), asked when the unit takes
// its bytecode; set at start-up.
void Code_SetSourceLookup(const char* (*sourceOf)(int32_t index));

// Appends a unit for the number (a null entry for -1 or when the game carries no code) and
// returns its position in the table.
int32_t Code_Add(int32_t number, int32_t kind);
// The unit at the position, or null.
CCode* Code_Get(int32_t index);
// Runs the unit: an event as (self, other), a script as (self, other, result, no arguments), a
// constant copied into the result. Clears the error-seen flag first.
bool Code_Execute(VVObjectBase* self, VVObjectBase* other, CCode* unit, RValue* result,
                  int32_t argc);
// Code_Execute; a failed run clears the error-seen flag.
bool Code_ExecuteReportingErrors(VVObjectBase* self, VVObjectBase* other, CCode* unit,
                                 RValue* result, int32_t argc);
// Code_Execute; a failed run leaves the string "ERROR" as the result.
bool Code_ExecuteOrErrorValue(VVObjectBase* self, VVObjectBase* other, CCode* unit, RValue* result,
                              int32_t argc);

// Memory of the code module, uncleared.
void* Code_Alloc(int64_t n);
void Code_Free(void* block);
void* Code_ReAlloc(void* block, int64_t n);
