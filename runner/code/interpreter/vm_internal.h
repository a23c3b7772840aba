// What the interpreter's handlers share: the operation table, stack access, errors and the
// routines that enter and leave a bytecode script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_message_pump.h"
#include "runner/core/values/rvalue.h"

class CScript;
class VMBuffer;
struct CountedString;

// The operation table, indexed by opcode & 0x1F.
extern const VMOpHandler g_VMOperations[32];

// The interpreter's fatal error: a script error, or the end of the run while errors are
// swallowed. Returns the stack pointer the handler should return.
uint8_t* VM_RuntimeError(VMContext* ctx, uint8_t* sp, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Ends the context's run: pc at the end of code, no calls left.
void VM_EndRun(VMContext* ctx);
// Stops the context's run on an error: after the step the loop releases what every unit holds on
// the stack and pops its frames.
void VM_StopRun(VMContext* ctx);
// Releases the counted values among the items the unit's stack held as the instruction at `at`
// began, counted down from `base`, that lie in [low, high).
void VM_ReleaseOperands(const VMBuffer* unit, int32_t at, uint8_t* base, const uint8_t* low,
                        const uint8_t* high);
// The instruction that ends right at pc: the call a caller's frame returns to; -1 when none.
int32_t VM_InstructionBefore(const VMContext* ctx, int32_t pc);
// Throws a ReferenceError from an operation; when no handler takes it the run ends, since the
// operation left no value for the code that follows.
void VM_ThrowReferenceError(VMContext* ctx, const char* text);

// Stops the run with the stack underflow error; false.
bool VM_Underflow(VMContext* ctx, uint8_t* sp);
// True when the unit's operand stack holds at least `bytes` bytes; else the run stops with
// the underflow error.
inline bool VM_Need(VMContext* ctx, uint8_t* sp, uint32_t bytes) {
    return ctx->StackBase() - sp >= ptrdiff_t(bytes) || VM_Underflow(ctx, sp);
}
// The stack grows when less than this many bytes remain below the stack pointer.
constexpr int32_t VM_STACK_LOW_WATER = 1024;
// Grows the block until `bytes` more fit below sp; false (after the stack error) when the stack
// cannot grow further.
bool VM_Grow(VMContext* ctx, uint8_t** sp, uint32_t bytes);
// Makes room for `bytes` more below sp, growing the block; sp is moved with the block. False
// (after the stack error) when the stack cannot grow further.
inline bool VM_Reserve(VMContext* ctx, uint8_t** sp, uint32_t bytes) {
    return *sp - ctx->stack >= ptrdiff_t(bytes) + VM_STACK_LOW_WATER || VM_Grow(ctx, sp, bytes);
}

// Sets pc and the instruction index from the index map.
inline void VM_Jump(VMContext* ctx, int32_t pc) {
    ctx->pc = pc;
    ctx->instructionIndex = ctx->indexMap[pc / 4];
}

// Counts a branch; true for every 4,096th, which is to pump the window messages.
inline bool VM_BranchPumps() {
    return __builtin_expect(++g_VMBranchCount % 4096 == 0, 0);
}
// Counts a branch; every 4,096th pumps the window messages, and then gives true.
inline bool VM_Branched() {
    if (!VM_BranchPumps()) return false;
    VM_PumpMessages();
    return true;
}

// Enters a bytecode script inside the context with that self; the new stack pointer.
uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* args, VMContext* ctx,
                       VVObjectBase* locals, VVObjectBase* self);
// The call of a script by its index at `pc` (its bytes at `at`), straight after the fused run that
// pushed its last argument: a call of the running unit's own script enters it here, any other is
// the chain's step.
uint8_t* VM_CallAfterRun(VMContext* ctx, uint8_t* sp, const uint8_t* at, int32_t pc);
// Returns from the running bytecode script to its caller; the address just above its arguments.
uint8_t* VM_PopFrame(VMContext* ctx);
// Forgets the context's open with-walks deeper than the distance from the top (all for -1).
void VM_DropWalks(VMContext* ctx, int32_t distance);
// The with-walks open in every context.
extern int32_t g_VMOpenWalks;
// The stack item of the type at `raw` as a value; a string's reference passes to the value.
void VM_RawToValue(uint32_t type, const uint8_t* raw, RValue* out);

template <class T> inline T VM_Read(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> inline void VM_Write(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
// A 16-byte value of the stack, read and written whole: a value below a 4-byte item lies off
// its 8-byte alignment.
inline void VM_LoadValue(RValue* out, const uint8_t* p) {
    std::memcpy(static_cast<void*>(out), p, 16);
}
inline void VM_StoreValue(uint8_t* p, const RValue* v) {
    std::memcpy(p, static_cast<const void*>(v), 16);
}
// Releases the 16-byte value at p; the slot keeps its bytes.
void VM_FreeValue(uint8_t* p);
// An operand of the stack type at p as a value of its own (a counted copy), for the general paths.
void VM_AsValue(uint32_t type, const uint8_t* p, RValue* out);
// Releases what a consumed operand of the stack type held.
void VM_ReleaseOperand(uint32_t type, uint8_t* p);
// Stores a number value at p; NaN as its one bit pattern.
void VM_StoreNumber(uint8_t* p, double d);
// The number of a value by the script conversion; a failure reports `failure` and clears *ok.
double VM_ToNumber(const RValue* v, const char* failure, bool* ok);
// Sets a 16-byte slot to a value of a kind without releasing what was there.
// Writes the two 8-byte halves of a 16-byte slot with one store, so that the next handler's
// whole-value read of the slot is served from that store.
inline void VM_Store16(uint8_t* p, uint64_t low, uint64_t high) {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_set_epi64x(int64_t(high), int64_t(low)));
#else
    const uint64_t words[2] = {low, high};
    std::memcpy(p, words, 16);
#endif
}
inline void VM_SetReal(uint8_t* p, double d, uint32_t kind = VALUE_REAL) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    VM_Store16(p, bits, uint64_t(kind) << 32);
}
inline void VM_SetUndefined(uint8_t* p) {
    VM_Store16(p, 0, uint64_t(VALUE_UNDEFINED) << 32);
}

// The counted copy of a value onto the stack (a string gains a reference, an array takes the
// current owner stamp, arrays and objects pass the write barrier).
void RValue_CopyRefcountedVM(RValue* destination, const RValue* source);

// A new counted string holding a copy of the text (the empty text for null).
CountedString* VM_NewString(const char* text);
void VM_ReleaseString(CountedString* s);

// Handlers of the operation table.
uint8_t* VM_DoPush(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoPushLocal(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoPushGlobal(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoPushBuiltin(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoPushImmediate(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoPop(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoDup(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoConv(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoMul(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoDiv(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoRem(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoMod(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoAdd(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoSub(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoAnd(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoOr(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoXor(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoNeg(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoNot(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoShl(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoShr(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoSet(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoBranch(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoBranchTrue(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoBranchFalse(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoCall(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoPushEnv(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoPopEnv(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoRet(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_DoExit(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* DoPopNull(uint32_t, uint8_t*, const uint8_t*, VMContext*);

// The prepared handlers: int32 to variable conversion, calls by immediate index, local stores.
uint8_t* VM_ConvIntToVar(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_CallBuiltinImmediate(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_CallScriptImmediate(uint32_t, uint8_t*, const uint8_t*, VMContext*);
uint8_t* VM_PopLocal(uint32_t, uint8_t*, const uint8_t*, VMContext*);
// The handler the handler list holds for the instruction when no fused run starts there: a
// prepared one for the patterns above and typed arithmetic and comparisons, else the table's.
VMOpHandler VM_PreparedHandler(uint32_t word, const uint8_t* operand);
// A handler for an arithmetic instruction of fixed number types (.d, .i, .v) with no general
// path, or null.
VMOpHandler VM_TypedArithmetic(uint32_t word);
// The prepared handler of a numeric comparison (set) for its kind and operand types, or null.
VMOpHandler VM_TypedComparison(uint32_t word);
// Stands for an instruction no checked path reaches: a handler that ended a path by stopping the
// run did not stop it, so the run stops here.
uint8_t* VM_Unreached(uint32_t, uint8_t*, const uint8_t*, VMContext*);
