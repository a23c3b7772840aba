// The page-entry chunk: u32 count, count entry offsets, then the 22-byte entries (eleven i16:
// x, y, width, height, x and y offset, target width and height, frame width and height, page).
#include <stdexcept>

#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

void MakePageEntries(BuildContext& ctx) {
    const auto& entries = ctx.file.PageEntries();
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("TPAG"));
    ctx.pageEntries = &c;
    c.U32(uint32_t(entries.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const PageEntryRecord& e = entries[i];
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        ctx.pageEntryAt.push_back(c.Size());
        for (int16_t v : {e.x, e.y, e.width, e.height, e.xOffset, e.yOffset, e.targetWidth,
                          e.targetHeight, e.frameWidth, e.frameHeight, e.page})
            c.U16(uint16_t(v));
    }
    c.Align4();
}

} // namespace

Place PageEntryPlace(BuildContext& ctx, int32_t index) {
    if (index < 0) return {};
    if (size_t(index) >= ctx.file.PageEntries().size())
        throw std::invalid_argument("a page entry index without an entry");
    if (!ctx.pageEntries) MakePageEntries(ctx);
    return ctx.pageEntries->At(ctx.pageEntryAt[size_t(index)]);
}

void Chunk_WriteTPAG(BuildContext& ctx) {
    if (ctx.file.PageEntries().empty() || ctx.pageEntries) return;
    MakePageEntries(ctx);
}

} // namespace datafile
