// The audio data chunk: one offset per data slot (0 for an empty one), then each block: its byte
// count and its bytes, padded to four bytes.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteAUDO(BuildContext& ctx) {
    const auto& blocks = ctx.file.AudioData();
    if (blocks.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("AUDO"));
    c.U32(uint32_t(blocks.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!blocks[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.U32(uint32_t(blocks[i]->size()));
        c.Bytes(blocks[i]->data(), uint32_t(blocks[i]->size()));
        c.Align4();
    }
}

} // namespace datafile
