// The interpreter's run state: the instruction word's fields, the call frame on the VM stack and
// the context of one run. Compiled code runs without a context.
#pragma once

#include <cstdint>

class CCode;
class VMBuffer;
class VVObjectBase;
struct RValue;
struct TryRecord;
struct VMContext;

// VMDataType: the type fields of an instruction word.
enum VMDataType : uint32_t {
    VM_DOUBLE = 0,
    VM_FLOAT = 1,
    VM_INT = 2,
    VM_LONG = 3,
    VM_BOOL = 4,
    VM_VARIABLE = 5,
    VM_STRING = 6,
    VM_DSTRING = 7,
    VM_NONE = 8,
    VM_UNSET = 9,
    VM_IMMEDIATE = 15,
};

constexpr uint32_t VM_OPERAND_FOLLOWS = 1u << 30;

// A variable operand: the slot and its flags.
constexpr uint32_t VM_VAR_SLOT_MASK = 0x07FFFFFF;
constexpr uint32_t VM_VAR_PREPARE = 1u << 28;
constexpr uint32_t VM_VAR_TARGET_IN_WORD = 1u << 29;
constexpr uint32_t VM_VAR_ADD_USER_BASE = 1u << 30;
constexpr uint32_t VM_VAR_NO_INDEX = 1u << 31;

inline uint32_t VM_Opcode(uint32_t word) { return word >> 24; }
inline uint32_t VM_Type1(uint32_t word) { return (word >> 16) & 0xF; }
inline uint32_t VM_Type2(uint32_t word) { return (word >> 20) & 0xF; }
inline uint32_t VM_Mode(uint32_t word) { return (word >> 8) & 0xF; }
inline int32_t VM_Low16(uint32_t word) { return int16_t(word & 0xFFFF); }
// The signed 23-bit word offset of a branch form.
inline int32_t VM_BranchOffset(uint32_t word) { return int32_t(word << 9) >> 9; }

// The bytes an operand of the first type takes, as the interpreter steps over operands.
inline uint32_t VM_StepOperandSize(uint32_t type) {
    static constexpr uint8_t kSizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 0xF];
}
// True when an operand follows the word: the bit is set and the first type has one.
inline bool VM_HasOperand(uint32_t word) {
    return (word & VM_OPERAND_FOLLOWS) && VM_StepOperandSize(VM_Type1(word)) != 0;
}
// The bytes of the instruction with this word and its operand.
inline uint32_t VM_InstructionSize(uint32_t word) {
    return 4 + ((word & VM_OPERAND_FOLLOWS) ? VM_StepOperandSize(VM_Type1(word)) : 0);
}
// The bytes a value of the type takes on the VM stack.
inline uint32_t VM_StackSize(uint32_t type) {
    static constexpr uint8_t kSizes[16] = {8, 8, 4, 8, 4, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 4};
    return kSizes[type & 0xF];
}

// A handler: (instruction word, stack pointer, operand, context) -> new stack pointer.
using VMOpHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand,
                                 VMContext* ctx);

constexpr uint32_t VM_FRAME_MAGIC = 0xAABBCCDD;

// A call frame on the VM stack, just below the arguments of the call it describes. Distances
// are from the top of the stack block, so they survive the block's growth.
struct VMFrame {
    uint32_t magic;
    int32_t savedPc;
    int32_t spareWord; // never written, like `spare`
    int32_t savedArgc;
    int32_t previous; // -1 for none
    int32_t savedLocalsBorrowed;
    int32_t savedArgs;
    // Bytes the call's values were moved down to lie on their alignment; the return undoes it.
    int32_t shift;
    VVObjectBase* self;
    VVObjectBase* other;
    // Null in the frame of a call that entered the running unit again: the caller runs the
    // callee's code, and the line table, source and name below are not written.
    CCode* code;
    VMBuffer* buffer; // null in the entry frame
    const void* lineTable;
    const char* source;
    const char* name;
    TryRecord* tries;
    VVObjectBase* locals;
    // Never written: they keep the frame at its size, which sets how deep bytecode may recurse
    // before the VM stack is full.
    uint64_t spare[2];
};
static_assert(sizeof(VMFrame) == 120, "a VMFrame takes 120 bytes on the VM stack");

// One run of the interpreter (one CCode::Execute), on the native stack of that call. The code
// unit, its buffer, the buffer's tables and the code's name are set together, from one unit, and a
// buffer keeps its tables while it lives: a context running a buffer runs in that buffer's tables.
struct VMContext {
    VMContext* inner;
    VMContext* outer;
    uint8_t* stack;
    int32_t localsBorrowed;
    VVObjectBase* locals;
    VVObjectBase* self;
    VVObjectBase* other;
    CCode* code;
    RValue* args;
    int32_t argc;
    // The variable slot of argument0: the instance built-ins come first, then argument_relative
    // and argument (the slot just below this one).
    int32_t firstArgumentSlot;
    const uint8_t* codeBytes;
    VMFrame* frame;
    VMBuffer* buffer;
    const char* name;
    const void* lineTable;
    const char* source;
    int32_t stackSize;
    int32_t pc;
    int32_t instructionIndex;
    int32_t callDepth;
    int32_t codeSize;
    int32_t currentInstruction;
    const VMOpHandler* handlers;
    const int32_t* indexMap;
    const uint8_t* fusedRuns;
    // Set by ret of the outermost unit: a whole value lies on top for the result cell.
    bool returned;
    // Set by exit of the outermost unit: what it left on the stack is released, not returned.
    bool exited;
    // Where the step an exception left lay, for the release of its unit's stack at the catch.
    const VMBuffer* failedUnit;
    int32_t failedAt;
    uint8_t* failedBase;
    // Set by an error that stopped the run without a throw; the run's stack is then released.
    bool stopped;
    // Bytes the running call's values were moved down to lie on their alignment.
    int32_t callShift;
    // The stack pointer of the step a script error left the loop from.
    uint8_t* thrownSp;
    // The bottom of the current unit's operand stack: its frame (values lie below it).
    uint8_t* StackBase() const { return reinterpret_cast<uint8_t*>(frame); }
    uint8_t* StackTop() const { return stack + stackSize; }
};

// The innermost running context; null while no bytecode runs.
extern VMContext* g_VMCurrentContext;
// The array owner stamp: the running unit's self, or what setowner gave.
extern int64_t g_VMArrayOwner;
// Incremented by every branch; the message queue is pumped every 4,096.
extern uint32_t g_VMBranchCount;
// Set by debug_event "VMBadRefsIgnore", cleared by "VMBadRefsCrash".
extern bool g_VMBadRefsIgnored;
