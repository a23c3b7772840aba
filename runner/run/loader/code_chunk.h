// The code chunk (CODE): the table of code entries in the order of the compiled game's table,
// and the opcode fix-up of old-layout bytecode.
#pragma once

#include <cstdint>

#include "runner/code/compiled/bytecode_table.h"

class CWadChunk;

// Reads the entries into the bytecode table and, for old-layout bytecode, rewrites each
// instruction's opcode into the current numbering.
void Code_LoadChunk(const CWadChunk& chunk);
// Rewrites one old-layout instruction word.
uint32_t Code_FixOldOpcode(uint32_t word);
