// The texture-page chunk: u32 count, count record offsets, the 28-byte records (flags, mip
// levels, image size, width, height, group file number, image offset), then the images.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteTXTR(BuildContext& ctx) {
    const auto& pages = ctx.file.TexturePages();
    if (pages.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("TXTR"));
    c.U32(uint32_t(pages.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(pages.size()));
    std::vector<uint32_t> imageOffsetAt;
    for (size_t i = 0; i < pages.size(); ++i) {
        const TexturePageRecord& p = pages[i];
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.U32(p.flags);
        c.U32(p.mipLevels);
        c.U32(uint32_t(p.image.size()));
        c.U32(p.width);
        c.U32(p.height);
        c.U32(p.groupFileNumber);
        imageOffsetAt.push_back(c.Size());
        c.U32(0);
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].image.empty()) continue;
        c.Align4();
        c.SetOffset(imageOffsetAt[i], c.Here());
        c.Bytes(pages[i].image.data(), uint32_t(pages[i].image.size()));
    }
    c.Align4();
}

} // namespace datafile
