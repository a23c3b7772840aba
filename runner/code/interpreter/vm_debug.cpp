// The breakpoint table, the breakpoint sub-operation and the debug loop's stepping test.
#include "runner/code/interpreter/vm_debug.h"

#include "runner/code/interpreter/vm_internal.h"
#include "runner/core/errors/error.h"
#include "runner/core/threads/clock.h"

#include <cstring>

// Keeps a fixed table of breakpoints, each holding the instruction word that the breakpoint word
// replaced in the code. VM_DoBreakpoint puts the saved words back, lets the debugger link decide
// on a pause, runs the real instruction and then arms the table again. VM_DebugBeforeStep
// separately decides whether stepping or a break request stops the next instruction. All of it
// shares the link state in g_VMDebug.
VMDebugLink g_VMDebug;
VMEvalStrings g_VMEvalStrings;
bool g_VMBreakpointWordsWritten = false;

namespace {

constexpr uintptr_t kEmpty = 0xFFFFFFFF;
constexpr uint32_t kServiceEvery = 20000;
constexpr int64_t kServiceInterval = 500000;

struct Breakpoint {
    uint32_t word = 0;
    uintptr_t address = kEmpty;
    const uint8_t* condition = nullptr;
    uint32_t conditionSize = 0;
};

Breakpoint g_breakpoints[VM_BREAKPOINT_COUNT];
uint32_t g_instructionCounter = 0;
// The number of entries holding an address; it must change with each entry filled or emptied,
// since Find gives up at once when it is 0.
int32_t g_armed = 0;

// Touches the table only. The saved word is lost with the entry, so it has to be written back to
// the code beforehand.
void Empty(Breakpoint& b) {
    if (b.address != kEmpty) --g_armed;
    b = {0, kEmpty, nullptr, 0};
}

Breakpoint* Find(const uint8_t* address) {
    if (g_armed == 0) return nullptr;
    for (Breakpoint& b : g_breakpoints)
        if (b.address == reinterpret_cast<uintptr_t>(address)) return &b;
    return nullptr;
}

void WriteWord(uintptr_t address, uint32_t word) {
    std::memcpy(reinterpret_cast<void*>(address), &word, 4);
}

bool SameSource(const char* a, const char* b) {
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

} // namespace

void VM_ClearBreakpoints() {
    for (Breakpoint& b : g_breakpoints) b = {0, kEmpty, nullptr, 0};
    g_armed = 0;
}

void VM_Init() {
    VM_ClearBreakpoints();
    g_instructionCounter = 0;
}

void VM_ClearBreakpoint(const uint8_t* address) {
    if (Breakpoint* b = Find(address)) Empty(*b);
}

void VM_RestoreBreakpointWords() {
    for (const Breakpoint& b : g_breakpoints)
        if (b.address != kEmpty) WriteWord(b.address, b.word);
}

bool VM_SetBreakpoint(uint8_t* address, const uint8_t* condition, uint32_t conditionSize) {
    // An address already in the table keeps its entry and only gets a new condition. Reading its
    // word again would save the breakpoint word as if it were the instruction.
    Breakpoint* slot = Find(address);
    if (!slot) {
        for (Breakpoint& b : g_breakpoints)
            if (b.address == kEmpty) {
                slot = &b;
                break;
            }
        if (!slot) return false;
        slot->word = VM_Read<uint32_t>(address);
        slot->address = reinterpret_cast<uintptr_t>(address);
        ++g_armed;
    }
    // Only the pointer is kept, so the condition bytes must outlive the entry.
    slot->condition = condition;
    slot->conditionSize = conditionSize;
    g_VMBreakpointWordsWritten = true;
    WriteWord(slot->address, VM_BREAKPOINT_WORD);
    return true;
}

void VM_ApplyBreakpoints() {
    if (g_VMDebug.removingBreakpoints) return;
    for (const Breakpoint& b : g_breakpoints)
        if (b.address != kEmpty) WriteWord(b.address, VM_BREAKPOINT_WORD);
}

bool VM_BreakpointsArmed() {
    return g_armed > 0;
}

uint32_t VM_CodeWord(const uint8_t* address) {
    const uint32_t word = VM_Read<uint32_t>(address);
    if (word != VM_BREAKPOINT_WORD) return word;
    const Breakpoint* b = Find(address);
    return b ? b->word : word;
}

// Runs with the stack pointer of the interrupted instruction and returns the one its real
// operation leaves.
uint8_t* VM_DoBreakpoint(uint32_t, uint8_t* sp, VMContext* ctx) {
    const uint8_t* at = ctx->codeBytes + ctx->currentInstruction;
    bool stop = true;
    // Moves pc back onto the instruction, so the condition and the pause see it as not yet run; pc
    // advances again once the real word is read.
    ctx->pc = ctx->currentInstruction;
    // The code is clean while the condition runs, so code it calls cannot break in turn.
    VM_RestoreBreakpointWords();
    if (const Breakpoint* b = Find(at); b && b->condition && g_VMDebug.evaluate) {
        // Only an error of the condition itself counts; the game's own flag stays as it was.
        const bool gameError = Error_GetOccurred();
        Error_SetOccurred(false);
        const double value = g_VMDebug.evaluate(b->condition, b->conditionSize);
        // An error in the condition stops as well, so a broken condition is noticed. Otherwise the
        // value must exceed 0.5: 1 stops, 0.5 does not.
        stop = Error_GetOccurred() || value > 0.5;
        Error_SetOccurred(gameError);
    }
    if (stop && g_VMDebug.connected && g_VMDebug.pause) g_VMDebug.pause(ctx);
    // The condition or the pause may have run other code, so this context is made current again
    // before the instruction executes.
    g_VMCurrentContext = ctx;
    const uint32_t word = VM_Read<uint32_t>(at);
    ctx->pc += VM_InstructionSize(word);
    // A breakpoint word that no entry saved stands for no instruction.
    const bool real = !(VM_Opcode(word) == 0xFF && VM_Low16(word) == 0);
    if (real) sp = g_VMOperations[VM_Opcode(word) & 0x1F](word, sp, at + 4, ctx);
    // Works from the table as it now stands: an entry emptied during the pause is skipped, and its
    // instruction keeps the restored word.
    if (!g_VMDebug.removingBreakpoints)
        for (const Breakpoint& b : g_breakpoints)
            if (b.address != kEmpty) WriteWord(b.address, VM_BREAKPOINT_WORD);
    return sp;
}

bool VM_DebugBeforeStep(VMContext* ctx) {
    VMDebugLink& link = g_VMDebug;
    if (link.periodicService && ++g_instructionCounter > kServiceEvery) {
        g_instructionCounter = 0;
        if (Clock_Get()->Now() - link.lastUpdate > kServiceInterval && link.service) link.service();
    }
    bool stop = link.breakRequest;
    if (!stop && link.stepMode >= 0 && ctx->source && *ctx->source) {
        const int32_t line = link.lineOf ? link.lineOf(ctx, ctx->pc) : -1;
        // The line just stopped at does not stop again, so stepping moves on by lines and not by
        // instructions.
        if (!(SameSource(ctx->source, link.lastSource) && line == link.lastLine)) {
            int32_t depth = 0;
            // Counts frames across nested runs: an outer context with callDepth 2 and an inner one
            // with 0 give 3 + 1 = 4.
            for (const VMContext* c = ctx; c; c = c->outer) depth += c->callDepth + 1;
            if (link.stepMode == 0) stop = true;
            else if (depth <= link.stepDepth)
                stop = link.stepMode == 1 || !SameSource(ctx->source, link.lastSource);
            if (stop) {
                link.lastSource = ctx->source;
                link.lastLine = line;
            }
        }
    }
    if (!stop) return false;
    // Both requests are used up by one stop, so the debugger must set stepMode again for a further
    // step.
    link.breakRequest = false;
    link.stepMode = -1;
    return true;
}
