// The audio group chunk: one offset per group slot (0 for an empty one), then each group's name.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteAGRP(BuildContext& ctx) {
    const auto& groups = ctx.file.AudioGroups();
    if (groups.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("AGRP"));
    c.U32(uint32_t(groups.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(*groups[i]);
    }
}

} // namespace datafile
