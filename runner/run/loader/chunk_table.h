// The chunk table of the chunk pass: which reader gets each tag.
#pragma once

#include <cstdint>

class CWadChunk;

using ChunkReader = void (*)(const CWadChunk& chunk);

// A row names its reader, or none when the chunk is passed over (the header pass read it, or
// nothing reads it).
struct ChunkTableRow {
    uint32_t tag;
    ChunkReader reader;
};

// The row of the tag, or null for a tag the table does not list.
const ChunkTableRow* ChunkTable_Find(uint32_t tag);

