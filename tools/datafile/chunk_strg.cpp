// The string chunk: a count, one offset per string, then the string records. A record is a u32
// length and the text, ending in a zero; the table's offset points at the record's length, and
// the offsets in other chunks point at a text's first character.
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
        const std::string& text = ctx.strings.Text(i);
        c.SetOffset(table + 4 * i, c.Here());
        c.U32(uint32_t(text.size()));
        ctx.strings.SetPlace(i, c.Here());
        c.Text(text);
    }
    c.Align4();
}

} // namespace datafile
