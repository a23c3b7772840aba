// The data file's bytecode as code units read it: the CODE entries in the order of the
// compiled game's table, and the STRG texts that a pushed string names. The loader fills the
// table and empties it with the game image.
#pragma once

#include <cstdint>
#include <vector>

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

struct BytecodeTable {
    // CODE: the code entries in the order of the compiled game's table.
    std::vector<WadCodeEntry> codeEntries;
    // STRG: the count and the table of string offsets (every entry checked at load), and the
    // image the offsets point into.
    uint32_t stringCount = 0;
    const uint8_t* stringOffsets = nullptr;
    const uint8_t* stringImage = nullptr;
};

extern BytecodeTable g_Bytecode;

// The text of STRG entry `index`, or null outside the table or for offset 0.
const char* Wad_StringAt(uint32_t index);
