// The SEQN chunk reader.
#pragma once

class CWadChunk;

// Every sequence position of the chunk becomes a registered sequence, an empty one for a
// position without a record.
void Sequence_LoadChunk(const CWadChunk& chunk);
