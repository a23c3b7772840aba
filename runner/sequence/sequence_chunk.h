// The SEQN chunk reader.
#pragma once

#include <cstdint>

class CSequence;
class CWadChunk;

// Every sequence position of the chunk becomes a registered sequence, an empty one for a
// position without a record.
void Sequence_LoadChunk(const CWadChunk& chunk);
// The sequence stored with a sprite entry of the chunk: a skipped word, then a sequence record.
// Kept alive by the object container and not entered in the sequence table.
CSequence* Sequence_LoadSpriteSequence(const CWadChunk& chunk, uint32_t fileOffset);
