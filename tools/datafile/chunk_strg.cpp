// The string chunk: a count, one offset per string, then the texts, each ending in a zero.
// Every offset, here and in other chunks, points at a text's first character.
#include "tools/datafile/build_context.h"
#include "tools/datafile/string_table.h"

namespace datafile {

void Chunk_WriteSTRG(BuildContext& ctx) {
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("STRG"));
    const uint32_t count = ctx.strings.Count();
    c.U32(count);
    const uint32_t table = c.Size();
    c.Zeros(4 * count);
    for (uint32_t i = 0; i < count; ++i) {
        ctx.strings.SetPlace(i, c.Here());
        c.SetOffset(table + 4 * i, c.Here());
        c.Text(ctx.strings.Text(i));
    }
    c.Align4();
}

} // namespace datafile
