// The bytecode table and its string lookup.
#include "runner/code/compiled/bytecode_table.h"

#include <cstring>

BytecodeTable g_Bytecode;

const char* Wad_StringAt(uint32_t index) {
    if (index >= g_Bytecode.stringCount) return nullptr;
    uint32_t offset;
    std::memcpy(&offset, g_Bytecode.stringOffsets + 4 * uint64_t(index), sizeof offset);
    // The offset is the record's: its u32 length, then the text.
    return offset ? reinterpret_cast<const char*>(g_Bytecode.stringImage + offset + 4) : nullptr;
}
