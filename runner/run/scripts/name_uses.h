// The uses of a variable or function name in the code chunk: before binding, each use's operand
// word holds the distance in bytes to the next use; binding writes the name's id there.
#pragma once

#include <cstdint>

class CWadChunk;

// How an operand word carries the distance and takes the id.
enum class UseOperand {
    // New layout variables: distance in the low 27 bits; the id goes there, the top 5 bits stay.
    Variable27,
    // Old layout variables: distance in the low 29 bits, signed; the id as above.
    Variable29,
    // Functions: the whole word; the id with 0x05000000 set after an instruction whose low 16
    // bits are 0xFFF5.
    Function,
    // Old layout functions: the whole word, the plain id.
    FunctionPlain,
};

// Binds `count` uses of the name from the instruction at file offset `first`; each use must
// lie inside the loader's code chunk, else the owning chunk fails the load.
void Name_BindUses(const CWadChunk& owner, const char* name, int64_t first, uint32_t count,
                   UseOperand kind, int32_t id);
