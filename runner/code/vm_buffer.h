// VMBuffer: a code unit's bytecode with its prepared handler list and index map, shared by every
// buffer of the same code; and the check that bytecode can run at all.
#pragma once

#include <cstdint>

#include "runner/code/vm_context.h"

class VMBuffer {
  public:
    int32_t length = 0; // bytes of code
    int32_t locals = 0;
    int32_t argWord = 0; // argument count in the low 13 bits, three flag bits above
    const uint8_t* code = nullptr;
    VMOpHandler* handlers = nullptr; // one per instruction plus a spare entry
    int32_t* indexMap = nullptr;     // one per code word, -1 where no instruction starts

    VMBuffer(const uint8_t* code, int32_t length, int32_t locals, int32_t argWord);
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t ArgumentCount() const { return argWord & 0x1FFF; }
    int32_t Flags() const { return (argWord >> 13) & 0x7; }

    // Builds or shares the handler list and the index map; false, with Fault() saying why, for
    // code that cannot run (an operand past its end, a branch outside its instructions) or an
    // entry offset that is no instruction.
    bool Prepare(int32_t entryOffset = 0);
    const char* Fault() const { return m_fault; }
    // Frees the tables this buffer registered and forgets them in the cache.
    void ReleaseTables();

  private:
    void Build();
    bool m_owner = false;
    const char* m_fault = nullptr;
};

// Null when the bytecode can run: every operand inside the code, every branch at an
// instruction start or at the end. Otherwise the fault, as text.
const char* VM_VerifyCode(const uint8_t* code, uint32_t length, uint32_t start);
