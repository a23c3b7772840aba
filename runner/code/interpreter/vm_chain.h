// Chains: a prepared handler of the fast loop may run the next step itself instead of returning
// to the loop, as the loop would run it.
#pragma once

#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"

// Chains give back to the loop once the native stack lies this many bytes below the loop's, so
// that it stays shallow where handlers do not end in a jump.
constexpr ptrdiff_t VM_CHAIN_NATIVE_BYTES = 8192;
// The native stack address below which a chain gives back to the running loop.
extern const uint8_t* g_VMChainFloor;

// The native stack pointer of the calling function.
inline __attribute__((always_inline)) const uint8_t* VM_NativeStack() {
#if defined(__x86_64__)
    const uint8_t* p;
    asm("mov %%rsp, %0" : "=r"(p));
    return p;
#else
    return static_cast<const uint8_t*>(__builtin_frame_address(0));
#endif
}

// Runs the step at `pc`, the instruction of handler list entry `index`, straight from a handler,
// unless the loop must take it: the unit's code ended or the run stopped, an exception is in
// flight, a breakpoint word lies on the instruction, the chain has taken enough native stack or
// the VM stack needs to grow (the loop grows it before the step). Either way pc and the
// instruction index are left as the loop expects them. A fused run that ran whole
// goes on with kInside: its next step was prepared inside the code (a fused run or a call by
// index), and nothing it did can have thrown unless it pumped the window messages (`mayThrow`).
// Both are entered then without the loop's fields: a fused run sets them itself before it runs
// its first instruction alone, a call by index as it begins (VM_EnterAlone). `kRoom`: the caller
// knows the stack above the low water mark.
template <bool kInside = false, bool kRoom = false>
inline __attribute__((always_inline)) uint8_t* VM_StepAt(VMContext* ctx, uint8_t* sp, int32_t pc,
                                                         int32_t index, bool mayThrow = true) {
    if ((!kInside && pc >= ctx->codeSize) || (mayThrow && g_VMException.inFlight) ||
        VM_NativeStack() < g_VMChainFloor || (!kRoom && sp - ctx->stack < VM_STACK_LOW_WATER)) {
        ctx->pc = pc;
        ctx->instructionIndex = index;
        return sp;
    }
    const uint8_t* at = ctx->codeBytes + pc;
    const uint32_t word = VM_Read<uint32_t>(at);
    if (word == VM_BREAKPOINT_WORD) {
        ctx->pc = pc;
        ctx->instructionIndex = index;
        return sp;
    }
    const VMOpHandler handler = ctx->handlers[index];
    if (kInside) return handler(word, sp, at + 4, ctx);
    ctx->currentInstruction = pc;
    ctx->instructionIndex = index + 1;
    ctx->thrownSp = sp;
    ctx->pc = pc + int32_t(VM_InstructionSize(word));
    return handler(word, sp, at + 4, ctx);
}

// VM_StepAt, with no exception in flight and the stack's room known (`kRoom`), for a step that no
// chain was prepared toward (the caller's after a return, a unit's entry): a fused run is entered
// as a chain enters one, any other step once the loop's fields are set for it. A return leaves
// more room than the step that returned had; a unit's entry is taken only once its frame fitted
// above the low water mark.
inline __attribute__((always_inline)) uint8_t* VM_StepInto(VMContext* ctx, uint8_t* sp, int32_t pc,
                                                           int32_t index) {
    if (ctx->fusedRuns[index]) return VM_StepAt<true, true>(ctx, sp, pc, index, false);
    return VM_StepAt<false, true>(ctx, sp, pc, index, false);
}

// Sets the loop's fields for the step at `pc` of the instruction `word` as the loop would.
inline void VM_EnterAlone(VMContext* ctx, uint8_t* sp, int32_t pc, uint32_t word) {
    ctx->currentInstruction = pc;
    ctx->instructionIndex = ctx->indexMap[uint32_t(pc) / 4] + 1;
    ctx->thrownSp = sp;
    ctx->pc = pc + int32_t(VM_InstructionSize(word));
}

// The step at the context's pc.
inline __attribute__((always_inline)) uint8_t* VM_StepOn(VMContext* ctx, uint8_t* sp) {
    return VM_StepAt(ctx, sp, ctx->pc, ctx->instructionIndex);
}
