// The operand-stack check of bytecode: an abstract run over every path from the entry, with one
// item per stack value (its type and, for small integers pushed by the code, its value), and
// the same stack demanded wherever paths meet.
#include "runner/code/interpreter/vm_verify.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/interpreter/vm_internal.h"

namespace {

// The block of a `with` on the stack.
constexpr uint8_t kWith = 16;

// A value counts only while known is set. It is kept for the places where the stack effect or a
// jump depends on a number pushed earlier: the target of a `with` and the two targets of a try
// hook.
struct Item {
    uint8_t type;
    bool known;
    int32_t value;
};

// The stacks of every path share their items: each item links to the one below it, so a step
// costs what it pushes, not the depth of its stack.
struct Node {
    Item item;
    // Points to an earlier node, since nodes are only appended. A whole arena can therefore be
    // moved into another list by adding one offset to each link.
    int32_t below;  // the node under it, -1 at the bottom
    uint32_t depth; // items up to and including it
    uint32_t bytes; // stack bytes up to and including it
};

uint32_t ItemSize(uint8_t type);

struct Arena {
    std::vector<Node> nodes;
    // Existing nodes stay as they are, so other stacks that end in `top` are not disturbed. Depth
    // and bytes are running totals: a 4-byte item pushed on a lone 16-byte one gets depth 2 and
    // bytes 20.
    int32_t Push(int32_t top, const Item& item) {
        const uint32_t depth = top < 0 ? 1 : nodes[size_t(top)].depth + 1;
        const uint32_t bytes = (top < 0 ? 0 : nodes[size_t(top)].bytes) + ItemSize(item.type);
        nodes.push_back({item, top, depth, bytes});
        return int32_t(nodes.size() - 1);
    }
};

// One path's stack: its top item in the arena (-1 when empty).
struct Stack {
    // Copying a Stack copies only this pointer and an index, so two branches can start from one
    // stack and push apart. back and pop_back index the arena directly and need a stack that is
    // not empty.
    Arena* arena;
    int32_t top = -1;
    bool empty() const { return top < 0; }
    size_t size() const { return top < 0 ? 0 : arena->nodes[size_t(top)].depth; }
    Item back() const { return arena->nodes[size_t(top)].item; }
    void pop_back() { top = arena->nodes[size_t(top)].below; }
    void push_back(const Item& item) { top = arena->Push(top, item); }
};

// Must stay equal to kStructForm in vm_with.cpp, and kLeaveWith to kLeaveForm, or the check would
// follow another form of the instruction than the handler runs.
constexpr uint32_t kStructWith = 1u << 23;
constexpr uint32_t kLeaveWith = 0xF0;

bool Plain(uint32_t type) {
    return type == VM_DOUBLE || type == VM_FLOAT || type == VM_INT || type == VM_LONG || type == VM_BOOL;
}

// A with block is 16 bytes, the size VM_DoPushEnv reserves, but keeps its own type so that Take
// cannot hand it out as a value of the same size.
uint32_t ItemSize(uint8_t type) {
    return type == kWith ? 16 : VM_StackSize(type);
}

Item Of(uint32_t type) {
    return {uint8_t(type), false, 0};
}
Item Constant(uint32_t type, int32_t value) {
    return {uint8_t(type), true, value};
}

// Takes the top item as a value of the type: values, strings and with blocks only as
// themselves, plain values as any plain value of the same size.
bool Take(Stack& s, uint32_t type, Item* taken = nullptr) {
    if (s.empty()) return false;
    const Item top = s.back();
    // Equal size is what lets one plain type stand for another: the handler then pops the right
    // number of bytes. On a mismatch neither the stack nor `taken` is touched.
    if (top.type != type && !(Plain(type) && Plain(top.type) && ItemSize(top.type) == VM_StackSize(type)))
        return false;
    if (taken) *taken = top;
    s.pop_back();
    return true;
}

// The result type of a typed binary operation (slot) over the left and right types; -1 when the
// handler stops the run after reading its operands, -2 when it stops before.
int32_t BinaryResult(uint32_t slot, uint32_t mode, uint32_t left, uint32_t right) {
    const auto bad = [](uint32_t t) {
        return VM_StackSize(t) == 0 || t == VM_FLOAT || t == VM_DSTRING || t == VM_IMMEDIATE;
    };
    if (bad(left) || bad(right)) return -2;
    if (mode != 0) {
        // With a mode set, the bitwise slots give a variable in any mode, slot 12 in modes 1 and
        // 2, slot 10 in none, and the other slots in mode 1. What is left falls through to the
        // rules by type.
        const bool bitwise = slot == 14 || slot == 15 || slot == 16 || slot == 19 || slot == 20;
        const bool general = slot == 10 ? false : slot == 12 ? (mode == 1 || mode == 2) : bitwise || mode == 1;
        if (general) return VM_VARIABLE;
    }
    if (left == VM_VARIABLE || right == VM_VARIABLE) return VM_VARIABLE;
    const bool bitwise = slot == 14 || slot == 15 || slot == 16;
    // The order of the operands matters here: string with string stays a string, a number on the
    // left with a string on the right keeps the number's type, and a string on the left with
    // anything else stops the run.
    if (slot == 12 && (left == VM_STRING || right == VM_STRING)) {
        if (left == VM_STRING) return right == VM_STRING ? int32_t(VM_STRING) : -1;
        if (left == VM_DOUBLE || left == VM_INT || left == VM_LONG) return int32_t(left);
        return -1;
    }
    // Slot 8 gives a string only for a number on the left and a string on the right; a string on
    // the left stops the run, even with another string on the right.
    if (slot == 8 && (left == VM_STRING || right == VM_STRING)) {
        if (left == VM_DOUBLE || left == VM_INT || left == VM_LONG) return VM_STRING;
        return -1;
    }
    // Strings that get this far count as doubles, so a string with an int ends as a double. This
    // must come before the integer tests below.
    if (left == VM_STRING) left = VM_DOUBLE;
    if (right == VM_STRING) right = VM_DOUBLE;
    if ((left == VM_BOOL || right == VM_BOOL) && !bitwise) return -1;
    // Two bools stay a bool. A bool beside another type counts as an int, so bool with long gives
    // long and bool with int gives int.
    if (bitwise && (left == VM_BOOL || right == VM_BOOL)) {
        if (left == VM_BOOL && right == VM_BOOL) return VM_BOOL;
        if (left == VM_BOOL) left = VM_INT;
        if (right == VM_BOOL) right = VM_INT;
    }
    const bool ints = (left == VM_INT || left == VM_LONG) && (right == VM_INT || right == VM_LONG);
    const bool wide = ints && (left == VM_LONG || right == VM_LONG);
    // Slot 10 is the one slot where operands that are not both integers can still give a long: a
    // double on the left (or a string, turned into one above) with a long on the right.
    if (slot == 10 && !ints) return left == VM_DOUBLE && right == VM_LONG ? int32_t(VM_LONG) : int32_t(VM_DOUBLE);
    if (!ints) return VM_DOUBLE;
    return wide ? VM_LONG : VM_INT;
}

// A worklist run: Flow records the stack an instruction starts with and queues it, Step applies
// that instruction's effect and passes the result to Flow for each successor. Work ends when no
// recorded stack changes any more or a fault comes back.
class Verifier {
  public:
    Verifier(const uint8_t* code, uint32_t length, const uint8_t* starts,
             std::vector<VMHookSite>* hooks)
        : m_code(code), m_length(length), m_starts(starts), m_states(length / 4 + 1, kUnreached),
          m_hooks(hooks) {
        // Without the hook function, -1 makes Call treat every call as an ordinary one.
        if (!Function_Find("@@try_hook@@", &m_tryHook)) m_tryHook = -1;
    }

    const char* Run(uint32_t entry) {
        if (const char* fault = Flow(int64_t(entry), Stack{&m_arena})) return fault;
        // This ends because an instruction is queued again only when a known value in its stack
        // turns unknown, which is never undone. Depth and types are fixed by the first visit.
        while (!m_work.empty()) {
            const uint32_t at = m_work.back();
            m_work.pop_back();
            if (const char* fault = Step(at)) return fault;
        }
        return nullptr;
    }

    void RecordShapes(VMStackShapes* shapes) const {
        // The shapes may already hold the stacks of other entries, so node numbers shift by the
        // items present: with 10 items there, node 3 becomes item 13. Tops set by an earlier entry
        // are kept.
        const int32_t base = int32_t(shapes->items.size());
        for (const Node& node : m_arena.nodes)
            shapes->items.push_back(
                {node.item.type, node.below < 0 ? -1 : node.below + base, node.bytes});
        shapes->top.resize(m_states.size(), VMStackShapes::kUnreached);
        for (size_t i = 0; i < m_states.size(); ++i)
            if (m_states[i] != kUnreached && shapes->top[i] == VMStackShapes::kUnreached)
                shapes->top[i] = m_states[i] < 0 ? -1 : m_states[i] + base;
    }

  private:
    const uint8_t* m_code;
    uint32_t m_length;
    const uint8_t* m_starts;
    static constexpr int32_t kUnreached = -2;
    // Past these the code is refused rather than checked: no compiler keeps so many values on
    // the stack, and the check's time and memory stay bounded.
    static constexpr size_t kMaxDepth = 1u << 16;
    // Limits the sum of nodes pushed and item pairs compared, since a meeting of paths can cost
    // time without adding a node.
    static constexpr size_t kMaxWork = 1u << 22;
    Arena m_arena;
    // The top node of the stack each instruction starts with (and the end of the code).
    std::vector<int32_t> m_states;
    size_t m_walked = 0;
    // Byte offsets, not word indexes. One may be queued twice; Step reads the state afresh, so it
    // works on the latest merged stack.
    std::vector<uint32_t> m_work;
    std::vector<VMHookSite>* m_hooks;
    int32_t m_tryHook = -1;

    // The stack reaches the instruction at `at`: the first time it is recorded, later it must
    // agree (small integers known on one path and not the other become unknown).
    const char* Flow(int64_t at, const Stack& s) {
        // The range test must come first, since `at` indexes m_starts. Callers pass multiples of
        // 4, as the division would otherwise round an offset inside a word down to a valid start.
        if (at < 0 || at > int64_t(m_length) || !m_starts[at / 4])
            return "a branch leads outside the code's instructions";
        if (s.size() > kMaxDepth) return "the stack grows too deep to check";
        if (m_arena.nodes.size() + m_walked > kMaxWork) return "the code is too large to check";
        // The end of the code has a state too: what a unit running off its end leaves.
        const bool end = at == int64_t(m_length);
        int32_t& state = m_states[size_t(at / 4)];
        if (state == kUnreached) {
            state = s.top;
            if (!end) m_work.push_back(uint32_t(at));
            return nullptr;
        }
        const size_t depth = state < 0 ? 0 : m_arena.nodes[size_t(state)].depth;
        // Equal depths let the walk below go down both stacks in step, so they reach a shared
        // node, or the bottom at -1, together and neither runs out first.
        if (depth != s.size()) return "two paths meet with stacks of different depths";
        // Both stacks from the top down to the items they share.
        std::vector<Item> mine;
        bool changed = false;
        int32_t a = state, b = s.top;
        // One shared node means everything under it is the same, so only the parts that differ are
        // compared. Nothing is pushed inside the loop, which keeps the two node references valid.
        for (; a != b; ++m_walked) {
            const Node& na = m_arena.nodes[size_t(a)];
            const Node& nb = m_arena.nodes[size_t(b)];
            if (na.item.type != nb.item.type)
                return "two paths meet with stacks of different types";
            Item item = na.item;
            // If one path pushed 3 and the other 5, the merged item is an int of unknown value.
            // When the recorded item is already unknown, a known one from the new path changes
            // nothing.
            if (item.known && (!nb.item.known || nb.item.value != item.value)) {
                item.known = false;
                changed = true;
            }
            mine.push_back(item);
            a = na.below;
            b = nb.below;
        }
        // Stopping here is what ends a loop in the bytecode: a pass that brings nothing new does
        // not queue its start again.
        if (!changed) return nullptr;
        // The merged items become new nodes on top of the shared part, because other stacks may
        // still use the old ones. The instruction is then queued again, as its first run may have
        // relied on a value that is now unknown.
        int32_t top = a;
        for (auto item = mine.rbegin(); item != mine.rend(); ++item)
            top = m_arena.Push(top, *item);
        state = top;
        if (!end) m_work.push_back(uint32_t(at));
        return nullptr;
    }

    // Moves the top `top` bytes below the next `next` bytes; both must end on item edges.
    static bool Exchange(Stack& s, uint32_t top, uint32_t next) {
        // With an int on top of a variable, top 4 and next 16 leave the variable on top of the
        // int. Each group keeps its own inner order, since it is pushed back in reverse. After a
        // false return the stack is partly popped and must not be used.
        std::vector<Item> upper, lower; // each from the top down
        uint32_t bytes = 0;
        while (bytes < top && !s.empty()) {
            bytes += ItemSize(s.back().type);
            upper.push_back(s.back());
            s.pop_back();
        }
        if (bytes != top) return false;
        bytes = 0;
        while (bytes < next && !s.empty()) {
            bytes += ItemSize(s.back().type);
            lower.push_back(s.back());
            s.pop_back();
        }
        if (bytes != next) return false;
        for (auto item = upper.rbegin(); item != upper.rend(); ++item)
            s.push_back(*item);
        for (auto item = lower.rbegin(); item != lower.rend(); ++item)
            s.push_back(*item);
        return true;
    }

    // Drops `bytes` bytes of whole items.
    static bool Drop(Stack& s, uint32_t bytes) {
        while (bytes > 0) {
            if (s.empty() || ItemSize(s.back().type) > bytes) return false;
            bytes -= ItemSize(s.back().type);
            s.pop_back();
        }
        return true;
    }

    // The stack effect of a variable operand's index, target and target values.
    static bool TakeReference(Stack& s, uint32_t ref, uint32_t word) {
        // The order of the takes is the order on the stack: the index on top, then the target,
        // then the values the target needs. A reference without an index still takes an int when
        // the prepare flag is set.
        const bool grow = (ref & VM_VAR_NO_INDEX) && (ref & VM_VAR_PREPARE);
        if ((!(ref & VM_VAR_NO_INDEX) || grow) && !Take(s, VM_INT)) return false;
        if (!(ref & VM_VAR_TARGET_IN_WORD)) return Take(s, VM_INT);
        int32_t target = VM_Low16(word);
        if (ref & VM_VAR_ADD_USER_BASE) target += 100000;
        // Target -9 has one variable on the stack and -10 has two; other targets in the word take
        // nothing. The user base moves a target out of reach of both: -9 becomes 99991.
        if (target == -9) return Take(s, VM_VARIABLE);
        if (target == -10) return Take(s, VM_VARIABLE) && Take(s, VM_VARIABLE);
        return true;
    }

    static int32_t WordTarget(uint32_t ref, uint32_t word) {
        // A target that lies on the stack is reported as 0, which matches none of the special
        // targets the caller tests for.
        if (!(ref & VM_VAR_TARGET_IN_WORD)) return 0;
        return VM_Low16(word) + ((ref & VM_VAR_ADD_USER_BASE) ? 100000 : 0);
    }

    const char* Step(uint32_t at) {
        constexpr const char* kUnderflow = "an instruction reads values the stack does not hold";
        // A working copy: the recorded state stays as it is while the instruction pops and pushes.
        // Returning null without calling Flow ends this path, so the code behind is checked only
        // if another path reaches it.
        Stack s{&m_arena, m_states[at / 4]};
        const uint32_t word = VM_CodeWord(m_code + at);
        const bool hasOperand = VM_HasOperand(word);
        const uint8_t* operand = m_code + at + 4;
        const uint32_t next = at + VM_InstructionSize(word);
        const uint32_t op = VM_Opcode(word);
        const uint32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
        // The offset counts words from this instruction, not from the next one. In 64 bits a jump
        // before the start comes out negative, and Flow refuses it.
        const int64_t branch = int64_t(at) + int64_t(VM_BranchOffset(word)) * 4;
        const uint32_t ref = hasOperand ? VM_Read<uint32_t>(operand) : 0xFFFFFFFFu;
        if (op == 0xFF) {
            switch (VM_Low16(word)) {
            case 0:
                return Flow(next, s);
            case -1: {
                // The index is read and left in place, so it goes back with its known value rather
                // than as a fresh int.
                Item index;
                if (!Take(s, VM_INT, &index)) return kUnderflow;
                s.push_back(index);
                break;
            }
            case -2:
            case -4:
                if (!Take(s, VM_INT) || !Take(s, VM_VARIABLE)) return kUnderflow;
                s.push_back(Of(VM_VARIABLE));
                break;
            case -3:
                if (!Take(s, VM_INT) || !Take(s, VM_VARIABLE) || !Take(s, VM_VARIABLE)) return kUnderflow;
                break;
            case -5:
                if (!Take(s, VM_INT)) return kUnderflow;
                break;
            case -6:
                s.push_back(Of(VM_BOOL));
                break;
            case -7:
            case -8:
            case -9:
                break;
            case -10:
                if (s.empty() || s.back().type != VM_VARIABLE) return kUnderflow;
                s.push_back(Of(VM_BOOL));
                break;
            case -11:
                if (!hasOperand || t1 != VM_INT) return nullptr;
                s.push_back(Of(VM_VARIABLE));
                break;
            default:
                return nullptr; // the run stops here
            }
            return Flow(next, s);
        }
        // Only the low five bits choose the stack effect, so opcodes that differ above them share
        // a case.
        switch (op & 0x1F) {
        case 0:
            switch (t1) {
            case VM_DOUBLE:
            case VM_FLOAT:
            case VM_LONG:
            case VM_INT:
            case VM_BOOL:
            case VM_STRING:
                if (!hasOperand) return nullptr;
                // Only ints keep their value; the other types are tracked by type alone.
                s.push_back(t1 == VM_INT ? Constant(VM_INT, VM_Read<int32_t>(operand)) : Of(t1));
                break;
            case VM_DSTRING:
                // A string of the evaluation table: a counted string like .s.
                if (!hasOperand) return nullptr;
                s.push_back(Of(VM_STRING));
                break;
            case VM_IMMEDIATE:
                s.push_back(Constant(VM_INT, VM_Low16(word)));
                break;
            case VM_VARIABLE:
                if (!TakeReference(s, ref, word)) return kUnderflow;
                s.push_back(Of(VM_VARIABLE));
                break;
            default:
                break;
            }
            return Flow(next, s);
        case 1:
        case 2:
        case 3:
            if (!hasOperand) return nullptr;
            s.push_back(Of(VM_VARIABLE));
            return Flow(next, s);
        case 4:
            s.push_back(Constant(VM_INT, VM_Low16(word)));
            return Flow(next, s);
        case 5:
            if (t1 == VM_IMMEDIATE) {
                const uint32_t size = t2 <= 6 ? VM_StackSize(t2) : 0;
                // Both bytes are signed and count words. For a 16-byte value with low byte 1 and
                // second byte 1, the value goes below the next 4 bytes, and Drop then removes
                // those 4 bytes, now on top.
                const int32_t e = int8_t(word & 0xFF) * 4;
                const int32_t move = int8_t((word >> 8) & 0xFF) * 4;
                if (e < 0) return nullptr;
                if (!Exchange(s, size, uint32_t(e)) || move < 0 || !Drop(s, uint32_t(move)))
                    return "a rotating pop does not move whole values";
                return Flow(next, s);
            }
            if (t1 != VM_VARIABLE && t1 != VM_INT) return nullptr;
            // No value is stored in these forms, so only the reference is taken. Targets -7 and
            // -13 then leave a bool, and -10 leaves a variable.
            if (t2 == VM_NONE || t2 == VM_UNSET) {
                if (!TakeReference(s, ref, word)) return kUnderflow;
                const int32_t target = WordTarget(ref, word);
                if (t2 == VM_NONE && (target == -7 || target == -13)) s.push_back(Of(VM_BOOL));
                if (t2 == VM_NONE && target == -10) s.push_back(Of(VM_VARIABLE));
                return Flow(next, s);
            }
            if (VM_StackSize(t2) == 0 || t2 == VM_FLOAT || t2 == VM_DSTRING || t2 > VM_STRING) return nullptr;
            // The first type tells which lies on top: for a variable the reference is above the
            // value, for an int the value is above the reference.
            if (t1 == VM_VARIABLE) {
                if (!TakeReference(s, ref, word) || !Take(s, t2)) return kUnderflow;
            } else if (!Take(s, t2) || !TakeReference(s, ref, word)) {
                return kUnderflow;
            }
            return Flow(next, s);
        case 6: {
            if (word & 0x8000) {
                if (t1 != VM_INT && t1 != VM_VARIABLE) return Flow(next, s);
                // Both counts are in units of this size. Low bits 0x8801 with an int type mean one
                // unit above and one below, so the top two 4-byte items change places.
                const uint32_t unit = t1 == VM_INT ? 4 : 16;
                if (!Exchange(s, (word & 0x7FF) * unit, ((word >> 11) & 0xF) * unit))
                    return "a swap does not move whole values";
                return Flow(next, s);
            }
            if (t1 > 6) return Flow(next, s);
            // The field holds the count less one: 0 copies the top item and 1 the top two. The
            // items are read through a copy of the stack, so the originals stay, and the copies
            // keep their known values.
            const uint32_t n = (word & 0x7FFF) + 1;
            if (n > s.size()) return kUnderflow;
            std::vector<Item> copied; // from the top down
            for (Stack walk = s; copied.size() < n; walk.pop_back()) {
                const uint8_t type = walk.back().type;
                if (!(type == t1 || (Plain(t1) && Plain(type) && ItemSize(type) == VM_StackSize(t1))))
                    return kUnderflow;
                copied.push_back(walk.back());
            }
            for (auto item = copied.rbegin(); item != copied.rend(); ++item)
                s.push_back(*item);
            return Flow(next, s);
        }
        case 7: {
            if (VM_StackSize(t1) == 0 || t1 == VM_IMMEDIATE || t1 == VM_DSTRING || VM_StackSize(t2) == 0 ||
                t2 == VM_IMMEDIATE || t2 == VM_DSTRING)
                return nullptr;
            // A known int survives conversion to a variable or an int. Try targets depend on this:
            // a call takes its arguments as variables, so a pushed constant reaches Call only
            // through a conversion.
            Item from;
            if (!Take(s, t1, &from)) return kUnderflow;
            if (word & 0x100) s.push_back(Of(VM_BOOL));
            else if (word & 0x200) s.push_back(Of(VM_VARIABLE));
            else if ((t2 == VM_VARIABLE || t2 == VM_INT) && from.known) s.push_back(Constant(t2, from.value));
            else s.push_back(Of(t2));
            return Flow(next, s);
        }
        case 17:
        case 18: {
            if (t1 > 6) return Flow(next, s);
            if (!Take(s, t1)) return kUnderflow;
            // Modes 1 and 2 give a variable, except that case 18 in mode 1 gives a bool. In other
            // modes the type stays, but a string becomes a variable.
            const uint32_t mode = VM_Mode(word);
            if (mode == 1 || mode == 2)
                s.push_back(Of((op & 0x1F) == 18 && mode == 1 ? VM_BOOL : VM_VARIABLE));
            else
                s.push_back(Of(t1 == VM_STRING ? VM_VARIABLE : t1));
            return Flow(next, s);
        }
        case 21:
            if (VM_Mode(word) == 0 || VM_StackSize(t1) == 0 || VM_StackSize(t2) == 0 || t1 == VM_FLOAT ||
                t2 == VM_FLOAT || t1 == VM_DSTRING || t2 == VM_DSTRING || t1 == VM_IMMEDIATE ||
                t2 == VM_IMMEDIATE)
                return nullptr;
            if (!Take(s, t1) || !Take(s, t2)) return kUnderflow;
            s.push_back(Of(VM_BOOL));
            return Flow(next, s);
        case 22:
            return Flow(branch, s);
        case 23:
        case 24:
            if (!Take(s, VM_INT)) return kUnderflow;
            // Both ways out start with the same stack, without the condition.
            if (const char* fault = Flow(branch, s)) return fault;
            return Flow(next, s);
        case 25:
            return Call(at, word, operand, next, s);
        case 26: {
            if (word & kStructWith) {
                if (!Take(s, VM_VARIABLE)) return kUnderflow;
                s.push_back(Of(kWith));
                return Flow(next, s);
            }
            Item target;
            if (!Take(s, VM_INT, &target)) return kUnderflow;
            // The value decides how much is popped: -9 has a 16-byte variable under it, other
            // targets have nothing. With an unknown target the depth of the stack would be unknown
            // too.
            if (!target.known) return "a with target that is not a constant";
            if (target.value == -9 && !Take(s, VM_VARIABLE)) return kUnderflow;
            s.push_back(Of(kWith));
            // The block is on the stack on this way too, because VM_DoPushEnv opens it before it
            // jumps past an empty walk.
            if (const char* fault = Flow(branch, s)) return fault;
            return Flow(next, s);
        }
        case 27:
            if (s.empty() || s.back().type != kWith) return "popenv without a with block on the stack";
            // The jump back keeps the block for the next target, and so comes before the pop. Flow
            // thereby demands that the body end with the stack it began with. The leave form has
            // no jump back.
            if (((word >> 16) & 0xFF) != kLeaveWith)
                if (const char* fault = Flow(branch, s)) return fault;
            s.pop_back();
            return Flow(next, s);
        case 28:
            if (t1 == VM_IMMEDIATE) return nullptr;
            if (VM_StackSize(t1) == 0 || t1 > VM_STRING) return nullptr;
            // The value must be there, but whatever lies under it is not checked, since the path
            // ends here.
            if (!Take(s, t1)) return kUnderflow;
            return nullptr;
        case 29:
            return nullptr;
        case 30:
        case 31: {
            if (t1 >= VM_DSTRING) return Flow(next, s);
            if (!Take(s, t1)) return kUnderflow;
            return Flow(next, s);
        }
        default: {
            // The second type belongs to the left operand, which was pushed first and lies under
            // the right one.
            const int32_t result = BinaryResult(op & 0x1F, VM_Mode(word), t2, t1);
            if (result == -2) return nullptr;
            // The operands are read even when the operation then stops the run.
            if (!Take(s, t1) || !Take(s, t2)) return kUnderflow;
            if (result < 0) return nullptr;
            s.push_back(Of(uint32_t(result)));
            return Flow(next, s);
        }
        }
    }

    const char* Call(uint32_t at, uint32_t word, const uint8_t* operand, uint32_t next, Stack& s) {
        const int32_t argc = VM_Low16(word);
        const uint32_t t1 = VM_Type1(word);
        if (argc < 0) return nullptr;
        // In this form two further variables lie above the arguments, so they are taken first.
        if (t1 == VM_VARIABLE) {
            if (!Take(s, VM_VARIABLE) || !Take(s, VM_VARIABLE)) return "an instruction reads values the stack does not hold";
        } else if (t1 != VM_INT || !(word & VM_OPERAND_FOLLOWS)) {
            return nullptr;
        }
        // Filled from the top down: the topmost argument is the catch target and the one under it
        // the finally target.
        Item args[2]{};
        if (size_t(argc) > s.size()) return "an instruction reads values the stack does not hold";
        for (int32_t i = 0; i < argc; ++i)
            if (!Take(s, VM_VARIABLE, i < 2 ? &args[i] : nullptr))
                return "an instruction reads values the stack does not hold";
        if (t1 == VM_INT && m_tryHook >= 0 && VM_Read<int32_t>(operand) == m_tryHook && argc == 2) {
            if (!args[0].known || !args[1].known) return "a try target that is not a constant";
            // Both targets start with what lies under the call's arguments and one variable on
            // top, the same stack the instruction after the call gets.
            Stack resumed = s;
            resumed.push_back(Of(VM_VARIABLE));
            for (const int32_t target : {args[0].value, args[1].value}) {
                // -1 stands for a missing catch or finally part. Other targets must be multiples
                // of 4, since Flow would take 6 for the instruction at 4.
                if (target == -1) continue;
                if (target < 0 || target % 4 != 0) return "a try target outside the code's instructions";
                if (const char* fault = Flow(target, resumed)) return fault;
            }
            // The same call can be stepped through again after a merge or from another entry, so a
            // site with the same targets is added once.
            bool known = false;
            for (const VMHookSite& h : *m_hooks)
                known |= h.site == int32_t(at) && h.catchTarget == args[0].value && h.finallyTarget == args[1].value;
            if (!known) m_hooks->push_back({int32_t(at), args[0].value, args[1].value});
        }
        s.push_back(Of(VM_VARIABLE));
        return Flow(next, s);
    }
};

} // namespace

const char* VM_VerifyStack(const uint8_t* code, uint32_t length, const uint8_t* starts, uint32_t entry,
                           std::vector<VMHookSite>* hooks, VMStackShapes* shapes) {
    // On a fault the shapes are left untouched, while hook sites met before it have already been
    // added to the list.
    Verifier verifier(code, length, starts, hooks);
    const char* fault = verifier.Run(entry);
    if (!fault) verifier.RecordShapes(shapes);
    return fault;
}
