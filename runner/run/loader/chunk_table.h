// The chunk table of the chunk pass: which reader gets each tag.
#pragma once

#include <cstdint>

class CWadChunk;

using ChunkReader = void (*)(const CWadChunk& chunk);

// A row either names its reader, or the module that will read it (not built yet), or neither
// (the chunk is passed over: the header pass read it, or nothing reads it).
struct ChunkTableRow {
    uint32_t tag;
    ChunkReader reader;
    const char* pendingModule;
};

// The row of the tag, or null for a tag the table does not list.
const ChunkTableRow* ChunkTable_Find(uint32_t tag);

// A chunk whose reader is not built: one line to the runner console; its data stays unread.
void Chunk_NotReadYet(const CWadChunk& chunk, const char* module);
