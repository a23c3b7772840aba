// The variable chunk. New layout: three count words, then 20-byte entries (name, instance
// kind, id, use count, first use). Old layout: 12-byte entries (name, use count, first use).
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"
#include "tools/datafile/use_chain.h"

namespace datafile {

void Chunk_WriteVARI(BuildContext& ctx) {
    const DataFileWriter& file = ctx.file;
    if (file.Variables().empty() && !file.VariableCountsSet()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("VARI"));
    const bool newLayout = file.NewCodeLayout();
    if (newLayout) {
        const VariableCounts counts = file.VariableCountsSet().value_or(VariableCounts{});
        c.U32(counts.globals);
        c.U32(counts.users);
        c.U32(counts.maxLocals);
    }
    for (const VariableRecord& variable : file.Variables()) {
        const Place first = UseChain_Link(ctx, variable.name, variable.uses, UseKind::Variable);
        c.String(variable.name);
        if (newLayout) {
            c.I32(variable.instanceKind);
            c.I32(variable.id);
        }
        c.U32(uint32_t(variable.uses.size()));
        c.Offset(first);
    }
}

} // namespace datafile
