// VMBuffer: a code unit's bytecode with its prepared handler list and index map, shared by every
// buffer of the same code; and the check that bytecode can run at all.
#pragma once

#include <cstdint>

#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_verify.h"

#include <vector>

class VMBuffer {
  public:
    int32_t length = 0; // bytes of code
    int32_t locals = 0;
    int32_t argWord = 0; // argument count in the low 13 bits, three flag bits above
    const uint8_t* code = nullptr;
    VMOpHandler* handlers = nullptr; // one per instruction plus a spare entry
    int32_t* indexMap = nullptr;     // one per code word, -1 where no instruction starts
    // One per instruction plus the spare entry: 1 where the handler is a fused run's.
    uint8_t* fusedRuns = nullptr;

    VMBuffer(const uint8_t* code, int32_t length, int32_t locals, int32_t argWord);
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t ArgumentCount() const { return argWord & 0x1FFF; }
    int32_t Flags() const { return (argWord >> 13) & 0x7; }

    // Builds or shares the handler list and the index map; false, with Fault() saying why, for
    // code that cannot run (an operand past its end, a branch outside its instructions) or an
    // entry offset that is no instruction.
    bool Prepare(int32_t entryOffset = 0) {
        return (handlers && !m_fault && entryOffset == 0) || PrepareChecked(entryOffset);
    }
    const char* Fault() const { return m_fault; }
    // The fewest arguments a call can enter the code with as it stands: the declared count, or
    // more than any call gives once a fault was found.
    int32_t FewestArguments() const { return m_fewestArguments; }
    // Frees the tables this buffer registered and forgets them in the cache.
    void ReleaseTables();
    // True when the running code at `site` may hook a try record with these targets.
    bool HookAllowed(int32_t site, int32_t catchTarget, int32_t finallyTarget) const;
    // The checked stacks of the instructions; null before the code is checked.
    const VMStackShapes* Shapes() const { return m_checked ? &m_checked->shapes : nullptr; }

  private:
    // What the checks found, shared by every buffer of the same code.
    struct Checked {
        std::vector<int32_t> entries;
        std::vector<VMHookSite> hooks;
        VMStackShapes shapes;
    };
    bool PrepareChecked(int32_t entryOffset);
    bool Check(int32_t entryOffset);
    void Build();
    // Gives every instruction no checked path reaches the handler that stops the run.
    void FenceUnreached();
    bool m_owner = false;
    const char* m_fault = nullptr;
    int32_t m_fewestArguments;
    Checked* m_checked = nullptr;
};

// Makes a prepared buffer the one the context runs: its code and its tables.
inline void VM_RunBuffer(VMContext* ctx, VMBuffer* buffer) {
    ctx->buffer = buffer;
    ctx->codeBytes = buffer->code;
    ctx->codeSize = buffer->length;
    ctx->handlers = buffer->handlers;
    ctx->indexMap = buffer->indexMap;
    ctx->fusedRuns = buffer->fusedRuns;
}

// Null when the bytecode can run from the entry: every operand inside the code, every branch at
// an instruction start or at the end, and every path's stack in step with what its instructions
// read. Otherwise the fault, as text. The checked try hooks are added to `hooks`.
const char* VM_VerifyCode(const uint8_t* code, uint32_t length, uint32_t start,
                          std::vector<VMHookSite>* hooks, VMStackShapes* shapes);
