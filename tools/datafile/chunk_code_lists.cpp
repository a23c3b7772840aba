// The global-init and game-end chunks: a count, then the code ids in running order.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

void WriteCodeList(BuildContext& ctx, uint32_t tag,
                   const std::optional<std::vector<uint32_t>>& ids) {
    if (!ids) return;
    ChunkBuffer& c = ctx.NewChunk(tag);
    c.U32(uint32_t(ids->size()));
    for (uint32_t id : *ids)
        c.U32(id);
}

} // namespace

void Chunk_WriteGLOB(BuildContext& ctx) {
    WriteCodeList(ctx, ChunkTag("GLOB"), ctx.file.GlobalInit());
}

void Chunk_WriteGMEN(BuildContext& ctx) {
    WriteCodeList(ctx, ChunkTag("GMEN"), ctx.file.GameEnd());
}

} // namespace datafile
