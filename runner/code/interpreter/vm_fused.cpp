// Fused handlers: common runs of instructions prepared as one step when the code is checked. A
// local or an argument with a constant (an operation, the operation stored into a local, a
// comparison and its branch), an operation of two values stored into a local or returned, and
// a local or argument returned. A fused handler runs its whole run only when every value it
// reads is a plain number, every local it writes holds no counted value and no breakpoint word
// lies on its later instructions; otherwise it runs its first instruction alone, with the
// handler that instruction has unfused, and the loop goes on with the next. A run may go on
// straight into the fused run that follows it or that its branch leads to; a counted loop's step
// whose loop body is one accumulation run runs the passes of the loop itself.
#include "runner/code/interpreter/vm_fused.h"

#include "runner/code/interpreter/vm_chain.h"
#include "runner/code/interpreter/vm_frame.h"
#include "runner/code/interpreter/vm_numeric.h"
#include "runner/core/objects/object_base.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kLocalScope = -7;
constexpr int32_t kArgumentScope = -15;

// Where the first value comes from: push.l of a local, or push.v of a whole argument by number.
enum Source { LOCAL, ARGUMENT };
// The constant: push.i (an operand), push.e or push.i of the word's immediate, or push.d.
enum Constant { CONST_INT, CONST_IMMEDIATE, CONST_DOUBLE };
enum Op { ADD, SUB, MUL, DIV, MOD };
// How a run ends: at its last instruction, or with a b; either way the next step may be a fused
// run that this one runs at once (a chain). CALL: the next step is a call of a script by its
// index, which the run makes at once.
enum End { NEXT, NEXT_CHAIN, JUMP, JUMP_CHAIN, CALL };

constexpr uint32_t ConstantSize(Constant c) {
    return c == CONST_INT ? 8 : c == CONST_IMMEDIATE ? 4 : 12;
}

// True when a breakpoint word lies on one of the words at the offsets from `base`.
template <class... Offsets> inline bool Armed(const uint8_t* base, Offsets... offsets) {
    return g_VMBreakpointWordsWritten && ((VM_Read<uint32_t>(base + offsets) == VM_BREAKPOINT_WORD) || ...);
}

// The source's cell when it holds a plain number (kind number, exactly), else null.
template <Source S> inline const RValue* SourceCell(const uint8_t* operand, const VMContext* ctx) {
    const uint32_t ref = VM_Read<uint32_t>(operand);
    const RValue* cell;
    if constexpr (S == LOCAL) {
        const VVObjectBase* locals = ctx->locals;
        const int32_t slot = int32_t(ref & VM_VAR_SLOT_MASK);
        if (!locals || !locals->slots || slot >= locals->slotCapacity) return nullptr;
        cell = &locals->slots[slot];
    } else {
        // Unsigned: a number below the arguments' first wraps past every count.
        const uint32_t n = (ref & VM_VAR_SLOT_MASK) - uint32_t(ctx->firstArgumentSlot);
        if (n >= uint32_t(ctx->argc)) return nullptr;
        cell = &ctx->args[n];
    }
    return cell->kind == VALUE_REAL ? cell : nullptr;
}

// The first instruction alone, as its unfused handler runs it.
template <Source S> inline uint8_t* First(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    if constexpr (S == LOCAL) return VM_DoPushLocal(word, sp, operand, ctx);
    else return VM_DoPush(word, sp, operand, ctx);
}

template <Constant C> inline double ConstantAt(const uint8_t* at) {
    if constexpr (C == CONST_INT) return VM_Read<int32_t>(at + 4);
    else if constexpr (C == CONST_IMMEDIATE) return VM_Low16(VM_Read<uint32_t>(at));
    else return VM_Read<double>(at + 4);
}

// The remainder by a whole, non-zero divisor: the 32-bit integer remainder for whole dividends
// that fit, else the general one; the same value either way.
inline __attribute__((always_inline)) double RemainderByWhole(double a, double b) {
    if (std::fabs(a) <= 2147483647.0) {
        const int32_t ia = int32_t(a);
        if (ia == a) {
            const int32_t r = ia % int32_t(b);
            return r == 0 ? std::copysign(0.0, a) : double(r);
        }
    }
    return VM_Remainder(a, b);
}

// The remainder of a whole dividend by a whole, non-zero divisor, both within 32 bits, as the
// general remainder gives it; false for any other pair.
inline __attribute__((always_inline)) bool WholeRemainder(double a, double b, double* r) {
    if (!(std::fabs(a) <= 2147483647.0 && std::fabs(b) <= 2147483647.0)) return false;
    const int32_t ia = int32_t(a), ib = int32_t(b);
    if (ia != a || ib != b || ib == 0) return false;
    const int32_t q = ia % ib;
    *r = q == 0 ? std::copysign(0.0, a) : double(q);
    return true;
}

template <Op O, Constant C> inline __attribute__((always_inline)) double Apply(double a, double b) {
    if constexpr (O == ADD) return a + b;
    else if constexpr (O == SUB) return a - b;
    else if constexpr (O == MUL) return a * b;
    else if constexpr (O == DIV) return a / b;
    else if constexpr (C == CONST_DOUBLE) return VM_Remainder(a, b);
    // A 32-bit constant other than the smallest: its remainders fit 32-bit division.
    else return b == -2147483648.0 ? VM_Remainder(a, b) : RemainderByWhole(a, b);
}

// The cell a pop into a local writes when it holds no counted value, else null.
inline RValue* LocalTarget(const uint8_t* operand, const VMContext* ctx) {
    VVObjectBase* locals = ctx->locals;
    const int32_t slot = int32_t(VM_Read<uint32_t>(operand) & VM_VAR_SLOT_MASK);
    if (!locals || !locals->slots || slot >= locals->slotCapacity) return nullptr;
    RValue* cell = &locals->slots[slot];
    return RValue_IsRefcounted(cell->kind) ? nullptr : cell;
}

// The byte offset of the run that starts at `base`: handlers find their place from their own
// operand rather than from what the step before stored.
inline int32_t Here(const VMContext* ctx, const uint8_t* base) {
    return int32_t(base - ctx->codeBytes);
}

// The run's first instruction alone, by the handler it has unfused, after the loop's fields are
// set for it (a chain enters a fused run without them).
template <class H>
inline uint8_t* Unfused(H handler, uint32_t word, uint8_t* sp, const uint8_t* operand,
                        VMContext* ctx) {
    VM_EnterAlone(ctx, sp, Here(ctx, operand - 4), word);
    return handler(word, sp, operand, ctx);
}

// Goes on at `pc`: the step there runs at once (kChain: a chain is prepared only toward a step
// inside the code), or the loop takes it. `pumped`: the window messages were pumped on the way.
// kRoom: the run left the stack no lower than its step found it, above the low water mark as every
// step begins, so the next step needs no test of its room.
template <bool kChain, bool kRoom>
inline __attribute__((always_inline)) uint8_t* GoOn(VMContext* ctx, uint8_t* sp, int32_t pc,
                                                    bool pumped = false) {
    const int32_t index = ctx->indexMap[uint32_t(pc) / 4];
    if constexpr (kChain) return VM_StepAt<true, kRoom>(ctx, sp, pc, index, pumped);
    ctx->pc = pc;
    ctx->instructionIndex = index;
    return sp;
}

// GoOn after a branch that pumps the window messages: out of line, so that the handlers that
// branch call nothing on their way.
template <bool kChain, bool kRoom>
[[gnu::noinline]] uint8_t* GoOnPumped(VMContext* ctx, uint8_t* sp, int32_t pc) {
    VM_PumpMessages();
    return GoOn<kChain, kRoom>(ctx, sp, pc, true);
}

// Counts the branch taken to `pc` and goes on there.
template <bool kChain, bool kRoom>
inline __attribute__((always_inline)) uint8_t* GoOnBranched(VMContext* ctx, uint8_t* sp,
                                                            int32_t pc) {
    if (VM_BranchPumps()) return GoOnPumped<kChain, kRoom>(ctx, sp, pc);
    return GoOn<kChain, kRoom>(ctx, sp, pc);
}

// Leaves the run past its `length` bytes.
template <bool kChain, bool kRoom>
inline __attribute__((always_inline)) uint8_t* Past(VMContext* ctx, uint8_t* sp,
                                                    const uint8_t* base, int32_t length) {
    return GoOn<kChain, kRoom>(ctx, sp, Here(ctx, base) + length);
}

// Takes the branch at `at` bytes into the run, as b, bt and bf do.
template <bool kChain, bool kRoom>
inline __attribute__((always_inline)) uint8_t* BranchFrom(VMContext* ctx, uint8_t* sp,
                                                          const uint8_t* base, int32_t at) {
    const int32_t branch = Here(ctx, base) + at;
    ctx->currentInstruction = branch;
    ctx->thrownSp = sp;
    return GoOnBranched<kChain, kRoom>(ctx, sp,
                                       branch + VM_BranchOffset(VM_Read<uint32_t>(base + at)) * 4);
}

// source, constant, op[, pop into a local[, b]]: the number, pushed or stored.
template <Source S, Constant C, Op O, bool kStore, End kEnd>
uint8_t* SourceOpConstant(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    constexpr int32_t opAt = 8 + int32_t(ConstantSize(C));
    constexpr int32_t popAt = opAt + 4;
    constexpr int32_t jumpAt = popAt + (kStore ? 8 : 0);
    constexpr bool kJump = kEnd == JUMP || kEnd == JUMP_CHAIN;
    const uint8_t* base = operand - 4;
    const RValue* cell = SourceCell<S>(operand, ctx);
    RValue* target = nullptr;
    if constexpr (kStore) target = LocalTarget(base + popAt + 4, ctx);
    if (!cell || (kStore && !target) || Armed(base, 8, opAt, kStore ? popAt : opAt, kJump ? jumpAt : opAt))
        return Unfused(First<S>, word, sp, operand, ctx);
    const double v = Apply<O, C>(cell->val, ConstantAt<C>(base + 8));
    if constexpr (kStore) {
        VM_SetReal(reinterpret_cast<uint8_t*>(target), v);
    } else {
        sp -= 16;
        VM_SetReal(sp, v);
    }
    if constexpr (kEnd == CALL)
        return VM_CallAfterRun(ctx, sp, base + jumpAt, Here(ctx, base) + jumpAt);
    else if constexpr (kJump)
        return BranchFrom<kEnd == JUMP_CHAIN, kStore>(ctx, sp, base, jumpAt);
    else return Past<kEnd == NEXT_CHAIN, kStore>(ctx, sp, base, jumpAt);
}

// The bytes of an accumulation run with the constant form.
constexpr int32_t AccumulateLength(Constant c) {
    return 32 + int32_t(ConstantSize(c));
}

// What an accumulation run reads and writes, once its checks passed.
struct AccumulateCells {
    const RValue* left;
    const RValue* source;
    RValue* target;
    double constant;
    uint32_t outer; // the slot of op.v.v
};

// The cells of push.l, source, constant, op, op.v.v, pop into a local at `base`; false when a
// value it reads is no plain number, its target holds a counted value or a breakpoint word lies
// on its later instructions.
template <Source S, Constant C>
inline __attribute__((always_inline)) bool AccumulateFind(const uint8_t* base, VMContext* ctx,
                                                          AccumulateCells* cells) {
    constexpr int32_t opAt = 16 + int32_t(ConstantSize(C));
    cells->left = SourceCell<LOCAL>(base + 4, ctx);
    cells->source = SourceCell<S>(base + 12, ctx);
    cells->target = LocalTarget(base + opAt + 12, ctx);
    if (!cells->left || !cells->source || !cells->target || Armed(base, 8, 16, opAt, opAt + 4, opAt + 8))
        return false;
    cells->constant = ConstantAt<C>(base + 16);
    cells->outer = VM_Opcode(VM_Read<uint32_t>(base + opAt + 4)) & 0x1F;
    return true;
}

// local (op2) (source op constant) stored; false, with nothing changed, when a remainder leaves
// the 32-bit path (so that the fused step calls nothing).
template <Constant C, Op O> inline __attribute__((always_inline)) bool AccumulateStore(const AccumulateCells& cells) {
    double right;
    if constexpr (O == MOD && C != CONST_DOUBLE) {
        if (!WholeRemainder(cells.source->val, cells.constant, &right)) return false;
    } else {
        right = Apply<O, C>(cells.source->val, cells.constant);
    }
    const double a = cells.left->val;
    double v;
    switch (cells.outer) {
    case 8: v = a * right; break;
    case 9: v = a / right; break;
    case 11:
        if (!WholeRemainder(a, right, &v)) return false;
        break;
    case 12: v = a + right; break;
    default: v = a - right; break;
    }
    VM_SetReal(reinterpret_cast<uint8_t*>(cells.target), v);
    return true;
}

// push.l, source, constant, op, op.v.v, pop into a local: local (op2) (source op constant).
template <Source S, Constant C, Op O, bool kChain>
uint8_t* Accumulate(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const uint8_t* base = operand - 4;
    AccumulateCells cells;
    if (!AccumulateFind<S, C>(base, ctx, &cells) || !AccumulateStore<C, O>(cells))
        return Unfused(VM_DoPushLocal, word, sp, operand, ctx);
    return Past<kChain, true>(ctx, sp, base, AccumulateLength(C));
}

// A chained accumulation run's handler with its parts, for a counted loop whose body it is.
struct LoopBody {
    VMOpHandler handler;
    bool (*find)(const uint8_t* base, VMContext* ctx, AccumulateCells* cells);
    bool (*store)(const AccumulateCells& cells);
};

template <Source S, Constant C, Op O> constexpr LoopBody BodyRow() {
    return {Accumulate<S, C, O, true>, AccumulateFind<S, C>, AccumulateStore<C, O>};
}

template <Source S, Constant C> const LoopBody* FindBody(VMOpHandler handler) {
    static constexpr LoopBody kBodies[] = {BodyRow<S, C, ADD>(), BodyRow<S, C, SUB>(), BodyRow<S, C, MUL>(),
                                           BodyRow<S, C, DIV>(), BodyRow<S, C, MOD>()};
    for (const LoopBody& body : kBodies)
        if (body.handler == handler) return &body;
    return nullptr;
}

// The parts of a chained accumulation run's handler; null for any other handler.
const LoopBody* BodyOf(VMOpHandler handler) {
    for (const LoopBody* body : {FindBody<LOCAL, CONST_INT>(handler), FindBody<LOCAL, CONST_IMMEDIATE>(handler),
                                 FindBody<LOCAL, CONST_DOUBLE>(handler), FindBody<ARGUMENT, CONST_INT>(handler),
                                 FindBody<ARGUMENT, CONST_IMMEDIATE>(handler),
                                 FindBody<ARGUMENT, CONST_DOUBLE>(handler)})
        if (body) return body;
    return nullptr;
}

// source, constant, set (kinds 1 to 6), bt or bf; a chain goes on past the branch (kChain) or at
// its target (kChainTaken).
template <Source S, Constant C, uint32_t kKind, bool kIfTrue, bool kChain, bool kChainTaken>
uint8_t* SourceCompareBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    constexpr int32_t setAt = 8 + int32_t(ConstantSize(C));
    constexpr int32_t branchAt = setAt + 4;
    const uint8_t* base = operand - 4;
    const RValue* cell = SourceCell<S>(operand, ctx);
    if (!cell || Armed(base, 8, setAt, branchAt)) return Unfused(First<S>, word, sp, operand, ctx);
    const double d = cell->val - ConstantAt<C>(base + 8);
    if (std::isnan(d)) return Unfused(First<S>, word, sp, operand, ctx);
    if (VM_CompareDifference(kKind, d) == kIfTrue)
        return BranchFrom<kChainTaken, true>(ctx, sp, base, branchAt);
    const int32_t branch = Here(ctx, base) + branchAt;
    ctx->currentInstruction = branch;
    ctx->thrownSp = sp;
    return GoOnBranched<kChain, true>(ctx, sp, branch + 4);
}

// pushl.v, constant, add or sub, pop into a local, b to a comparison of that local with a
// constant and its bt or bf: a counted loop's step and its test as one step. The test's words lie
// at the branch's target; its kind and branch form are read there. With kBody the branch into the
// loop leads to an accumulation run that ends at this step: while that run runs whole, no
// breakpoint word was written and no branch pumped the window messages, the passes go on here,
// each as the chain of the two steps would run it.
template <Constant C, Op O, Constant C2, bool kBody>
uint8_t* LoopStep(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    constexpr int32_t opAt = 8 + int32_t(ConstantSize(C));
    constexpr int32_t popAt = opAt + 4;
    constexpr int32_t jumpAt = popAt + 8;
    constexpr int32_t setAt = 8 + int32_t(ConstantSize(C2));
    constexpr int32_t testAt = setAt + 4;
    const uint8_t* base = operand - 4;
    const RValue* cell = SourceCell<LOCAL>(operand, ctx);
    RValue* store = LocalTarget(base + popAt + 4, ctx);
    const uint8_t* test = base + jumpAt + VM_BranchOffset(VM_Read<uint32_t>(base + jumpAt)) * 4;
    if (!cell || !store || Armed(base, 8, opAt, popAt, jumpAt) || Armed(test, 0, 8, setAt, testAt))
        return Unfused(VM_DoPushLocal, word, sp, operand, ctx);
    const double step = ConstantAt<C>(base + 8);
    const double limit = ConstantAt<C2>(test + 8);
    const int32_t jump = Here(ctx, base) + jumpAt;
    const int32_t branch = Here(ctx, test) + testAt;
    const uint32_t branchWord = VM_Read<uint32_t>(test + testAt);
    const VMCompareBand band = VM_CompareBand(VM_Mode(VM_Read<uint32_t>(test + setAt)));
    const bool ifTrue = (VM_Opcode(branchWord) & 0x1F) == 23;
    // Where the branch leads into the loop, and where it leads out.
    const int32_t target = branch + VM_BranchOffset(branchWord) * 4;
    const int32_t into = ifTrue ? target : branch + 4;
    const int32_t out = ifTrue ? branch + 4 : target;
    const int32_t intoIndex = ctx->indexMap[uint32_t(into) / 4];
    const LoopBody* body = nullptr;
    AccumulateCells cells;
    int32_t past = 0;
    // Only the body and the step write cells while the passes go on, both plain numbers, so the
    // cells keep what the checks found.
    for (;;) {
        const double v = Apply<O, C>(cell->val, step);
        VM_SetReal(reinterpret_cast<uint8_t*>(store), v);
        ctx->currentInstruction = jump;
        ctx->thrownSp = sp;
        bool pumped = VM_Branched();
        const double d = v - limit;
        // After a pump, or on NaN, the test runs on its own (NaN takes its general path).
        if (pumped || std::isnan(d)) {
            const int32_t at = Here(ctx, test);
            return VM_StepAt(ctx, sp, at, ctx->indexMap[uint32_t(at) / 4], pumped);
        }
        const bool looping = band.Holds(d);
        ctx->currentInstruction = branch;
        pumped = VM_Branched();
        if (!looping) return VM_StepAt(ctx, sp, out, ctx->indexMap[uint32_t(out) / 4], pumped);
        if (!kBody || pumped || g_VMBreakpointWordsWritten) return VM_StepAt(ctx, sp, into, intoIndex, pumped);
        if (!body) {
            const uint8_t* at = ctx->codeBytes + into;
            body = BodyOf(ctx->handlers[intoIndex]);
            if (!body || !body->find(at, ctx, &cells)) return VM_StepAt(ctx, sp, into, intoIndex, false);
            past = into + int32_t(VM_InstructionSize(VM_Read<uint32_t>(at)));
        }
        if (!body->store(cells)) return VM_StepAt(ctx, sp, into, intoIndex, false);
        // The loop's fields as the body's step left them.
        ctx->currentInstruction = into;
        ctx->instructionIndex = intoIndex + 1;
        ctx->thrownSp = sp;
        ctx->pc = past;
    }
}

// op.v.v, pop into a local: two plain numbers, the result stored.
template <Op O, bool kChain> uint8_t* OpStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const uint8_t* base = operand - 4;
    RValue rightHeld, leftHeld;
    VM_LoadValue(&rightHeld, sp);
    VM_LoadValue(&leftHeld, sp + 16);
    const RValue* right = &rightHeld;
    const RValue* left = &leftHeld;
    RValue* target = LocalTarget(base + 8, ctx);
    if (ctx->StackBase() - sp < 32 || right->kind != VALUE_REAL || left->kind != VALUE_REAL || !target ||
        Armed(base, 4) || (O == MOD && std::fabs(right->val) < 1e-10))
        return Unfused(g_VMOperations[VM_Opcode(word) & 0x1F], word, sp, operand, ctx);
    VM_SetReal(reinterpret_cast<uint8_t*>(target), Apply<O, CONST_DOUBLE>(left->val, right->val));
    return Past<kChain, true>(ctx, sp + 32, base, 12);
}

// The ret.v `at` bytes into the run, by the frame's pop or by the instruction.
template <bool kAlone>
[[gnu::noinline]] uint8_t* ReturnSlowly(VMContext* ctx, uint8_t* sp, const uint8_t* base,
                                        int32_t at) {
    // The frame's pop sets pc and the instruction index to the caller's.
    if (kAlone && ctx->callDepth > 0) {
        RValue value;
        VM_LoadValue(&value, sp);
        uint8_t* top = VM_LeaveFrame(ctx) - 16;
        VM_StoreValue(top, &value);
        return VM_StepOn(ctx, top);
    }
    ctx->pc = ctx->currentInstruction + 4;
    ctx->instructionIndex = ctx->indexMap[uint32_t(ctx->pc) / 4];
    return VM_DoRet(VM_Read<uint32_t>(base + at), sp, base + at + 4, ctx);
}

// The ret.v `at` bytes into the run, with the run's value, which the ret would find pushed on
// `sp`. When the value is all the unit holds on its stack (kAlone), a return to a caller in this
// run takes the frame down here and goes straight on with the caller's next step; the value then
// goes straight to the caller's stack. Only the ret itself reads its place (to release what the
// unit holds, or to end the run); after a quiet return the caller's next step sets its own.
template <bool kAlone>
inline __attribute__((always_inline)) uint8_t* ReturnAt(VMContext* ctx, uint8_t* sp,
                                                        const RValue& value, const uint8_t* base,
                                                        int32_t at) {
    VMFrame* frame = ctx->frame;
    // The entry frame, with no buffer, never leaves quietly: its return ends the run.
    if (kAlone && VM_LeavesQuietly(ctx, frame) && VM_ClearPlainArguments(ctx)) {
        int32_t pc, index;
        uint8_t* top = VM_LeaveQuietly(ctx, frame, &pc, &index) - 16;
        VM_StoreValue(top, &value);
        return VM_StepInto(ctx, top, pc, index);
    }
    ctx->currentInstruction = Here(ctx, base) + at;
    sp -= 16;
    VM_StoreValue(sp, &value);
    return ReturnSlowly<kAlone>(ctx, sp, base, at);
}

// source, ret.v: the plain number returned.
template <Source S, bool kAlone>
uint8_t* SourceReturn(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const uint8_t* base = operand - 4;
    const RValue* cell = SourceCell<S>(operand, ctx);
    if (!cell || Armed(base, 8)) return Unfused(First<S>, word, sp, operand, ctx);
    ctx->thrownSp = sp;
    RValue value;
    VM_LoadValue(&value, reinterpret_cast<const uint8_t*>(cell));
    return ReturnAt<kAlone>(ctx, sp, value, base, 8);
}

// op.v.v, ret.v: two plain numbers, the result returned.
template <Op O, bool kAlone>
uint8_t* OpReturn(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const uint8_t* base = operand - 4;
    RValue rightHeld, leftHeld;
    VM_LoadValue(&rightHeld, sp);
    VM_LoadValue(&leftHeld, sp + 16);
    const RValue* right = &rightHeld;
    const RValue* left = &leftHeld;
    if (ctx->StackBase() - sp < 32 || right->kind != VALUE_REAL || left->kind != VALUE_REAL || Armed(base, 4) ||
        (O == MOD && std::fabs(right->val) < 1e-10))
        return Unfused(g_VMOperations[VM_Opcode(word) & 0x1F], word, sp, operand, ctx);
    RValue value;
    VM_SetReal(reinterpret_cast<uint8_t*>(&value), Apply<O, CONST_DOUBLE>(left->val, right->val));
    ctx->thrownSp = sp;
    return ReturnAt<kAlone>(ctx, sp + 32, value, base, 4);
}

// --- matching ---

uint32_t Slot(uint32_t word) {
    return VM_Opcode(word) == 0xFF ? 32 : VM_Opcode(word) & 0x1F;
}

// The instructions from `at` on, as the code holds them under armed breakpoints.
struct Run {
    const uint8_t* code;
    uint32_t at;
    uint32_t length;
    const VMStackShapes* shapes;
    // The word at byte `offset` of the run when an instruction of `size` bytes that a checked
    // path reaches starts there; else false.
    bool Word(uint32_t offset, uint32_t size, uint32_t* word) const {
        const uint32_t p = at + offset;
        if (p + 4 > length || !shapes->Reached(p / 4)) return false;
        *word = VM_CodeWord(code + p);
        return VM_InstructionSize(*word) == size && p + size <= length;
    }
    uint32_t Operand(uint32_t offset) const { return VM_Read<uint32_t>(code + at + offset + 4); }
    // True when the stack holds one item as the instruction at byte `offset` begins.
    bool Alone(uint32_t offset) const {
        const int32_t top = shapes->top[(at + offset) / 4];
        return top >= 0 && shapes->items[size_t(top)].below == -1;
    }
};

// A source (push.l, or push.v of a whole argument) at byte `offset`.
bool MatchSource(const Run& r, uint32_t offset, Source* source) {
    uint32_t word;
    if (!r.Word(offset, 8, &word)) return false;
    if (Slot(word) == 1) {
        *source = LOCAL;
        return true;
    }
    const uint32_t ref = r.Operand(offset);
    if (Slot(word) == 0 && VM_Type1(word) == VM_VARIABLE && VM_Low16(word) == kArgumentScope &&
        (ref & (VM_VAR_NO_INDEX | VM_VAR_TARGET_IN_WORD | VM_VAR_PREPARE | VM_VAR_ADD_USER_BASE)) ==
            (VM_VAR_NO_INDEX | VM_VAR_TARGET_IN_WORD)) {
        *source = ARGUMENT;
        return true;
    }
    return false;
}

// A constant at byte `offset`: its form, the stack type it pushes and its value.
bool MatchConstant(const Run& r, uint32_t offset, Constant* constant, uint32_t* type, double* value) {
    uint32_t word;
    if (r.Word(offset, 4, &word) && (Slot(word) == 4 || (Slot(word) == 0 && VM_Type1(word) == VM_IMMEDIATE))) {
        *constant = CONST_IMMEDIATE;
        *type = VM_INT;
        *value = VM_Low16(word);
        return true;
    }
    if (r.Word(offset, 8, &word) && Slot(word) == 0 && VM_Type1(word) == VM_INT) {
        *constant = CONST_INT;
        *type = VM_INT;
        *value = int32_t(r.Operand(offset));
        return true;
    }
    if (r.Word(offset, 12, &word) && Slot(word) == 0 && VM_Type1(word) == VM_DOUBLE) {
        *constant = CONST_DOUBLE;
        *type = VM_DOUBLE;
        *value = VM_Read<double>(r.code + r.at + offset + 4);
        return true;
    }
    return false;
}

bool MatchOp(uint32_t word, Op* op) {
    if (VM_Mode(word) != 0) return false;
    switch (Slot(word)) {
    case 8: *op = MUL; return true;
    case 9: *op = DIV; return true;
    case 11: *op = MOD; return true;
    case 12: *op = ADD; return true;
    case 13: *op = SUB; return true;
    default: return false;
    }
}

// pop.v.v into a local, by the word and no index or other target.
bool MatchLocalPop(const Run& r, uint32_t offset) {
    uint32_t word;
    if (!r.Word(offset, 8, &word)) return false;
    const uint32_t ref = r.Operand(offset);
    return Slot(word) == 5 && VM_Type1(word) == VM_VARIABLE && VM_Type2(word) == VM_VARIABLE &&
           VM_Low16(word) == kLocalScope &&
           (ref & (VM_VAR_NO_INDEX | VM_VAR_TARGET_IN_WORD | VM_VAR_PREPARE |
                   VM_VAR_ADD_USER_BASE)) == (VM_VAR_NO_INDEX | VM_VAR_TARGET_IN_WORD);
}

// Handler tables over the template parameters.
template <Source S, Constant C, Op O> VMOpHandler OpHandler(bool store, End end) {
    if (!store) {
        if (end == CALL) return SourceOpConstant<S, C, O, false, CALL>;
        return end == NEXT_CHAIN ? SourceOpConstant<S, C, O, false, NEXT_CHAIN>
                                 : SourceOpConstant<S, C, O, false, NEXT>;
    }
    switch (end) {
    case NEXT: return SourceOpConstant<S, C, O, true, NEXT>;
    case NEXT_CHAIN: return SourceOpConstant<S, C, O, true, NEXT_CHAIN>;
    case JUMP: return SourceOpConstant<S, C, O, true, JUMP>;
    default: return SourceOpConstant<S, C, O, true, JUMP_CHAIN>;
    }
}

template <Source S, Constant C, uint32_t K, bool kIfTrue> VMOpHandler CompareHandler(bool chain, bool chainTaken) {
    if (chain) return chainTaken ? SourceCompareBranch<S, C, K, kIfTrue, true, true> : SourceCompareBranch<S, C, K, kIfTrue, true, false>;
    return chainTaken ? SourceCompareBranch<S, C, K, kIfTrue, false, true> : SourceCompareBranch<S, C, K, kIfTrue, false, false>;
}

template <Source S, Constant C, uint32_t K> VMOpHandler CompareHandler(bool ifTrue, bool chain, bool chainTaken) {
    return ifTrue ? CompareHandler<S, C, K, true>(chain, chainTaken) : CompareHandler<S, C, K, false>(chain, chainTaken);
}

template <Source S, Constant C, Op O> VMOpHandler AccumulateHandler(bool chain) {
    return chain ? Accumulate<S, C, O, true> : Accumulate<S, C, O, false>;
}

// What a run is, for the tables: its kind and its parameters.
enum Form { OP, COMPARE, ACCUMULATE };
struct Choice {
    Form form;
    uint32_t kindOrOp; // the comparison kind, or the Op
    bool ifTrue;       // compare: bt
    bool store;        // op: stored into a local
    End end;
    bool chainTaken;   // compare: the fused run at the branch's target runs at once
};

template <Source S, Constant C> VMOpHandler ForOp(Op op, const Choice& c) {
    const bool chain = c.end == NEXT_CHAIN;
    switch (op) {
    case ADD: return c.form == OP ? OpHandler<S, C, ADD>(c.store, c.end) : AccumulateHandler<S, C, ADD>(chain);
    case SUB: return c.form == OP ? OpHandler<S, C, SUB>(c.store, c.end) : AccumulateHandler<S, C, SUB>(chain);
    case MUL: return c.form == OP ? OpHandler<S, C, MUL>(c.store, c.end) : AccumulateHandler<S, C, MUL>(chain);
    case DIV: return c.form == OP ? OpHandler<S, C, DIV>(c.store, c.end) : AccumulateHandler<S, C, DIV>(chain);
    default: return c.form == OP ? OpHandler<S, C, MOD>(c.store, c.end) : AccumulateHandler<S, C, MOD>(chain);
    }
}

template <Source S, Constant C> VMOpHandler ForForm(const Choice& c) {
    if (c.form != COMPARE) return ForOp<S, C>(Op(c.kindOrOp), c);
    const bool chain = c.end == NEXT_CHAIN;
    switch (c.kindOrOp) {
    case 1: return CompareHandler<S, C, 1>(c.ifTrue, chain, c.chainTaken);
    case 2: return CompareHandler<S, C, 2>(c.ifTrue, chain, c.chainTaken);
    case 3: return CompareHandler<S, C, 3>(c.ifTrue, chain, c.chainTaken);
    case 4: return CompareHandler<S, C, 4>(c.ifTrue, chain, c.chainTaken);
    case 5: return CompareHandler<S, C, 5>(c.ifTrue, chain, c.chainTaken);
    default: return CompareHandler<S, C, 6>(c.ifTrue, chain, c.chainTaken);
    }
}

template <Source S> VMOpHandler ForConstant(Constant constant, const Choice& c) {
    switch (constant) {
    case CONST_INT: return ForForm<S, CONST_INT>(c);
    case CONST_IMMEDIATE: return ForForm<S, CONST_IMMEDIATE>(c);
    default: return ForForm<S, CONST_DOUBLE>(c);
    }
}

VMOpHandler Choose(Source s, Constant constant, const Choice& c) {
    return s == LOCAL ? ForConstant<LOCAL>(constant, c) : ForConstant<ARGUMENT>(constant, c);
}

template <Op O> VMOpHandler OpReturnHandler(bool alone) {
    return alone ? OpReturn<O, true> : OpReturn<O, false>;
}

VMOpHandler OpReturnFor(Op op, bool alone) {
    switch (op) {
    case ADD: return OpReturnHandler<ADD>(alone);
    case SUB: return OpReturnHandler<SUB>(alone);
    case MUL: return OpReturnHandler<MUL>(alone);
    case DIV: return OpReturnHandler<DIV>(alone);
    default: return OpReturnHandler<MOD>(alone);
    }
}

template <Op O> VMOpHandler OpStoreHandler(bool chain) {
    return chain ? OpStore<O, true> : OpStore<O, false>;
}

VMOpHandler OpStoreFor(Op op, bool chain) {
    switch (op) {
    case ADD: return OpStoreHandler<ADD>(chain);
    case SUB: return OpStoreHandler<SUB>(chain);
    case MUL: return OpStoreHandler<MUL>(chain);
    case DIV: return OpStoreHandler<DIV>(chain);
    default: return OpStoreHandler<MOD>(chain);
    }
}

template <Constant C, Op O, Constant C2> VMOpHandler LoopStepFor(bool body) {
    return body ? LoopStep<C, O, C2, true> : LoopStep<C, O, C2, false>;
}

template <Constant C, Op O> VMOpHandler LoopStepFor(Constant test, bool body) {
    switch (test) {
    case CONST_INT:
        return LoopStepFor<C, O, CONST_INT>(body);
    case CONST_IMMEDIATE:
        return LoopStepFor<C, O, CONST_IMMEDIATE>(body);
    default:
        return LoopStepFor<C, O, CONST_DOUBLE>(body);
    }
}

template <Op O> VMOpHandler LoopStepFor(Constant step, Constant test, bool body) {
    switch (step) {
    case CONST_INT:
        return LoopStepFor<CONST_INT, O>(test, body);
    case CONST_IMMEDIATE:
        return LoopStepFor<CONST_IMMEDIATE, O>(test, body);
    default:
        return LoopStepFor<CONST_DOUBLE, O>(test, body);
    }
}

// A source, a constant and an operation on them from byte `offset`: what they are, and the
// offset past the operation. A remainder by a constant so small that it stops the run with its
// error is left to the operation.
struct SourceOp {
    Source source;
    Constant constant;
    uint32_t type;
    uint32_t end;
    uint32_t word; // the operation's word
};

bool MatchSourceConstant(const Run& r, uint32_t offset, SourceOp* m) {
    double value;
    if (!MatchSource(r, offset, &m->source) || !MatchConstant(r, offset + 8, &m->constant, &m->type, &value))
        return false;
    const uint32_t at = offset + 8 + ConstantSize(m->constant);
    if (!r.Word(at, 4, &m->word) || VM_Type1(m->word) != m->type || VM_Type2(m->word) != VM_VARIABLE)
        return false;
    Op op;
    if (MatchOp(m->word, &op) && op == MOD && std::fabs(value) < 1e-10) return false;
    m->end = at + 4;
    return true;
}

// A comparison of a source with a constant and its bt or bf.
bool MatchCompare(const Run& r, SourceOp* m, uint32_t* branch) {
    return MatchSourceConstant(r, 0, m) && Slot(m->word) == 21 && VM_Mode(m->word) >= 1 &&
           VM_Mode(m->word) <= 6 && r.Word(m->end, 4, branch) && (Slot(*branch) == 23 || Slot(*branch) == 24);
}

// push.l, source, constant, op, op.v.v, pop into a local; `m` and `op` say the inner operation.
bool MatchAccumulate(const Run& r, SourceOp* m, Op* op) {
    uint32_t first, word;
    Op outer;
    return r.Word(0, 8, &first) && Slot(first) == 1 && MatchSourceConstant(r, 8, m) && MatchOp(m->word, op) &&
           r.Word(m->end, 4, &word) && VM_Type1(word) == VM_VARIABLE && VM_Type2(word) == VM_VARIABLE &&
           MatchOp(word, &outer) && MatchLocalPop(r, m->end + 4);
}

// True when the branch into the loop that the test at `t` ends with leads to an accumulation run
// that ends at the step at `step`.
bool AccumulationBody(const Run& t, uint32_t branchAt, uint32_t branch, uint32_t step) {
    const int64_t into = int64_t(t.at) + branchAt + (Slot(branch) == 23 ? int64_t(VM_BranchOffset(branch)) * 4 : 4);
    if (into < 0 || into >= int64_t(t.length)) return false;
    const Run body{t.code, uint32_t(into), t.length, t.shapes};
    SourceOp m;
    Op op;
    return MatchAccumulate(body, &m, &op) && into + AccumulateLength(m.constant) == int64_t(step);
}

// The loop step of a local's increment stored into it (`m`, with the store after it) whose b
// leads to `test`: a comparison of the same local with a constant and its bt or bf. Null when the
// run is no such step.
VMOpHandler LoopStepAt(const Run& r, const SourceOp& m, Op op, int64_t test) {
    if (m.source != LOCAL || (op != ADD && op != SUB) || test < 0 || test >= int64_t(r.length))
        return nullptr;
    const Run t{r.code, uint32_t(test), r.length, r.shapes};
    SourceOp compare;
    uint32_t branch;
    if (!MatchCompare(t, &compare, &branch) || compare.source != LOCAL ||
        (t.Operand(0) & VM_VAR_SLOT_MASK) != (r.Operand(m.end) & VM_VAR_SLOT_MASK))
        return nullptr;
    const bool body = AccumulationBody(t, compare.end, branch, r.at);
    return op == ADD ? LoopStepFor<ADD>(m.constant, compare.constant, body)
                     : LoopStepFor<SUB>(m.constant, compare.constant, body);
}

// The fused handler of the run at `at`; `chains` lets it run the fused run that follows it.
VMOpHandler Fuse(const uint8_t* code, uint32_t at, uint32_t length, const VMStackShapes& shapes, bool chains) {
    const Run r{code, at, length, &shapes};
    // Whether the instruction `offset` bytes in (from the run's start) calls a script by its index.
    const auto callAt = [&](int64_t offset) {
        const int64_t next = int64_t(at) + offset;
        if (!chains || next < 0 || next >= int64_t(length)) return false;
        const Run n{code, uint32_t(next), length, &shapes};
        uint32_t call;
        return n.Word(0, 8, &call) &&
               VM_PreparedHandler(call, code + next + 4) == VM_CallScriptImmediate;
    };
    // Whether the run that starts `offset` bytes in is fused too. A call of a bytecode script by
    // its index goes on in a chain as well.
    const auto fusedAt = [&](int64_t offset) {
        const int64_t next = int64_t(at) + offset;
        if (!chains || next < 0 || next >= int64_t(length)) return false;
        return callAt(offset) || Fuse(code, uint32_t(next), length, shapes, false) != nullptr;
    };
    uint32_t first;
    Op op;
    // op.v.v, pop into a local.
    if (r.Word(0, 4, &first) && MatchOp(first, &op) && VM_Type1(first) == VM_VARIABLE &&
        VM_Type2(first) == VM_VARIABLE && MatchLocalPop(r, 4))
        return OpStoreFor(op, fusedAt(12));
    uint32_t word;
    // op.v.v, ret.v.
    if (r.Word(0, 4, &first) && MatchOp(first, &op) && VM_Type1(first) == VM_VARIABLE &&
        VM_Type2(first) == VM_VARIABLE && r.Word(4, 4, &word) && Slot(word) == 28 && VM_Type1(word) == VM_VARIABLE)
        return OpReturnFor(op, r.Alone(4));
    Source source;
    // source, ret.v.
    if (MatchSource(r, 0, &source) && r.Word(8, 4, &word) && Slot(word) == 28 && VM_Type1(word) == VM_VARIABLE)
        return source == LOCAL
                   ? (r.Alone(8) ? SourceReturn<LOCAL, true> : SourceReturn<LOCAL, false>)
                   : (r.Alone(8) ? SourceReturn<ARGUMENT, true> : SourceReturn<ARGUMENT, false>);
    SourceOp m;
    Choice c{};
    if (MatchAccumulate(r, &m, &op)) {
        c = {ACCUMULATE, uint32_t(op), false, true, fusedAt(m.end + 12) ? NEXT_CHAIN : NEXT, false};
        return Choose(m.source, m.constant, c);
    }
    uint32_t branch;
    if (MatchCompare(r, &m, &branch)) {
        c = {COMPARE, VM_Mode(m.word), Slot(branch) == 23, false, fusedAt(m.end + 4) ? NEXT_CHAIN : NEXT,
             fusedAt(int64_t(m.end) + int64_t(VM_BranchOffset(branch)) * 4)};
        return Choose(m.source, m.constant, c);
    }
    if (!MatchSourceConstant(r, 0, &m) || !MatchOp(m.word, &op)) return nullptr;
    c = {OP, uint32_t(op), false, MatchLocalPop(r, m.end), NEXT, false};
    const uint32_t end = m.end + (c.store ? 8 : 0);
    if (c.store && r.Word(end, 4, &word) && Slot(word) == 22) {
        const int64_t jump = int64_t(end) + int64_t(VM_BranchOffset(word)) * 4;
        if (VMOpHandler step = LoopStepAt(r, m, op, at + jump)) return step;
        c.end = fusedAt(jump) ? JUMP_CHAIN : JUMP;
    } else if (!c.store && callAt(end))
        c.end = CALL;
    else
        c.end = fusedAt(end) ? NEXT_CHAIN : NEXT;
    return Choose(m.source, m.constant, c);
}

} // namespace

VMOpHandler VM_FusedHandler(const uint8_t* code, uint32_t at, uint32_t length, const VMStackShapes& shapes) {
    return Fuse(code, at, length, shapes, true);
}
