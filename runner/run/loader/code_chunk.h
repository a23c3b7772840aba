// The code chunk (CODE): the table of code entries in the order of the compiled game's table,
// and the opcode fix-up of old-layout bytecode.
#pragma once

#include <cstdint>

class CWadChunk;

// One code entry; the bytecode lies in the image. A nested entry (shared offset not 0) has the
// length and bytecode of the block it shares and starts at the shared offset inside it.
struct WadCodeEntry {
    const char* name;
    int32_t length;
    uint16_t locals;
    uint16_t args;
    uint8_t flags;
    uint8_t* bytecode;
    uint32_t sharedOffset;
};

// Reads the entries into the loader's table and, for old-layout bytecode, rewrites each
// instruction's opcode into the current numbering.
void Code_LoadChunk(const CWadChunk& chunk);
// Rewrites one old-layout instruction word.
uint32_t Code_FixOldOpcode(uint32_t word);
