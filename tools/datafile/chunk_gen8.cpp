// The game header chunk: names, identity, window, options, features, room order and speed.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

void Chunk_WriteGEN8(BuildContext& ctx) {
    const GameHeader& h = ctx.file.Header();
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("GEN8"));
    c.U8(h.debug);
    c.U8(h.bytecodeVersion);
    c.U16(0);
    c.String(h.fileName);
    c.String(h.configName);
    c.U32(h.lastObjectId);
    c.U32(h.lastTileId);
    c.U32(h.gameId);
    c.Bytes(h.identifier.data(), uint32_t(h.identifier.size()));
    c.String(h.gameName);
    c.Zeros(16);
    c.U32(h.windowWidth);
    c.U32(h.windowHeight);
    c.U32(h.optionFlags);
    c.Zeros(28);
    c.String(h.displayName);
    c.Zeros(8);
    c.U64(h.featureMask);
    c.Zeros(8);
    c.U32(uint32_t(h.roomOrder.size()));
    for (uint32_t room : h.roomOrder)
        c.U32(room);
    // The game speed follows 40 unused bytes from bytecode version 14 on.
    if (h.bytecodeVersion >= 14) {
        c.Zeros(40);
        c.F32(h.gameSpeed);
    }
}
