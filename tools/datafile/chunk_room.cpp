// The room chunk: one offset per room slot (0 for an empty one), then the room entries, each
// followed by its lists (backgrounds and tiles always empty, views, instances, layers and an
// empty sequence list).
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

constexpr uint32_t kEntrySize = 96;

// A list of records: the count, the offsets, then each record as `write` lays it down.
template <class T, class Write>
void WriteList(ChunkBuffer& c, uint32_t field, const std::vector<T>& items, Write write) {
    c.SetOffset(field, c.Here());
    c.U32(uint32_t(items.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        write(items[i]);
    }
}

void EmptyList(ChunkBuffer& c, uint32_t field) {
    c.SetOffset(field, c.Here());
    c.U32(0);
}

void WriteView(ChunkBuffer& c, const RoomView& v) {
    for (int32_t word :
         {int32_t(v.visible), v.viewX, v.viewY, v.viewWidth, v.viewHeight, v.portX, v.portY,
          v.portWidth, v.portHeight, v.hBorder, v.vBorder, v.hSpeed, v.vSpeed, v.object})
        c.I32(word);
}

void WriteInstance(ChunkBuffer& c, const RoomInstance& i) {
    c.I32(i.x);
    c.I32(i.y);
    c.I32(i.object);
    c.I32(i.id);
    c.I32(i.creationCode);
    c.F32(i.xScale);
    c.F32(i.yScale);
    c.F32(i.imageSpeed);
    c.I32(i.imageIndex);
    c.U32(i.colour);
    c.F32(i.angle);
    c.I32(i.preCreateCode);
}

void WriteLayer(ChunkBuffer& c, const RoomLayer& l) {
    c.String(l.name);
    c.I32(l.id);
    c.I32(l.kind);
    c.I32(l.depth);
    c.F32(l.xOffset);
    c.F32(l.yOffset);
    c.F32(l.hSpeed);
    c.F32(l.vSpeed);
    c.I32(l.visible);
    c.I32(0); // effect off
    c.U32(0); // no effect type
    c.U32(0); // no effect properties
    if (l.kind != 2) return;
    c.U32(uint32_t(l.instances.size()));
    for (int32_t id : l.instances)
        c.I32(id);
}

void WriteRoom(ChunkBuffer& c, const RoomRecord& r) {
    const uint32_t at = c.Size();
    c.String(r.name);
    c.String(r.caption);
    c.I32(r.width);
    c.I32(r.height);
    c.I32(r.speed);
    c.I32(r.persistent);
    c.U32(r.colour);
    c.I32(r.drawBackgroundColour);
    c.I32(r.creationCode);
    c.U16(r.flags);
    c.U16(uint16_t(r.format));
    c.Zeros(16); // the four lists
    c.I32(r.physics);
    c.Zeros(16);
    c.F32(r.gravityX);
    c.F32(r.gravityY);
    c.F32(r.pixelsToMetres);
    c.Zeros(kEntrySize - (c.Size() - at)); // layer and sequence lists

    EmptyList(c, at + 40);
    WriteList(c, at + 44, r.views, [&](const RoomView& v) { WriteView(c, v); });
    WriteList(c, at + 48, r.instances, [&](const RoomInstance& i) { WriteInstance(c, i); });
    EmptyList(c, at + 52);
    if (r.format > 1)
        WriteList(c, at + 88, r.layers, [&](const RoomLayer& l) { WriteLayer(c, l); });
    if (r.format > 2) EmptyList(c, at + 92);
}

} // namespace

void Chunk_WriteROOM(BuildContext& ctx) {
    const auto& rooms = ctx.file.Rooms();
    if (rooms.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("ROOM"));
    c.U32(uint32_t(rooms.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(rooms.size()));
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (!rooms[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        WriteRoom(c, *rooms[i]);
    }
}

} // namespace datafile
