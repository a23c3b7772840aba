// Code entries: u32 count, count file offsets of entries inside the chunk. New entries: name,
// i32 length, u16 locals, u16 args | flags << 13, i32 bytecode offset relative to that field,
// u32 shared-block offset. Old entries: name, i32 length, the bytecode.
#include "runner/run/loader/code_chunk.h"

#include <cstring>

#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/core/system/code_link.h"

#include "runner/code/interpreter/vm_operand_size.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_chunk.h"

namespace {

constexpr uint32_t kNewEntrySize = 20;
constexpr uint32_t kOldEntrySize = 8;
constexpr uint32_t kOperandFollows = 1u << 30;
constexpr uint32_t kCompare = 21;

// New opcode by old opcode.
constexpr uint8_t kOpcodeMap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                    20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};

WadCodeEntry ReadEntry(const CWadChunk& chunk, uint32_t fileOffset, bool newLayout) {
    const uint32_t size = newLayout ? kNewEntrySize : kOldEntrySize;
    if (!chunk.Holds(fileOffset, size))
        chunk.Fail("the code entry at %u lies outside the chunk", fileOffset);
    const uint32_t at = fileOffset - chunk.Offset();
    WadCodeEntry entry{};
    entry.name = chunk.String(chunk.U32(at));
    entry.length = chunk.I32(at + 4);
    if (entry.length < 0)
        chunk.Fail("the code entry at %u has length %d", fileOffset, entry.length);
    int64_t start = int64_t(at) + 8;
    if (newLayout) {
        entry.locals = chunk.U16(at + 8);
        const uint16_t argsAndFlags = chunk.U16(at + 10);
        entry.args = argsAndFlags & 0x1FFF;
        entry.flags = uint8_t(argsAndFlags >> 13);
        start = int64_t(at) + 12 + chunk.I32(at + 12);
        entry.sharedOffset = chunk.U32(at + 16);
        if (entry.sharedOffset != 0 && entry.sharedOffset >= uint32_t(entry.length))
            chunk.Fail("the code entry at %u starts at %u in a block of %d bytes", fileOffset,
                       entry.sharedOffset, entry.length);
    }
    if (start < 0 || start + entry.length > chunk.Size())
        chunk.Fail("the bytecode of the code entry at %u lies outside the chunk", fileOffset);
    entry.bytecode = chunk.Data() + start;
    return entry;
}

void FixOldBytecode(const CWadChunk& chunk, const WadCodeEntry& entry) {
    const uint32_t start = uint32_t(entry.bytecode - chunk.Data());
    const uint64_t end = uint64_t(start) + uint32_t(entry.length);
    uint64_t at = start;
    while (at + 4 <= end) {
        const uint32_t word = chunk.U32(at);
        chunk.PutU32(at, Code_FixOldOpcode(word));
        at += 4;
        if (word & kOperandFollows) at += uint32_t(VM_OperandSize((word >> 16) & 0xF));
    }
}

// With a compiled game linked in, each entry binds to the compiled row of its number: that row
// must carry the entry's name, and an entry past the table must bring its own bytecode.
void CheckCompiledNames() {
    if (!g_CodeLink.codeEntries) return;
    for (size_t row = 0; row < g_Bytecode.codeEntries.size(); ++row) {
        const WadCodeEntry& entry = g_Bytecode.codeEntries[row];
        const char* name = entry.name ? entry.name : "";
        const bool inTable = row < size_t(g_CodeLink.codeEntryCount);
        const char* compiled = inTable ? g_CodeLink.codeEntries[row].name : nullptr;
        if (inTable ? !compiled || std::strcmp(compiled, name) != 0 : entry.length <= 0)
            Load_Fail("Error on load\nUnable to find function %s\n", name);
    }
}

} // namespace

uint32_t Code_FixOldOpcode(uint32_t word) {
    const uint32_t oldByte = word >> 24;
    const uint32_t opcode = kOpcodeMap[oldByte & 0x1F];
    uint32_t fixed = (word & 0xE0FFFFFFu) | opcode << 24;
    if (opcode == kCompare) fixed = (fixed & 0xFFFF00FFu) | ((oldByte - 0x10) & 0xFF) << 8;
    return fixed;
}

void Code_LoadChunk(const CWadChunk& chunk) {
    const bool newLayout = g_GameHeader.newCodeLayout;
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the code entry table");
    g_Bytecode.codeEntries.clear();
    g_Bytecode.codeEntries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        g_Bytecode.codeEntries.push_back(ReadEntry(chunk, chunk.U32(4 + 4 * uint64_t(i)), newLayout));
    if (!newLayout) {
        for (const WadCodeEntry& entry : g_Bytecode.codeEntries)
            if (entry.length > 0) FixOldBytecode(chunk, entry);
    }
    CheckCompiledNames();
    // Objects, timelines and rooms are read before this chunk: their units take it now.
    Code_BindBytecodeOfUnits();
}
