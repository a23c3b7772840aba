// The bytecode listing: a code unit printed instruction by instruction on a console.
#pragma once

#include <cstdint>

class VMBuffer;
struct tagIConsole;

// The mnemonic of an opcode; opcode 255 is named by the word's sub-operation.
const char* VM_OpcodeName(uint32_t opcode, uint32_t word);
// The suffix of a type (".d", ".v", ...); empty for types without one.
const char* VM_TypeSuffix(uint32_t type);
// Prints the instruction at offset p (address, offset, bytes, mnemonic, operand) and returns the
// offset of the next one; prints nothing and returns the size when it runs past the code.
int32_t VM_DisassembleInstruction(const uint8_t* code, int32_t size, int32_t p,
                                  tagIConsole* console);
// Prints every instruction of the code on the console.
void VM_DisassembleBuffer(const VMBuffer* buffer, tagIConsole* console);
