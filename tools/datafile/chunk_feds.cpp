// The layer-effect chunk: u32 version 1, u32 n, n entry offsets; an entry holds the offsets
// of the effect's name and of its JSON definition, both zero-terminated texts.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteFEDS(BuildContext& ctx) {
    const auto& effects = ctx.file.Effects();
    if (effects.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("FEDS"));
    c.U32(1);
    c.U32(uint32_t(effects.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(effects.size()));
    for (size_t i = 0; i < effects.size(); ++i) {
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        const uint32_t entry = c.Size();
        c.Zeros(8);
        c.SetOffset(entry, c.Here());
        c.Text(effects[i].name);
        c.SetOffset(entry + 4, c.Here());
        c.Text(effects[i].json);
        c.Align4();
    }
}

} // namespace datafile
