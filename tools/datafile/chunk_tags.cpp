// The asset tags chunk: version 1, the tag names, then one offset per asset to its record (the
// asset's key, its tag count and its tag names).
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

constexpr uint32_t kTagsVersion = 1;

} // namespace

void Chunk_WriteTAGS(BuildContext& ctx) {
    const auto& table = ctx.file.TagsSet();
    if (!table) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("TAGS"));
    c.U32(kTagsVersion);
    c.U32(uint32_t(table->names.size()));
    for (const std::string& name : table->names)
        c.String(name);
    c.U32(uint32_t(table->assets.size()));
    const uint32_t records = c.Size();
    c.Zeros(4 * uint32_t(table->assets.size()));
    for (size_t i = 0; i < table->assets.size(); ++i) {
        const AssetTags& asset = table->assets[i];
        c.SetOffset(records + 4 * uint32_t(i), c.Here());
        c.I32(asset.key);
        c.U32(uint32_t(asset.tags.size()));
        for (const std::string& tag : asset.tags)
            c.String(tag);
    }
}

} // namespace datafile
