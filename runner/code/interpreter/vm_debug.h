// The interpreter's side of the debugger link: the breakpoint table, the state the link sets
// (connection, stepping, break requests) and the services the link provides to the debug loop.
#pragma once

#include <cstdint>

struct VMContext;

// What the debugger link sets and provides. The debug loop runs while `connected` is true (or a
// breakpoint is armed); the functions may be null when the link does not offer them.
struct VMDebugLink {
    bool connected = false;
    // The periodic service: every 20,000 instructions, when 500,000 microseconds passed since
    // `lastUpdate`, `service` runs.
    bool periodicService = false;
    int64_t lastUpdate = 0;
    void (*service)() = nullptr;
    // -1 off; 0 stops at the next new line; 1 also needs the nesting depth at most
    // `stepDepth`; 2 in addition a source other than the last stop's.
    int32_t stepMode = -1;
    int32_t stepDepth = 0;
    const char* lastSource = nullptr;
    int32_t lastLine = -1;
    // A stop asked for from outside: the next instruction stops.
    bool breakRequest = false;
    // While set, a breakpoint does not arm its word again after its instruction.
    bool removingBreakpoints = false;
    // The source line of an instruction of the running unit (-1 when unknown).
    int32_t (*lineOf)(const VMContext* ctx, int32_t offset) = nullptr;
    // Evaluates a breakpoint's compiled condition; the value it gives.
    double (*evaluate)(const uint8_t* bytes, uint32_t size) = nullptr;
    // The pause loop: returns when the debugger resumes the game.
    void (*pause)(VMContext* ctx) = nullptr;
};

extern VMDebugLink g_VMDebug;

// The word the debugger link writes over an instruction, and the one the debug loop forces.
constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;
constexpr uint32_t VM_FORCED_BREAK_WORD = 0xFF0F0000u;
constexpr int32_t VM_BREAKPOINT_COUNT = 256;

// The string table of the expression the debugger link evaluates: push.ds (type 7) pushes its
// entries. Empty outside an evaluation.
struct VMEvalStrings {
    const char* const* items = nullptr;
    uint32_t count = 0;
};
extern VMEvalStrings g_VMEvalStrings;

// Set once a breakpoint word was first written over an instruction; until then no code word
// can be one (a word the data file holds is seen when the code is prepared).
extern bool g_VMBreakpointWordsWritten;

// Empties the breakpoint table and zeroes the instruction counter.
void VM_Init();
// Empties the breakpoint table.
void VM_ClearBreakpoints();
// Empties the entry of that code address; nothing when none holds it.
void VM_ClearBreakpoint(const uint8_t* address);
// Writes every entry's saved word back to its code address.
void VM_RestoreBreakpointWords();
// Arms a breakpoint at an instruction: its word is saved and replaced by the breakpoint word.
// The condition (compiled condition bytes, may be null) is kept with the entry. False when the
// table is full.
bool VM_SetBreakpoint(uint8_t* address, const uint8_t* condition = nullptr, uint32_t conditionSize = 0);
// Writes the breakpoint word over every entry's instruction, unless breakpoints are held.
void VM_ApplyBreakpoints();
// True while some entry holds an address.
bool VM_BreakpointsArmed();
// The instruction word at a code address, with an armed breakpoint's saved word in its place.
uint32_t VM_CodeWord(const uint8_t* address);

// The breakpoint sub-operation: stops when the entry says so, then runs the real instruction.
uint8_t* VM_DoBreakpoint(uint32_t word, uint8_t* sp, VMContext* ctx);
// One step of the debug loop before the fetch: the periodic service and the stepping and
// break-request test. True when the fetched instruction is to be replaced by a stop.
bool VM_DebugBeforeStep(VMContext* ctx);
