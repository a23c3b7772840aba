// The room chunk: one offset per room slot (0 for an empty one), then the room entries, each
// followed by its lists (backgrounds and tiles always empty, views, instances, layers of every
// kind and the room's own sequences: a count, then the sequence indices).
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// A room is written as a fixed-size entry with zeroed list slots, followed by the lists, whose
// positions are put back into those slots. Layers nest the same scheme: an asset layer has five
// list slots of its own, and a tilemap layer ends in run-coded cells. Positions are kept as
// numbers counted from the chunk buffer's start, so they stay usable while the buffer grows. The
// room's format decides whether the layer and sequence slots are filled.
constexpr uint32_t kEntrySize = 96;

// A list of records: the count, the offsets, then each record as `write` lays it down.
template <class T, class Write>
void WriteList(ChunkBuffer& c, uint32_t field, const std::vector<T>& items, Write write) {
    // The slot is filled even for an empty list, which then points to a zero count. Records may
    // vary in length and hold lists of their own, so each offset is taken just before its record
    // is written.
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

// Tilemap cells as runs: a repeat run (control bit 7, 2 to 128 copies of one cell) wherever a
// cell repeats, literal runs of up to 127 cells elsewhere.
std::vector<uint8_t> EncodeCells(const std::vector<uint32_t>& cells) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v) {
        // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
        for (int32_t shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(v >> shift));
    };
    size_t i = 0;
    while (i < cells.size()) {
        size_t same = 1;
        while (i + same < cells.size() && same < 128 && cells[i + same] == cells[i])
            ++same;
        if (same > 1) {
            // The low seven bits hold the copies less one, so 2 copies give 0x81 and 128 give
            // 0xFF. A longer stretch is split: 130 equal cells become runs of 128 and 2.
            out.push_back(uint8_t(0x80 | (same - 1)));
            put(cells[i]);
            i += same;
            continue;
        }
        size_t literal = 1;
        // Stops before a cell that equals its successor, leaving that pair to a repeat run. Cells
        // 5 5 5 7 8 8 become 0x82 and 5, 0x01 and 7, 0x81 and 8: 15 bytes instead of 24. The limit
        // of 127 keeps control bit 7 clear.
        while (i + literal < cells.size() && literal < 127 &&
               !(i + literal + 1 < cells.size() && cells[i + literal] == cells[i + literal + 1]))
            ++literal;
        out.push_back(uint8_t(literal));
        for (size_t k = 0; k < literal; ++k)
            put(cells[i + k]);
        i += literal;
    }
    return out;
}

void WriteBackground(ChunkBuffer& c, const RoomLayerBackground& b) {
    for (int32_t word : {int32_t(b.visible), int32_t(b.foreground), b.sprite, int32_t(b.htiled),
                         int32_t(b.vtiled), int32_t(b.stretch)})
        c.I32(word);
    c.U32(b.colour);
    c.F32(b.index);
    c.F32(b.speed);
    c.I32(b.speedType);
}

// Twelve words, 48 bytes; the two zeros hold places ahead of the scales.
void WriteTile(ChunkBuffer& c, const RoomLayerTile& t) {
    for (int32_t word : {t.x, t.y, t.sprite, t.left, t.top, t.width, t.height, 0, 0})
        c.I32(word);
    c.F32(t.xScale);
    c.F32(t.yScale);
    c.U32(t.colour);
}

void WriteSprite(ChunkBuffer& c, const RoomLayerSprite& s) {
    c.String(s.name);
    c.I32(s.sprite);
    c.I32(s.x);
    c.I32(s.y);
    c.F32(s.xScale);
    c.F32(s.yScale);
    c.U32(s.colour);
    c.F32(s.speed);
    c.I32(s.speedType);
    c.F32(s.imageIndex);
    c.F32(s.angle);
}

void WriteSequence(ChunkBuffer& c, const RoomLayerSequence& s) {
    c.String(s.name);
    c.I32(s.sequence);
    c.I32(s.x);
    c.I32(s.y);
    c.F32(s.xScale);
    c.F32(s.yScale);
    c.U32(s.colour);
    c.F32(s.speedScale);
    // A fixed zero that keeps the head position at +36.
    c.U32(0);
    c.F32(s.headPosition);
    c.F32(s.angle);
}

void WriteParticle(ChunkBuffer& c, const RoomLayerParticle& p) {
    c.String(p.name);
    c.I32(p.system);
    c.I32(p.x);
    c.I32(p.y);
    c.F32(p.xScale);
    c.F32(p.yScale);
    c.U32(p.colour);
    c.F32(p.angle);
}

void WriteText(ChunkBuffer& c, const RoomLayerText& t) {
    c.String(t.name);
    c.I32(t.x);
    c.I32(t.y);
    c.I32(t.font);
    c.F32(t.xScale);
    c.F32(t.yScale);
    c.F32(t.angle);
    c.U32(t.colour);
    c.F32(t.xOrigin);
    c.F32(t.yOrigin);
    c.String(t.text);
    c.I32(t.alignment);
    for (float f : {t.charSpacing, t.lineSpacing, t.frameWidth, t.frameHeight})
        c.F32(f);
    c.I32(t.wrap);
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
    c.I32(l.effectEnabled);
    c.String(l.effectType);
    c.U32(uint32_t(l.effectProperties.size()));
    for (const RoomLayerEffectProperty& p : l.effectProperties) {
        c.I32(p.type);
        c.String(p.name);
        c.String(p.value);
    }
    // Only the body matching the kind is written, whatever other contents the layer holds; a kind
    // outside 1 to 4 ends after the effect properties.
    switch (l.kind) {
    case 1:
        WriteBackground(c, l.background);
        break;
    case 2:
        // Only ids are listed here; the instance records are in the room's own list.
        c.U32(uint32_t(l.instances.size()));
        for (int32_t id : l.instances)
            c.I32(id);
        break;
    case 3: {
        const uint32_t lists = c.Size();
        // One slot each for tiles, sprites, sequences, particles and texts, in that order.
        c.Zeros(5 * 4);
        WriteList(c, lists, l.tiles, [&](const RoomLayerTile& t) { WriteTile(c, t); });
        WriteList(c, lists + 4, l.sprites, [&](const RoomLayerSprite& s) { WriteSprite(c, s); });
        WriteList(c, lists + 8, l.sequences,
                  [&](const RoomLayerSequence& s) { WriteSequence(c, s); });
        WriteList(c, lists + 12, l.particles,
                  [&](const RoomLayerParticle& p) { WriteParticle(c, p); });
        WriteList(c, lists + 16, l.texts, [&](const RoomLayerText& t) { WriteText(c, t); });
        break;
    }
    case 4: {
        c.I32(l.tilemap.tileset);
        c.I32(l.tilemap.width);
        c.I32(l.tilemap.height);
        // Cells that come already encoded are written as they are and take precedence over the
        // plain ones.
        const std::vector<uint8_t> runs =
            l.tilemap.encoded.empty() ? EncodeCells(l.tilemap.cells) : l.tilemap.encoded;
        c.Bytes(runs.data(), uint32_t(runs.size()));
        // Runs can end at any byte, so padding brings the next record back to a four-byte
        // boundary.
        c.Align4();
        break;
    }
    default:
        break;
    }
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
    // These slots lie at +40 to +52, and the calls below use those numbers; a field added or
    // removed above would shift them.
    c.Zeros(16); // the four lists
    c.I32(r.physics);
    c.Zeros(16);
    c.F32(r.gravityX);
    c.F32(r.gravityY);
    c.F32(r.pixelsToMetres);
    // The fields so far take 88 bytes, so this adds 8: the slots at +88 and +92.
    c.Zeros(kEntrySize - (c.Size() - at)); // layer and sequence lists

    EmptyList(c, at + 40);
    WriteList(c, at + 44, r.views, [&](const RoomView& v) { WriteView(c, v); });
    WriteList(c, at + 48, r.instances, [&](const RoomInstance& i) { WriteInstance(c, i); });
    EmptyList(c, at + 52);
    // Format 1 leaves both late slots zero, format 2 fills the layers, and 3 or more the sequences
    // too.
    if (r.format > 1)
        WriteList(c, at + 88, r.layers, [&](const RoomLayer& l) { WriteLayer(c, l); });
    if (r.format > 2) {
        // Unlike the other lists, the indices follow the count directly, with no offset table
        // between.
        c.SetOffset(at + 92, c.Here());
        c.U32(uint32_t(r.sequences.size()));
        for (int32_t index : r.sequences)
            c.I32(index);
    }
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
