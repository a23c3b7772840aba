// The game header chunk: names, identity, window, options, features, room order and speed.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// The header pass reads the option flags at 68 whatever the version.
constexpr uint32_t kShortestHeader = 72;

// The room order: its count and entries, where the bytecode version puts them.
void WriteRoomOrder(ChunkBuffer& c, const GameHeader& h) {
    c.U32(uint32_t(h.roomOrder.size()));
    for (uint32_t room : h.roomOrder)
        c.U32(room);
    if (c.Size() < kShortestHeader) c.Zeros(kShortestHeader - c.Size());
}

} // namespace

// Older bytecode versions end the header with the room order at an earlier place: 44 below
// version 8, 100 for 8 and 9, 104 for 10, 112 for 11, 120 for 12, 124 for 13, else 128; a
// header that ends early is padded with zeros to 72 bytes.
void Chunk_WriteGEN8(BuildContext& ctx) {
    const GameHeader& h = ctx.file.Header();
    const uint8_t v = h.bytecodeVersion;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("GEN8"));
    c.U8(h.debug);
    c.U8(v);
    c.U16(0);
    c.String(h.fileName);
    c.String(h.configName);
    c.U32(h.lastObjectId);
    c.U32(h.lastTileId);
    c.U32(h.gameId);
    c.Bytes(h.identifier.data(), uint32_t(h.identifier.size()));
    c.String(h.gameName);
    if (v < 8) return WriteRoomOrder(c, h);
    c.Zeros(16);
    c.U32(h.windowWidth);
    c.U32(h.windowHeight);
    c.U32(h.optionFlags);
    c.Zeros(28);
    if (v < 10) return WriteRoomOrder(c, h);
    c.String(h.displayName);
    if (v == 10) return WriteRoomOrder(c, h);
    c.Zeros(8);
    if (v == 11) return WriteRoomOrder(c, h);
    c.U64(h.featureMask);
    if (v == 12) return WriteRoomOrder(c, h);
    c.Zeros(4);
    if (v == 13) return WriteRoomOrder(c, h);
    c.Zeros(4);
    WriteRoomOrder(c, h);
    // The game speed follows 40 unused bytes from bytecode version 14 on.
    c.Zeros(40);
    c.F32(h.gameSpeed);
}

} // namespace datafile
