// What the chunk writers share while one file is built: the records, the strings, the chunks
// made so far and where each code entry's bytecode lies.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "tools/datafile/chunk_buffer.h"

namespace datafile {

class DataFileWriter;
class StringTable;

struct BuildContext {
    const DataFileWriter& file;
    StringTable& strings;
    std::vector<std::unique_ptr<ChunkBuffer>> chunks; // in the order made
    // Set by the code chunk: the start and byte length of each entry's bytecode.
    ChunkBuffer* code = nullptr;
    std::vector<uint32_t> bytecodeAt;
    std::vector<uint32_t> bytecodeLength;
    // Operand words already linked into a chain of uses.
    std::set<uint32_t> linkedOperands;
    // The page-entry chunk, made by the first writer that points at an entry, and where each
    // entry lies in it.
    ChunkBuffer* pageEntries = nullptr;
    std::vector<uint32_t> pageEntryAt;

    ChunkBuffer& NewChunk(uint32_t tag);
};

// The place of page entry `index` (the page-entry chunk is made on first use); no place for -1.
// Throws std::invalid_argument for an index without an entry.
Place PageEntryPlace(BuildContext& ctx, int32_t index);

struct SequenceRecord;
// A sequence record as SEQN lays it down; sprites carry one the same way.
void WriteSequenceRecord(ChunkBuffer& c, const SequenceRecord& s);

// The chunk writers, one file each. A writer makes its chunk when the records ask for it.
void Chunk_WriteGEN8(BuildContext& ctx);
void Chunk_WriteOPTN(BuildContext& ctx);
void Chunk_WriteLANG(BuildContext& ctx);
void Chunk_WriteEXTN(BuildContext& ctx);
void Chunk_WriteSCPT(BuildContext& ctx);
void Chunk_WriteGLOB(BuildContext& ctx);
void Chunk_WriteGMEN(BuildContext& ctx);
void Chunk_WriteFONT(BuildContext& ctx);
void Chunk_WriteTMLN(BuildContext& ctx);
void Chunk_WriteOBJT(BuildContext& ctx);
void Chunk_WriteROOM(BuildContext& ctx);
void Chunk_WriteBGND(BuildContext& ctx);
void Chunk_WriteCODE(BuildContext& ctx);
void Chunk_WriteFUNC(BuildContext& ctx);
void Chunk_WriteVARI(BuildContext& ctx);
void Chunk_WriteSTRG(BuildContext& ctx);
void Chunk_WriteTAGS(BuildContext& ctx);
void Chunk_WriteSOND(BuildContext& ctx);
void Chunk_WriteAGRP(BuildContext& ctx);
void Chunk_WriteAUDO(BuildContext& ctx);
void Chunk_WriteFEAT(BuildContext& ctx);
void Chunk_WriteSPRT(BuildContext& ctx);
void Chunk_WriteSHDR(BuildContext& ctx);
void Chunk_WriteFEDS(BuildContext& ctx);
void Chunk_WriteACRV(BuildContext& ctx);
void Chunk_WritePATH(BuildContext& ctx);
void Chunk_WriteSEQN(BuildContext& ctx);
void Chunk_WritePSYS(BuildContext& ctx);
void Chunk_WritePSEM(BuildContext& ctx);
void Chunk_WriteTPAG(BuildContext& ctx);
void Chunk_WriteTXTR(BuildContext& ctx);
void Chunk_WriteEMBI(BuildContext& ctx);
void Chunk_WriteTGIN(BuildContext& ctx);
void Chunk_WriteSHDR(BuildContext& ctx);
void Chunk_WriteFEDS(BuildContext& ctx);
void Chunk_WriteSPRT(BuildContext& ctx);
void Chunk_WriteBGND(BuildContext& ctx);

// A chunk's tag in the file's chunk order: its written chunk, if any, and its rank.
struct ChunkOrderRow {
    uint32_t tag;
    void (*write)(BuildContext&);
};
extern const ChunkOrderRow kChunkOrder[];
extern const uint32_t kChunkOrderCount;
// The tag's row in the chunk order, or kChunkOrderCount for a tag not in it.
uint32_t ChunkOrder_Rank(uint32_t tag);

} // namespace datafile
