// The script chunk: one offset per script slot (0 for an empty one), then the script records.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteSCPT(BuildContext& ctx) {
    const auto& scripts = ctx.file.Scripts();
    if (scripts.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("SCPT"));
    c.U32(uint32_t(scripts.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(scripts.size()));
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (!scripts[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(scripts[i]->name);
        c.I32(scripts[i]->codeIndex);
    }
}

} // namespace datafile
