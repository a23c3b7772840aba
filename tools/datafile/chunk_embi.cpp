// The embedded-image chunk: u32 version 1, u32 count, count pairs {name, page entry offset}.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteEMBI(BuildContext& ctx) {
    const auto& images = ctx.file.EmbeddedImages();
    if (images.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("EMBI"));
    c.U32(1);
    c.U32(uint32_t(images.size()));
    for (const EmbeddedImageRecord& image : images) {
        c.String(image.name);
        c.Offset(PageEntryPlace(ctx, image.entry));
    }
}

} // namespace datafile
