// Reading a vector data block: header and shared tables, the item dictionary (shapes with their
// fills, line colours and meshes; bitmaps), the timeline and the mask streams. Every count and
// index is checked against the block; a block that does not hold together reads as none.
#include <cstring>
#include <memory>

#include "runner/draw/vector/vector_shapes.h"
#include "runner/gfx/textures/texture_table.h"

namespace {

// One Reader moves a cursor through the block from front to back, and the functions take fields in
// the order the block stores them, so a read left out or added shifts what follows. Malformed,
// thrown from any depth, unwinds to VectorShapes_Read, which empties the masks and returns null
// while the half-filled CVectorShapes is destroyed and gives back its textures. Items go into the
// table as they are read, and a bitmap fill can find only bitmaps already there. The mask streams
// point into the caller's block, which must outlive them.
struct Malformed {};

// Keeps m_at at or below m_size: Need runs before the cursor moves, so m_size - m_at in Count
// cannot wrap.
class Reader {
  public:
    Reader(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}

    uint32_t U32() {
        Need(4);
        uint32_t v;
        // Copied rather than cast, since the address need not be aligned for a uint32_t.
        std::memcpy(&v, m_data + m_at, 4);
        m_at += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A count of records of `words` words each that must fit in what is left.
    uint32_t Count(uint32_t words) {
        const uint32_t n = U32();
        // The product is taken in 64 bits: 0x40000000 records of one word are 2^32 bytes, which
        // would wrap to 0 in 32. The records themselves are not consumed.
        if (uint64_t(n) * words * 4 > m_size - m_at) throw Malformed{};
        return n;
    }
    const uint8_t* Bytes(uint32_t n) {
        Need(n);
        const uint8_t* at = m_data + m_at;
        m_at += n;
        return at;
    }
    // Measured from the start of the block: at 13 it skips 3 bytes to 16, at 16 none. Padding
    // missing at the end of the block is malformed.
    void Align4() { Bytes((4 - m_at % 4) % 4); }

  private:
    void Need(uint64_t n) const {
        if (m_at + n > m_size) throw Malformed{};
    }
    const uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_at = 0;
};

void Points(Reader& r, uint32_t n, std::vector<float>& out) {
    out.resize(size_t(n) * 2);
    for (float& f : out)
        f = r.F32();
}

// Index values keep their low 16 bits and must name one of `limit` points.
void Indices(Reader& r, uint32_t n, uint32_t per, size_t limit, std::vector<uint16_t>& out) {
    out.resize(size_t(n) * per);
    for (uint16_t& i : out) {
        // Cut to 16 bits before the test, so 0x10002 counts as 2 and passes with a limit of 3.
        i = uint16_t(r.U32());
        if (i >= limit) throw Malformed{};
    }
}

void ReadMatrix(Reader& r, float out[6]) {
    // The block stores nine floats; the last three are read to move the cursor and dropped.
    for (int i = 0; i < 9; ++i) {
        const float v = r.F32();
        if (i < 6) out[i] = v;
    }
}

VectorFill ReadFill(Reader& r, int32_t version, const std::vector<VectorItem>& earlier) {
    VectorFill f;
    f.type = r.U32();
    switch (f.type) {
    case VECTOR_FILL_SOLID:
        f.colour = r.U32();
        break;
    case VECTOR_FILL_GRADIENT: {
        f.gradientKind = r.U32();
        // Before version 8 tpe keeps its default of -1, so the gradient is baked below.
        if (version >= 8) f.tpe = r.I32();
        ReadMatrix(r, f.matrix);
        const uint32_t stops = r.Count(2);
        f.stops.resize(stops);
        for (VectorGradientStop& s : f.stops) {
            s.ratio = r.I32();
            s.colour = r.U32();
        }
        // Baked after the last read of the fill, and ReadShape has reserved its slot, so no throw
        // can come between the bake and the fill joining the item that frees its texture.
        if (f.tpe < 0) f.texture = VectorGradient_Bake(f);
        break;
    }
    case VECTOR_FILL_BITMAP:
        f.bitmapMode = r.U32();
        f.bitmapId = r.I32();
        ReadMatrix(r, f.matrix);
        // The first bitmap with the id wins when ids repeat; bitmapItem stays -1 when there is
        // none.
        for (size_t i = 0; i < earlier.size(); ++i)
            if (earlier[i].type == VECTOR_ITEM_BITMAP && earlier[i].id == f.bitmapId) {
                f.bitmapItem = int32_t(i);
                break;
            }
        break;
    default:
        // An unknown type has just its type word consumed.
        f.type = VECTOR_FILL_NONE;
        break;
    }
    return f;
}

VectorMesh ReadMesh(Reader& r, int32_t version, const VectorSubshape& sub) {
    VectorMesh m;
    m.unused = r.I32();
    m.fillStyle = r.I32();
    m.lineStyle = r.I32();
    // Needs the subshape's fills and line colours already read. Negative indices pass; -1 is the
    // default of both.
    if (m.fillStyle >= int32_t(sub.fills.size()) || m.lineStyle >= int32_t(sub.lineColours.size()))
        throw Malformed{};
    // Counts an older version does not store stay 0, and their arrays come out empty.
    uint32_t n[10] = {};
    for (int i = 0; i < 5; ++i)
        n[i] = r.U32();
    if (version >= 5) n[5] = r.U32(), n[6] = r.U32();
    if (version >= 6) n[7] = r.U32(), n[8] = r.U32();
    // A, B, C, D, E, F, G, H, I: fill points, pairs, fill triangles, line points, line
    // triangles, fill fringe edges, fill normals, line fringe edges, line normals.
    const uint32_t a = n[0], d = n[3];
    Points(r, a, m.fillPoints);
    m.pairs.resize(size_t(n[1]) * 2);
    for (uint32_t& p : m.pairs)
        p = r.U32();
    Indices(r, n[2], 3, a, m.fillTriangles);
    Points(r, d, m.linePoints);
    Indices(r, n[4], 3, d, m.lineTriangles);
    Indices(r, n[5], 2, a, m.fillEdges);
    Points(r, n[6], m.fillNormals);
    Indices(r, n[7], 2, d, m.lineEdges);
    Points(r, n[8], m.lineNormals);
    // A fringe needs a normal for every point.
    if ((n[6] != 0 && n[6] != a) || (n[8] != 0 && n[8] != d)) throw Malformed{};
    return m;
}

void ReadShape(Reader& r, int32_t version, VectorItem& item,
               const std::vector<VectorItem>& earlier) {
    for (float& v : item.values)
        v = r.F32();
    item.subshapes.resize(r.Count(3));
    for (VectorSubshape& sub : item.subshapes) {
        // The smallest sizes in words: a fill has at least its type, a mesh three indices and five
        // counts.
        const uint32_t fills = r.Count(1), lines = r.Count(1), meshes = r.Count(8);
        sub.fills.reserve(fills);
        for (uint32_t i = 0; i < fills; ++i)
            sub.fills.push_back(ReadFill(r, version, earlier));
        sub.lineColours.resize(lines);
        for (uint32_t& c : sub.lineColours)
            c = r.U32();
        sub.meshes.reserve(meshes);
        for (uint32_t i = 0; i < meshes; ++i)
            sub.meshes.push_back(ReadMesh(r, version, sub));
    }
}

void ReadBitmap(Reader& r, int32_t version, VectorItem& item, const uint8_t* tables,
                uint32_t tablesSize) {
    item.kind = r.I32();
    item.width = r.I32();
    item.height = r.I32();
    // From version 8 the item names a page entry and carries no image data.
    if (version >= 8) {
        item.tpe = r.I32();
        return;
    }
    const uint32_t imageSize = r.U32(), alphaSize = r.U32(), paletteSize = r.U32();
    // Summed in 64 bits: sizes of 0x80000000, 0x80000000 and 16 would wrap to 16 and pass the
    // bounds check.
    const uint64_t total = uint64_t(imageSize) + alphaSize + paletteSize;
    if (total > 0xFFFFFFF0u) throw Malformed{};
    const uint8_t* bytes = r.Bytes(uint32_t(total));
    r.Align4();
    // Image, alpha and palette lie back to back. The cursor is already past them, so the next item
    // is found whatever the decoder makes of the bytes.
    VectorBitmap_Decode(item, bytes, imageSize, bytes + imageSize, alphaSize,
                        bytes + imageSize + alphaSize, paletteSize, tables, tablesSize);
}

VectorObject ReadObject(Reader& r) {
    VectorObject o;
    o.drawn = r.I32();
    o.item = r.I32();
    o.depth = r.I32();
    o.clipDepth = r.I32();
    // Components 2, 1, 0, 3 in the block.
    static const int kOrder[4] = {2, 1, 0, 3};
    // The first word goes to index 2, the third to index 0, so that index k matches byte k of a
    // packed colour.
    for (const int k : kOrder)
        o.multipliers[k] = r.I32();
    for (const int k : kOrder)
        o.offsets[k] = r.I32();
    // The fringe shares the colour offsets but gets none for component 3, the alpha byte.
    for (int k = 0; k < 4; ++k)
        o.fringeOffsets[k] = k == 3 ? 0 : o.offsets[k];
    for (float& b : o.bounds)
        b = r.F32();
    float m[6];
    for (float& v : m)
        v = r.F32();
    o.matrix = Matrix_Identity();
    // Row vectors: x' = x * m[0] + y * m[1] + m[2], with the translation in row 3.
    o.matrix.m[0][0] = m[0];
    o.matrix.m[1][0] = m[1];
    o.matrix.m[3][0] = m[2];
    o.matrix.m[0][1] = m[3];
    o.matrix.m[1][1] = m[4];
    o.matrix.m[3][1] = m[5];
    // Three unused words complete the 25 that ReadTimeline counts for an object.
    for (int i = 0; i < 3; ++i)
        r.U32();
    return o;
}

void ReadTimeline(Reader& r, VectorTimeline& t, std::vector<VectorMaskStream>& masks) {
    t.unused = r.I32();
    const uint32_t frames = r.Count(5);
    // Twips to pixels: 2000 becomes 100. Object bounds are left as read.
    for (float& b : t.bounds)
        b = r.F32() * 0.05f;
    const uint32_t maskCount = r.Count(1);
    t.width = r.I32();
    t.height = r.I32();
    t.frames.resize(frames);
    for (VectorFrame& f : t.frames) {
        const uint32_t objects = r.Count(25);
        for (float& b : f.bounds)
            b = r.F32() * 0.05f;
        f.objects.reserve(objects);
        for (uint32_t i = 0; i < objects; ++i)
            f.objects.push_back(ReadObject(r));
    }
    masks.clear();
    for (uint32_t i = 0; i < maskCount; ++i) {
        const uint32_t size = r.U32();
        // Points into the block; nothing is copied.
        masks.push_back({r.Bytes(size), size});
        r.Align4();
    }
}

} // namespace

CVectorShapes::~CVectorShapes() {
    for (VectorItem& item : items) {
        // Textures are held as plain ids, with -1 for none, so destroying an item or fill does not
        // free them.
        if (item.texture >= 0) GR_Texture_Free(item.texture);
        for (VectorSubshape& sub : item.subshapes)
            for (VectorFill& f : sub.fills)
                if (f.texture >= 0) GR_Texture_Free(f.texture);
    }
}

CVectorShapes* VectorShapes_Read(const uint8_t* data, uint32_t size,
                                 std::vector<VectorMaskStream>& masks) {
    if (!data) return nullptr;
    auto shapes = std::make_unique<CVectorShapes>();
    try {
        Reader r(data, size);
        const uint32_t head = r.U32();
        uint32_t tablesSize = head;
        // The top bit says that a version word follows: 0x80000010 means 16 bytes of tables after
        // a version, 0x10 the same size with the default version 4.
        if (head & 0x80000000u) {
            tablesSize = head & 0x7FFFFFFFu;
            shapes->version = r.I32();
        }
        const uint8_t* tables = r.Bytes(tablesSize);
        r.Align4();
        const uint32_t count = r.Count(2);
        shapes->items.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // In the table before it is read, so that a failure frees what it made.
            shapes->items.emplace_back();
            VectorItem& item = shapes->items.back();
            item.type = r.U32();
            item.id = r.I32();
            if (item.type == VECTOR_ITEM_SHAPE)
                ReadShape(r, shapes->version, item, shapes->items);
            else if (item.type == VECTOR_ITEM_BITMAP)
                ReadBitmap(r, shapes->version, item, tables, tablesSize);
        }
        ReadTimeline(r, shapes->timeline, masks);
    } catch (const Malformed&) {
        // Drops streams read before the failure, and entries the caller's vector held if the
        // timeline was not reached.
        masks.clear();
        return nullptr;
    }
    // Ownership passes to the caller.
    return shapes.release();
}
