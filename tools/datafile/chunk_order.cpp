// The order of chunks in the file: the loader's chunk table, which runs the header first,
// then the options and the assets, then code, names and strings.
#include "tools/datafile/build_context.h"

namespace datafile {

// Each tag is paired with the function that writes its chunk, and the row's position is the
// chunk's rank, so moving a row changes the ranks after it. The six rows at the end with a null
// function have a rank but no writer, so a caller must test the pointer before calling it.
const ChunkOrderRow kChunkOrder[] = {
    {ChunkTag("GEN8"), Chunk_WriteGEN8}, {ChunkTag("OPTN"), Chunk_WriteOPTN},
    {ChunkTag("LANG"), Chunk_WriteLANG}, {ChunkTag("EXTN"), Chunk_WriteEXTN},
    {ChunkTag("SOND"), Chunk_WriteSOND}, {ChunkTag("AGRP"), Chunk_WriteAGRP},
    {ChunkTag("SPRT"), Chunk_WriteSPRT}, {ChunkTag("BGND"), Chunk_WriteBGND},
    {ChunkTag("PATH"), Chunk_WritePATH}, {ChunkTag("SCPT"), Chunk_WriteSCPT},
    {ChunkTag("GLOB"), Chunk_WriteGLOB}, {ChunkTag("GMEN"), Chunk_WriteGMEN},
    {ChunkTag("SHDR"), Chunk_WriteSHDR}, {ChunkTag("FONT"), Chunk_WriteFONT},
    {ChunkTag("TMLN"), Chunk_WriteTMLN}, {ChunkTag("OBJT"), Chunk_WriteOBJT},
    {ChunkTag("ROOM"), Chunk_WriteROOM}, {ChunkTag("TPAG"), Chunk_WriteTPAG},
    {ChunkTag("TXTR"), Chunk_WriteTXTR},         {ChunkTag("AUDO"), Chunk_WriteAUDO},
    {ChunkTag("CODE"), Chunk_WriteCODE}, {ChunkTag("FUNC"), Chunk_WriteFUNC},
    {ChunkTag("VARI"), Chunk_WriteVARI}, {ChunkTag("STRG"), Chunk_WriteSTRG},
    {ChunkTag("EMBI"), Chunk_WriteEMBI},         {ChunkTag("TGIN"), Chunk_WriteTGIN},
    {ChunkTag("SEQN"), Chunk_WriteSEQN}, {ChunkTag("TAGS"), Chunk_WriteTAGS},
    {ChunkTag("FEAT"), Chunk_WriteFEAT}, {ChunkTag("FEDS"), Chunk_WriteFEDS},
    {ChunkTag("ACRV"), Chunk_WriteACRV}, {ChunkTag("PSYS"), Chunk_WritePSYS},
    {ChunkTag("PSEM"), Chunk_WritePSEM},         {ChunkTag("NINE"), nullptr},
    {ChunkTag("DAFL"), nullptr},         {ChunkTag("HELP"), nullptr},
    {ChunkTag("RASP"), nullptr},         {ChunkTag("PSPS"), nullptr},
    {ChunkTag("STAT"), nullptr},
};
const uint32_t kChunkOrderCount = sizeof kChunkOrder / sizeof kChunkOrder[0];

// Searches from the top, so GEN8 gives 0 and OPTN gives 1. An unlisted tag gives the row count,
// 39, which ranks after every listed chunk and is not a valid index into the table.
uint32_t ChunkOrder_Rank(uint32_t tag) {
    for (uint32_t i = 0; i < kChunkOrderCount; ++i)
        if (kChunkOrder[i].tag == tag) return i;
    return kChunkOrderCount;
}

} // namespace datafile
