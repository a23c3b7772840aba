// The background chunk: one offset per background, then the 64-byte entries (name, flags, page
// entry offset 0, tileset fields) each followed by its tile table.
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
        const BackgroundRecord& b = backgrounds[i];
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(b.name);
        c.U32(b.transparent);
        c.U32(b.smooth);
        c.U32(b.preload);
        c.U32(0); // no page entry
        c.I32(b.tilesetVersion);
        for (int32_t word : {b.tileWidth, b.tileHeight, b.borderX, b.borderY, b.columns,
                             b.framesPerTile, b.tileCount, b.maskSprite})
            c.I32(word);
        c.U64(b.frameTime);
        if (!b.tiles.empty()) {
            for (uint32_t tile : b.tiles)
                c.U32(tile);
            continue;
        }
        for (int32_t tile = 0; tile < b.tileCount; ++tile)
            for (int32_t frame = 0; frame < b.framesPerTile; ++frame)
                c.U32(uint32_t(tile));
    }
}

} // namespace datafile
