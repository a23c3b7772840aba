// Operand sizes by type.
#include "runner/code/interpreter/vm_operand_size.h"

// Sizes come from one switch, so a type code without a case counts as no operand.
int32_t VM_OperandSize(uint32_t type) {
    switch (type) {
    case 0:
    case 3:
        return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return 4;
    default:
        return 0;
    }
}
