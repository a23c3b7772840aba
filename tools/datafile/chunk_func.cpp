// The function chunk. New layout: a count, 12-byte entries (name, use count, first use), then
// the code-locals block. Old layout: the 12-byte entries alone.
#include <stdexcept>

#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"
#include "tools/datafile/use_chain.h"

namespace datafile {

namespace {

// A count, then per row: the local count, the code name and (slot, name) pairs.
void WriteCodeLocals(ChunkBuffer& c, const std::vector<CodeLocals>& rows) {
    c.U32(uint32_t(rows.size()));
    for (const CodeLocals& row : rows) {
        c.U32(uint32_t(row.names.size()));
        c.String(row.codeName);
        for (uint32_t slot = 0; slot < row.names.size(); ++slot) {
            c.U32(slot);
            c.String(row.names[slot]);
        }
    }
}

} // namespace

void Chunk_WriteFUNC(BuildContext& ctx) {
    const DataFileWriter& file = ctx.file;
    if (file.Functions().empty() && file.CodeLocalsRows().empty()) return;
    const bool newLayout = file.NewCodeLayout();
    if (!newLayout && !file.CodeLocalsRows().empty())
        throw std::invalid_argument("code locals need the new code layout");
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("FUNC"));
    if (newLayout) c.U32(uint32_t(file.Functions().size()));
    for (const FunctionRecord& function : file.Functions()) {
        const Place first = UseChain_Link(ctx, function.name, function.uses, UseKind::Function);
        c.String(function.name);
        c.U32(uint32_t(function.uses.size()));
        c.Offset(first);
    }
    if (newLayout) WriteCodeLocals(c, file.CodeLocalsRows());
}

} // namespace datafile
