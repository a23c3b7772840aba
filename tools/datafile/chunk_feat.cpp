// The feature chunk: a count, then one string offset per feature name.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteFEAT(BuildContext& ctx) {
    const auto& features = ctx.file.Features();
    if (!features) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("FEAT"));
    c.U32(uint32_t(features->size()));
    for (const std::string& feature : *features)
        c.String(feature);
}

} // namespace datafile
