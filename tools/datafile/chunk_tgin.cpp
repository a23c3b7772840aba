// The texture-group chunk: u32 version 1, u32 count, count record offsets; a record holds the
// name, directory and extension strings, the load type and the offsets of four lists (pages,
// sprites, fonts, tilesets), each u32 count and count u32 values.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteTGIN(BuildContext& ctx) {
    const auto& groups = ctx.file.TextureGroups();
    if (groups.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("TGIN"));
    c.U32(1);
    c.U32(uint32_t(groups.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) {
        const TextureGroupRecord& g = groups[i];
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(g.name);
        c.String(g.directory);
        c.String(g.extension);
        c.U32(g.loadType);
        const uint32_t lists = c.Size();
        c.Zeros(16);
        const std::vector<uint32_t>* values[] = {&g.pages, &g.sprites, &g.fonts, &g.tilesets};
        for (uint32_t k = 0; k < 4; ++k) {
            c.SetOffset(lists + 4 * k, c.Here());
            c.U32(uint32_t(values[k]->size()));
            for (uint32_t v : *values[k])
                c.U32(v);
        }
    }
}

} // namespace datafile
