// Fused handlers: common runs of instructions prepared as one step when the code is checked. A
// local or an argument with a constant (an operation, the operation stored into a local, a
// comparison and its branch), and an operation of two values stored into a local. A fused
// handler runs its whole run only when every value it reads is a plain number, every local it
// writes holds no counted value and no breakpoint word lies on its later instructions;
// otherwise it runs its first instruction alone, with the handler that instruction has
// unfused, and the loop goes on with the next.
#include "runner/code/vm_fused.h"

#include "runner/code/vm_debug.h"
#include "runner/code/vm_exception.h"
#include "runner/code/vm_internal.h"
#include "runner/code/vm_numeric.h"
#include "runner/core/object_base.h"
#include "runner/core/variable_builtin.h"

#include <cmath>

namespace {

constexpr uint32_t kSlotMask = 0x07FFFFFF;
constexpr uint32_t kPrepare = 1u << 28;
constexpr uint32_t kTargetInWord = 1u << 29;
constexpr uint32_t kAddUserBase = 1u << 30;
constexpr uint32_t kNoIndex = 1u << 31;
constexpr int32_t kLocalScope = -7;
constexpr int32_t kArgumentScope = -15;

// Where the first value comes from: push.l of a local, or push.v of a whole argument by number.
enum Source { LOCAL, ARGUMENT };
// The constant: push.i (an operand), push.e or push.i of the word's immediate, or push.d.
enum Constant { CONST_INT, CONST_IMMEDIATE, CONST_DOUBLE };
enum Op { ADD, SUB, MUL, DIV, MOD };
// How a run that stores ends: no branch, b, or b to a comparison and its branch, whose fused
// handler then runs at once.
enum Jump { NO_JUMP, JUMP, JUMP_TO_COMPARE };

constexpr uint32_t ConstantSize(Constant c) {
    return c == CONST_INT ? 8 : c == CONST_IMMEDIATE ? 4 : 12;
}

inline bool Armed(const uint8_t* word) {
    return VM_Read<uint32_t>(word) == VM_BREAKPOINT_WORD;
}

// The source's cell when it holds a plain number (kind number, exactly), else null.
template <Source S> inline const RValue* SourceCell(const uint8_t* operand, const VMContext* ctx) {
    const uint32_t ref = VM_Read<uint32_t>(operand);
    const RValue* cell;
    if constexpr (S == LOCAL) {
        const VVObjectBase* locals = ctx->locals;
        const int32_t slot = int32_t(ref & kSlotMask);
        if (!locals || !locals->slots || slot >= locals->slotCapacity) return nullptr;
        cell = &locals->slots[slot];
    } else {
        const int32_t n = int32_t(ref & kSlotMask) - instanceBuiltinCount - 2;
        if (n < 0 || n >= ctx->argc) return nullptr;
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

template <Op O> inline double Apply(double a, double b) {
    if constexpr (O == ADD) return a + b;
    else if constexpr (O == SUB) return a - b;
    else if constexpr (O == MUL) return a * b;
    else if constexpr (O == DIV) return a / b;
    else return VM_Remainder(a, b);
}

// The cell a pop into a local writes when it holds no counted value, else null.
inline RValue* LocalTarget(const uint8_t* operand, const VMContext* ctx) {
    VVObjectBase* locals = ctx->locals;
    const int32_t slot = int32_t(VM_Read<uint32_t>(operand) & kSlotMask);
    if (!locals || !locals->slots || slot >= locals->slotCapacity) return nullptr;
    RValue* cell = &locals->slots[slot];
    return RValue_IsRefcounted(cell->kind) ? nullptr : cell;
}

// Leaves the run: pc and the handler index after its `count` instructions of `length` bytes.
inline void Past(VMContext* ctx, int32_t length, int32_t count) {
    ctx->pc = ctx->currentInstruction + length;
    ctx->instructionIndex += count - 1;
}

// Takes the branch at `at` bytes into the run, as b, bt and bf do.
inline __attribute__((always_inline)) void BranchFrom(VMContext* ctx, const uint8_t* base, int32_t at) {
    ctx->currentInstruction += at;
    VM_Branched();
    VM_Jump(ctx, ctx->currentInstruction + VM_BranchOffset(VM_Read<uint32_t>(base + at)) * 4);
}

// Runs the fused comparison at pc as the loop's next step would, unless a breakpoint word lies
// on its first instruction or an exception is in flight.
inline __attribute__((always_inline)) uint8_t* StepInto(VMContext* ctx, uint8_t* sp) {
    const uint8_t* at = ctx->codeBytes + ctx->pc;
    const uint32_t word = VM_Read<uint32_t>(at);
    if (word == VM_BREAKPOINT_WORD || g_VMException.inFlight) return sp;
    const VMOpHandler handler = ctx->handlers[ctx->instructionIndex++];
    ctx->currentInstruction = ctx->pc;
    ctx->pc += 8;
    return handler(word, sp, at + 4, ctx);
}

// source, constant, op[, pop into a local[, b]]: the number, pushed or stored.
template <Source S, Constant C, Op O, bool kStore, Jump kJump>
uint8_t* SourceOpConstant(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    constexpr int32_t opAt = 8 + int32_t(ConstantSize(C));
    constexpr int32_t popAt = opAt + 4;
    constexpr int32_t jumpAt = popAt + (kStore ? 8 : 0);
    const uint8_t* base = operand - 4;
    const RValue* cell = SourceCell<S>(operand, ctx);
    RValue* target = nullptr;
    if constexpr (kStore) target = LocalTarget(base + popAt + 4, ctx);
    if (!cell || (kStore && !target) || Armed(base + 8) || Armed(base + opAt) ||
        (kStore && Armed(base + popAt)) || (kJump != NO_JUMP && Armed(base + jumpAt)))
        return First<S>(word, sp, operand, ctx);
    const double v = Apply<O>(cell->val, ConstantAt<C>(base + 8));
    if constexpr (kStore) {
        VM_SetReal(reinterpret_cast<uint8_t*>(target), v);
    } else {
        sp -= 16;
        VM_SetReal(sp, v);
    }
    if constexpr (kJump == NO_JUMP) {
        Past(ctx, jumpAt, kStore ? 4 : 3);
        return sp;
    }
    BranchFrom(ctx, base, jumpAt);
    if constexpr (kJump == JUMP_TO_COMPARE) return StepInto(ctx, sp);
    return sp;
}

// push.l, source, constant, op, op.v.v, pop into a local: local (op2) (source op constant).
template <Source S, Constant C, Op O>
uint8_t* Accumulate(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    constexpr int32_t opAt = 16 + int32_t(ConstantSize(C));
    const uint8_t* base = operand - 4;
    const RValue* left = SourceCell<LOCAL>(operand, ctx);
    const RValue* cell = SourceCell<S>(base + 12, ctx);
    RValue* target = LocalTarget(base + opAt + 12, ctx);
    if (!left || !cell || !target || Armed(base + 8) || Armed(base + 16) || Armed(base + opAt) ||
        Armed(base + opAt + 4) || Armed(base + opAt + 8))
        return VM_DoPushLocal(word, sp, operand, ctx);
    const double right = Apply<O>(cell->val, ConstantAt<C>(base + 16));
    const double a = left->val;
    double v;
    switch (VM_Opcode(VM_Read<uint32_t>(base + opAt + 4)) & 0x1F) {
    case 8: v = a * right; break;
    case 9: v = a / right; break;
    case 11:
        if (std::fabs(right) < 1e-10) return VM_DoPushLocal(word, sp, operand, ctx);
        v = VM_Remainder(a, right);
        break;
    case 12: v = a + right; break;
    default: v = a - right; break;
    }
    VM_SetReal(reinterpret_cast<uint8_t*>(target), v);
    Past(ctx, opAt + 16, 6);
    return sp;
}

// source, constant, set (kinds 1 to 6), bt or bf.
template <Source S, Constant C, uint32_t kKind, bool kIfTrue>
uint8_t* SourceCompareBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    constexpr int32_t setAt = 8 + int32_t(ConstantSize(C));
    constexpr int32_t branchAt = setAt + 4;
    const uint8_t* base = operand - 4;
    const RValue* cell = SourceCell<S>(operand, ctx);
    if (!cell || Armed(base + 8) || Armed(base + setAt) || Armed(base + branchAt))
        return First<S>(word, sp, operand, ctx);
    const double d = cell->val - ConstantAt<C>(base + 8);
    if (std::isnan(d)) return First<S>(word, sp, operand, ctx);
    if (VM_CompareDifference(kKind, d) == kIfTrue) {
        BranchFrom(ctx, base, branchAt);
    } else {
        ctx->currentInstruction += branchAt;
        VM_Branched();
        ctx->pc = ctx->currentInstruction + 4;
        ctx->instructionIndex += 3;
    }
    return sp;
}

// op.v.v, pop into a local: two plain numbers, the result stored.
template <Op O> uint8_t* OpStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const uint8_t* base = operand - 4;
    const RValue* right = VM_Value(sp);
    const RValue* left = VM_Value(sp + 16);
    RValue* target = LocalTarget(base + 8, ctx);
    if (ctx->StackBase() - sp < 32 || right->kind != VALUE_REAL || left->kind != VALUE_REAL || !target || Armed(base + 4) ||
        (O == MOD && std::fabs(right->val) < 1e-10))
        return g_VMOperations[VM_Opcode(word) & 0x1F](word, sp, operand, ctx);
    VM_SetReal(reinterpret_cast<uint8_t*>(target), Apply<O>(left->val, right->val));
    Past(ctx, 12, 2);
    return sp + 32;
}

// --- matching ---

uint32_t Slot(uint32_t word) {
    return VM_Opcode(word) == 0xFF ? 32 : VM_Opcode(word) & 0x1F;
}

uint32_t Size(uint32_t word) {
    return 4 + ((word & VM_OPERAND_FOLLOWS) ? VM_StepOperandSize(VM_Type1(word)) : 0);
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
        return Size(*word) == size && p + size <= length;
    }
    uint32_t Operand(uint32_t offset) const { return VM_Read<uint32_t>(code + at + offset + 4); }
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
        (ref & (kNoIndex | kTargetInWord | kPrepare | kAddUserBase)) == (kNoIndex | kTargetInWord)) {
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
           (ref & (kNoIndex | kTargetInWord | kPrepare | kAddUserBase)) == (kNoIndex | kTargetInWord);
}

// Handler tables over the template parameters.
template <Source S, Constant C, Op O> VMOpHandler OpHandler(bool store, Jump jump) {
    if (!store) return SourceOpConstant<S, C, O, false, NO_JUMP>;
    switch (jump) {
    case NO_JUMP: return SourceOpConstant<S, C, O, true, NO_JUMP>;
    case JUMP: return SourceOpConstant<S, C, O, true, JUMP>;
    default: return SourceOpConstant<S, C, O, true, JUMP_TO_COMPARE>;
    }
}

template <Source S, Constant C> VMOpHandler OpHandlerFor(Op op, bool store, Jump jump) {
    switch (op) {
    case ADD: return OpHandler<S, C, ADD>(store, jump);
    case SUB: return OpHandler<S, C, SUB>(store, jump);
    case MUL: return OpHandler<S, C, MUL>(store, jump);
    case DIV: return OpHandler<S, C, DIV>(store, jump);
    default: return OpHandler<S, C, MOD>(store, jump);
    }
}

template <Source S, Constant C, uint32_t K> VMOpHandler CompareHandler(bool ifTrue) {
    return ifTrue ? SourceCompareBranch<S, C, K, true> : SourceCompareBranch<S, C, K, false>;
}

template <Source S, Constant C> VMOpHandler CompareHandlerFor(uint32_t kind, bool ifTrue) {
    switch (kind) {
    case 1: return CompareHandler<S, C, 1>(ifTrue);
    case 2: return CompareHandler<S, C, 2>(ifTrue);
    case 3: return CompareHandler<S, C, 3>(ifTrue);
    case 4: return CompareHandler<S, C, 4>(ifTrue);
    case 5: return CompareHandler<S, C, 5>(ifTrue);
    default: return CompareHandler<S, C, 6>(ifTrue);
    }
}

template <Source S> VMOpHandler ForConstant(Constant c, bool compare, uint32_t kindOrOp, bool flag, Jump jump) {
    switch (c) {
    case CONST_INT:
        return compare ? CompareHandlerFor<S, CONST_INT>(kindOrOp, flag) : OpHandlerFor<S, CONST_INT>(Op(kindOrOp), flag, jump);
    case CONST_IMMEDIATE:
        return compare ? CompareHandlerFor<S, CONST_IMMEDIATE>(kindOrOp, flag)
                       : OpHandlerFor<S, CONST_IMMEDIATE>(Op(kindOrOp), flag, jump);
    default:
        return compare ? CompareHandlerFor<S, CONST_DOUBLE>(kindOrOp, flag)
                       : OpHandlerFor<S, CONST_DOUBLE>(Op(kindOrOp), flag, jump);
    }
}

VMOpHandler Choose(Source s, Constant c, bool compare, uint32_t kindOrOp, bool flag, Jump jump) {
    return s == LOCAL ? ForConstant<LOCAL>(c, compare, kindOrOp, flag, jump)
                      : ForConstant<ARGUMENT>(c, compare, kindOrOp, flag, jump);
}

template <Source S, Constant C> VMOpHandler AccumulateFor(Op op) {
    switch (op) {
    case ADD: return Accumulate<S, C, ADD>;
    case SUB: return Accumulate<S, C, SUB>;
    case MUL: return Accumulate<S, C, MUL>;
    case DIV: return Accumulate<S, C, DIV>;
    default: return Accumulate<S, C, MOD>;
    }
}

template <Source S> VMOpHandler AccumulateForConstant(Constant c, Op op) {
    switch (c) {
    case CONST_INT: return AccumulateFor<S, CONST_INT>(op);
    case CONST_IMMEDIATE: return AccumulateFor<S, CONST_IMMEDIATE>(op);
    default: return AccumulateFor<S, CONST_DOUBLE>(op);
    }
}

VMOpHandler OpStoreFor(Op op) {
    switch (op) {
    case ADD: return OpStore<ADD>;
    case SUB: return OpStore<SUB>;
    case MUL: return OpStore<MUL>;
    case DIV: return OpStore<DIV>;
    default: return OpStore<MOD>;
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

} // namespace

VMOpHandler VM_FusedHandler(const uint8_t* code, uint32_t at, uint32_t length, const VMStackShapes& shapes) {
    const Run r{code, at, length, &shapes};
    uint32_t first;
    Op op;
    // op.v.v, pop into a local.
    if (r.Word(0, 4, &first) && MatchOp(first, &op) && VM_Type1(first) == VM_VARIABLE &&
        VM_Type2(first) == VM_VARIABLE && MatchLocalPop(r, 4))
        return OpStoreFor(op);
    SourceOp m;
    uint32_t word;
    // push.l, source, constant, op, op.v.v, pop into a local.
    Op outer;
    if (r.Word(0, 8, &first) && Slot(first) == 1 && MatchSourceConstant(r, 8, &m) && MatchOp(m.word, &op) &&
        r.Word(m.end, 4, &word) && VM_Type1(word) == VM_VARIABLE && VM_Type2(word) == VM_VARIABLE &&
        MatchOp(word, &outer) && MatchLocalPop(r, m.end + 4))
        return m.source == LOCAL ? AccumulateForConstant<LOCAL>(m.constant, op)
                                 : AccumulateForConstant<ARGUMENT>(m.constant, op);
    uint32_t branch;
    if (MatchCompare(r, &m, &branch))
        return Choose(m.source, m.constant, true, VM_Mode(m.word), Slot(branch) == 23, NO_JUMP);
    if (!MatchSourceConstant(r, 0, &m) || !MatchOp(m.word, &op)) return nullptr;
    const bool store = MatchLocalPop(r, m.end);
    Jump jump = NO_JUMP;
    if (store && r.Word(m.end + 8, 4, &word) && Slot(word) == 22) {
        const int64_t target = int64_t(at + m.end + 8) + int64_t(VM_BranchOffset(word)) * 4;
        SourceOp compare;
        jump = target >= 0 && target < int64_t(length) &&
                       MatchCompare(Run{code, uint32_t(target), length, &shapes}, &compare, &branch)
                   ? JUMP_TO_COMPARE
                   : JUMP;
    }
    return Choose(m.source, m.constant, false, uint32_t(op), store, jump);
}
