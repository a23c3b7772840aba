// The sound chunk: one offset per sound slot (0 for an empty one), then the 40-byte entries.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteSOND(BuildContext& ctx) {
    const auto& sounds = ctx.file.Sounds();
    if (sounds.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("SOND"));
    c.U32(uint32_t(sounds.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(sounds.size()));
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (!sounds[i]) continue;
        const SoundRecord& s = *sounds[i];
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(s.name);
        c.U32(s.kind);
        c.U32(0);
        c.String(s.fileName);
        c.U32(0);
        c.F32(s.gain);
        c.U32(0);
        c.U32(s.group);
        c.U32(s.dataIndex);
        c.F32(s.length);
    }
}

} // namespace datafile
