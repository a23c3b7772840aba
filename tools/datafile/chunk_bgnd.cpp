// The background chunk: u32 count, count entry offsets (0 = empty slot); a 64-byte entry holds
// the name, transparent, smooth and preload words, the page entry's offset, the tileset
// version and values, the u64 frame time, then the tile table.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteBGND(BuildContext& ctx) {
    const auto& backgrounds = ctx.file.Backgrounds();
    if (backgrounds.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("BGND"));
    c.U32(uint32_t(backgrounds.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(backgrounds.size()));
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        if (!backgrounds[i]) continue;
        const BackgroundRecord& b = *backgrounds[i];
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(b.name);
        c.U32(b.transparent);
        c.U32(b.smooth);
        c.U32(b.preload);
        c.Offset(PageEntryPlace(ctx, b.entry));
        for (int32_t v : {b.tilesetVersion, b.tileWidth, b.tileHeight, b.hSeparator, b.vSeparator,
                          b.tileColumns, b.framesPerTile, b.tileCount, b.maskSprite})
            c.I32(v);
        c.U64(b.frameTime);
        for (uint32_t tile : b.tiles)
            c.U32(tile);
    }
}

} // namespace datafile
