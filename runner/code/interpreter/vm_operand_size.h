// Operand sizes of bytecode instructions, as listings and the loader's code walk count them.
#pragma once

#include <cstdint>

// The byte size of an operand of the type (bits 16 to 19 of the instruction): 8 for types 0
// and 3, 4 for types 1, 2, 4, 5 and 6, else 0.
int32_t VM_OperandSize(uint32_t type);
