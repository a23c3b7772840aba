// VMBuffer: preparing the handler list and index map of a unit's code, shared through the
// handler cache by every buffer of the same code, and the check that bytecode can run.
#include "runner/code/interpreter/vm_buffer.h"

#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/interpreter/vm_fused.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/core/memory/memory_manager.h"

#include <map>
#include <utility>

namespace {

// Checks bytecode and turns it into tables the interpreter can run from: one handler per
// instruction and a map from code word to instruction index. Prepare leads to Check, which calls
// Build once; the first buffer of a code address and length verifies the code, fills the tables
// and owns them, and later buffers borrow its pointers through the cache. Entry 0 is verified by
// Build, and other entries on first use, each adding to the shared record of reached instructions.
// FenceUnreached then rewrites the handlers in place, so the borrowers see the change too.
constexpr uint32_t kBreakByte = 0xFF;
constexpr uint32_t kBranchBit = 0x20;
constexpr uint32_t kStructWith = 1u << 23;
constexpr uint32_t kConvIntToVar = 0x52;
constexpr int32_t kCallImmediate = 25;
constexpr int32_t kPopSlot = 5;
constexpr int32_t kConvSlot = 7;
constexpr int32_t kLocalScope = -7;
constexpr int32_t kScriptFromArgument = 499999;

// The first buffer that prepared tables for a code address and length: code of another length
// at the same address has other instructions and must be checked on its own.
using CacheKey = std::pair<const uint8_t*, int32_t>;
std::map<CacheKey, VMBuffer*>* g_handlerCache = nullptr;

// Creates the map on first use, so no buffer depends on it being set up beforehand.
std::map<CacheKey, VMBuffer*>& HandlerCache() {
    if (!g_handlerCache) g_handlerCache = new std::map<CacheKey, VMBuffer*>;
    return *g_handlerCache;
}

// The real word, under an armed breakpoint too.
uint32_t ReadWord(const uint8_t* p) {
    return VM_CodeWord(p);
}

// The branch forms that jump: b, bt, bf, pushenv (not the struct form), popenv (not the exit).
bool Branches(uint32_t word) {
    // The break byte has the branch bit set as well, so it is ruled out first. Opcode 0x36, for
    // example, is the branch bit plus slot 22 and counts as a jump.
    const uint32_t op = VM_Opcode(word);
    if (op == kBreakByte || !(op & kBranchBit)) return false;
    const uint32_t slot = op & 0x1F;
    if (slot == 26 && (word & kStructWith)) return false;
    if (slot == 27 && ((word >> 16) & 0xFF) == 0xF0) return false;
    return slot >= 22 && slot <= 27 && slot != 25;
}

} // namespace

// Picks the most specific handler the word allows and falls back to the general one of its slot.
// The choice is fixed when the tables are built, so it may rest only on the word and its operand.
VMOpHandler VM_PreparedHandler(uint32_t word, const uint8_t* operand) {
    const uint32_t slot = VM_Opcode(word) & 0x1F;
    if (VM_Opcode(word) == kBreakByte) return g_VMOperations[31];
    if (VMOpHandler typed = VM_TypedArithmetic(word)) return typed;
    if (VMOpHandler typed = VM_TypedComparison(word)) return typed;
    if (slot == kConvSlot && VM_Mode(word) == 0 && ((word >> 16) & 0xFF) == kConvIntToVar)
        return VM_ConvIntToVar;
    // The operand is read only when the word says one follows. Indexes 0 to 99999 go to the
    // builtin handler and 100000 to 500000 to the script handler; 499999, negative and larger
    // values fall through to the general call.
    if (slot == kCallImmediate && (word & VM_OPERAND_FOLLOWS) && VM_Type1(word) == VM_INT) {
        const int32_t index = VM_Read<int32_t>(operand);
        if (index >= 100000 && index <= 500000 && index != kScriptFromArgument)
            return VM_CallScriptImmediate;
        if (index >= 0 && index < 100000) return VM_CallBuiltinImmediate;
    }
    if (slot == kPopSlot && (word & VM_OPERAND_FOLLOWS) && VM_Type1(word) == VM_VARIABLE &&
        VM_Type2(word) == VM_VARIABLE && VM_Low16(word) == kLocalScope)
        return VM_PopLocal;
    return g_VMOperations[slot];
}

const char* VM_VerifyCode(const uint8_t* code, uint32_t length, uint32_t start,
                          std::vector<VMHookSite>* hooks, VMStackShapes* shapes) {
    if (length % 4 != 0) return "the code length is not a whole number of words";
    if (start > length || start % 4 != 0) return "the entry lies outside the code";
    // Instruction starts, to check branch targets.
    const uint32_t words = length / 4;
    // One mark per word plus one for the end of the code; they must start at zero, since only
    // instruction starts are written.
    auto* starts = static_cast<uint8_t*>(MM_ALLOC(words + 1, true));
    const char* fault = nullptr;
    for (uint32_t at = 0; at < length;) {
        const uint32_t word = ReadWord(code + at);
        const uint32_t size = VM_InstructionSize(word);
        // Added in 64 bits so that the sum cannot wrap around and pass the test.
        if (uint64_t(at) + size > length) {
            fault = "an operand runs past the end of the code";
            break;
        }
        starts[at / 4] = 1;
        at += size;
    }
    // The end counts as a valid place to jump to, which lets a branch leave the code.
    starts[words] = 1;
    if (!fault && start < length && !starts[start / 4])
        fault = "the entry is not at an instruction";
    for (uint32_t at = 0; !fault && at < length; at += 4) {
        if (!starts[at / 4]) continue;
        const uint32_t word = ReadWord(code + at);
        if (!Branches(word)) continue;
        // The offset counts words from the branch itself: a branch at byte 16 with offset -2 lands
        // on byte 8.
        const int64_t target = int64_t(at) + int64_t(VM_BranchOffset(word)) * 4;
        if (target < 0 || target > int64_t(length) || !starts[target / 4])
            fault = "a branch leads outside the code's instructions";
    }
    // Runs last, so the stack check sees only code whose operands and branch targets have passed.
    if (!fault) fault = VM_VerifyStack(code, length, starts, start, hooks, shapes);
    MM_FREE(starts);
    return fault;
}

// The argument count is taken from argWord, which must therefore stay declared before
// m_fewestArguments. An argWord of 0x2003 means 3 arguments and flags 1.
VMBuffer::VMBuffer(const uint8_t* bytes, int32_t size, int32_t localCount, int32_t arguments)
    : length(size), locals(localCount), argWord(arguments), code(bytes),
      m_fewestArguments(ArgumentCount()) {}

VMBuffer::~VMBuffer() {
    ReleaseTables();
}

// Every fault is found below this call, so the argument minimum is raised together with the fault.
bool VMBuffer::PrepareChecked(int32_t entryOffset) {
    const bool ready = Check(entryOffset);
    if (m_fault) m_fewestArguments = INT32_MAX;
    return ready;
}

bool VMBuffer::Check(int32_t entryOffset) {
    // A buffer with a fault does not build again: the fault stays, and later calls fail even for
    // entry 0.
    if (!handlers && !m_fault) Build();
    if (m_fault) return false;
    if (entryOffset == 0) return true;
    // The range tests come before the map lookup they protect. An entry equal to the length is
    // accepted, as the map has a slot for the end.
    if (entryOffset < 0 || entryOffset > length || entryOffset % 4 != 0 || indexMap[entryOffset / 4] < 0) {
        m_fault = "the entry is not at an instruction";
        return false;
    }
    // The list is shared, so an entry verified through one buffer is not verified again through
    // another.
    for (const int32_t checked : m_checked->entries)
        if (checked == entryOffset) return true;
    m_fault = VM_VerifyCode(code, uint32_t(length), uint32_t(entryOffset), &m_checked->hooks,
                            &m_checked->shapes);
    if (m_fault) return false;
    m_checked->entries.push_back(entryOffset);
    // The new entry may reach instructions that were fenced off until now, so their handlers must
    // be chosen again.
    FenceUnreached();
    return true;
}

// All three offsets must match a hook found by the check; before any check the answer is no.
bool VMBuffer::HookAllowed(int32_t site, int32_t catchTarget, int32_t finallyTarget) const {
    if (!m_checked) return false;
    for (const VMHookSite& h : m_checked->hooks)
        if (h.site == site && h.catchTarget == catchTarget && h.finallyTarget == finallyTarget) return true;
    return false;
}

void VMBuffer::Build() {
    const auto found = HandlerCache().find({code, length});
    if (found != HandlerCache().end()) {
        handlers = found->second->handlers;
        indexMap = found->second->indexMap;
        fusedRuns = found->second->fusedRuns;
        m_fault = found->second->m_fault;
        m_checked = found->second->m_checked;
        return;
    }
    m_checked = new Checked;
    m_fault = VM_VerifyCode(code, uint32_t(length > 0 ? length : 0), 0, &m_checked->hooks, &m_checked->shapes);
    // Registered even when faulty, so that later buffers of the same code take over the fault
    // without another check.
    HandlerCache()[{code, length}] = this;
    m_owner = true;
    if (m_fault) return;
    int32_t count = 0;
    for (uint32_t at = 0; at + 4 <= uint32_t(length); at += VM_InstructionSize(ReadWord(code + at)))
        ++count;
    handlers = static_cast<VMOpHandler*>(MM_ALLOC(sizeof(VMOpHandler) * (count + 1), true));
    fusedRuns = static_cast<uint8_t*>(MM_ALLOC(size_t(count) + 1, true));
    const int32_t words = length / 4;
    indexMap = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * (words + 1), false));
    for (int32_t i = 0; i < words; ++i)
        indexMap[i] = -1;
    indexMap[words] = 0;
    int32_t n = 0;
    for (uint32_t at = 0; at + 4 <= uint32_t(length); ++n) {
        const uint32_t word = ReadWord(code + at);
        // With instructions of one, two and one words the map reads 0, 1, -1, 2, and the end maps
        // to 3.
        indexMap[at / 4] = n;
        handlers[n] = VM_PreparedHandler(word, code + at + 4);
        at += VM_InstructionSize(word);
    }
    // The end of code maps to the spare entry.
    indexMap[words] = n;
    FenceUnreached();
}

// Walks the code in step with the tables and recomputes every entry, since the fused choice also
// depends on the shapes, which grow with each verified entry.
void VMBuffer::FenceUnreached() {
    for (uint32_t at = 0, n = 0; at + 4 <= uint32_t(length); ++n) {
        const uint32_t word = ReadWord(code + at);
        VMOpHandler handler = VM_Unreached;
        VMOpHandler fused = nullptr;
        if (m_checked->shapes.Reached(at / 4)) {
            fused = VM_FusedHandler(code, at, uint32_t(length), m_checked->shapes);
            handler = fused ? fused : VM_PreparedHandler(word, code + at + 4);
        }
        handlers[n] = handler;
        fusedRuns[n] = fused != nullptr;
        at += VM_InstructionSize(word);
    }
}

void VMBuffer::ReleaseTables() {
    // Only the owner frees; a borrower just drops its pointers. The key is formed from code and
    // length again, so neither may change after Build.
    if (m_owner) {
        HandlerCache().erase({code, length});
        MM_FREE(handlers);
        MM_FREE(indexMap);
        MM_FREE(fusedRuns);
        delete m_checked;
        // Cleared so that the destructor does not free the tables a second time after an explicit
        // release.
        m_owner = false;
    }
    m_checked = nullptr;
    handlers = nullptr;
    indexMap = nullptr;
    fusedRuns = nullptr;
}
