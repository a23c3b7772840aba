// Encoding a vector data block: header and tables, items, timeline, frames and masks.
#include <cstring>

#include "tools/datafile/vector_record.h"

namespace datafile {

namespace {

// Serialises a shapes record into one block of little-endian words and raw bytes. Vector_Encode
// runs through the record once, passing items to Item, which passes fills and meshes on to Fill
// and Mesh; they all append to the same Out, so the order of the calls is the layout. Counts go
// out ahead of the data they describe, and the version is handed down because it decides which
// fields exist. The record is written as given, without checks on its lists.
class Out {
  public:
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f) {
        uint32_t v;
        // Copies the float's bit pattern, so it goes out through U32 in the same byte order as the
        // integers.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Bytes(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void Align4() {
        // Alignment is counted from the start of this block, not from wherever the block is later
        // placed.
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    void Floats(const std::vector<float>& v) {
        for (float f : v)
            F32(f);
    }
    void Indices(const std::vector<uint16_t>& v) {
        // Each 16-bit index is widened to a full word, so three indices take 12 bytes.
        for (uint16_t i : v)
            U32(i);
    }
};

// A type other than 1, 2 or 3 writes its type word and nothing more.
void Fill(Out& o, const VectorFillRecord& f, int32_t version) {
    o.U32(f.type);
    if (f.type == 1) {
        o.U32(f.colour);
    } else if (f.type == 2) {
        o.U32(f.gradientKind);
        if (version >= 8) o.I32(f.tpe);
        for (float v : f.matrix)
            o.F32(v);
        o.I32(int32_t(f.stops.size()));
        for (const auto& s : f.stops) {
            o.I32(s.first);
            o.U32(s.second);
        }
    } else if (f.type == 3) {
        o.U32(f.bitmapMode);
        o.I32(f.bitmapId);
        for (float v : f.matrix)
            o.F32(v);
    }
}

void Mesh(Out& o, const VectorMeshRecord& m, int32_t version) {
    o.I32(0);
    o.I32(m.fillStyle);
    o.I32(m.lineStyle);
    // Counts are in groups while the lists are flat: 8 floats count as 4 points. A list must hold
    // whole groups, since 7 floats would be counted as 3 points yet all 7 written, shifting
    // everything after them.
    o.U32(uint32_t(m.fillPoints.size() / 2));
    o.U32(uint32_t(m.pairs.size() / 2));
    o.U32(uint32_t(m.fillTriangles.size() / 3));
    o.U32(uint32_t(m.linePoints.size() / 2));
    o.U32(uint32_t(m.lineTriangles.size() / 3));
    // These version tests must match the ones around the lists below, or counts and data fall out
    // of step.
    if (version >= 5) {
        o.U32(uint32_t(m.fillEdges.size() / 2));
        o.U32(uint32_t(m.fillNormals.size() / 2));
    }
    if (version >= 6) {
        o.U32(uint32_t(m.lineEdges.size() / 2));
        o.U32(uint32_t(m.lineNormals.size() / 2));
    }
    o.Floats(m.fillPoints);
    for (uint32_t p : m.pairs)
        o.U32(p);
    o.Indices(m.fillTriangles);
    o.Floats(m.linePoints);
    o.Indices(m.lineTriangles);
    if (version >= 5) {
        o.Indices(m.fillEdges);
        o.Floats(m.fillNormals);
    }
    if (version >= 6) {
        o.Indices(m.lineEdges);
        o.Floats(m.lineNormals);
    }
}

void Item(Out& o, const VectorItemRecord& item, int32_t version) {
    o.U32(item.type);
    o.I32(item.id);
    if (item.type == 1) {
        for (int i = 0; i < 4; ++i)
            o.F32(0.0f);
        o.U32(uint32_t(item.subshapes.size()));
        for (const VectorSubshapeRecord& s : item.subshapes) {
            // All three counts come before the first list, and the lists follow in the same order.
            o.U32(uint32_t(s.fills.size()));
            o.U32(uint32_t(s.lineColours.size()));
            o.U32(uint32_t(s.meshes.size()));
            for (const VectorFillRecord& f : s.fills)
                Fill(o, f, version);
            for (uint32_t c : s.lineColours)
                o.U32(c);
            for (const VectorMeshRecord& m : s.meshes)
                Mesh(o, m, version);
        }
    } else if (item.type == 2) {
        o.I32(item.kind);
        o.I32(item.width);
        o.I32(item.height);
        // From version 8 on the item ends with this word and carries no image bytes.
        if (version >= 8) {
            o.I32(item.tpe);
            return;
        }
        o.U32(uint32_t(item.image.size()));
        o.U32(uint32_t(item.alpha.size()));
        o.U32(uint32_t(item.palette.size()));
        // The three runs are packed together and padded once at the end: 5, 3 and 2 bytes make 10,
        // then two zeros.
        o.Bytes(item.image);
        o.Bytes(item.alpha);
        o.Bytes(item.palette);
        o.Align4();
    }
}

} // namespace

std::vector<uint8_t> Vector_Encode(const VectorShapesRecord& v) {
    Out o;
    if (v.version == 4) {
        o.U32(uint32_t(v.tables.size()));
    } else {
        // The top bit tells this form, where a version word follows, from version 4, which has
        // only the size. Tables of 20 bytes at version 6 give 0x80000014, then 6; the size must
        // therefore stay below the top bit.
        o.U32(0x80000000u | uint32_t(v.tables.size()));
        o.I32(v.version);
    }
    o.Bytes(v.tables);
    o.Align4();
    o.I32(int32_t(v.items.size()));
    for (const VectorItemRecord& item : v.items)
        Item(o, item, v.version);
    o.I32(0);
    o.I32(int32_t(v.frames.size()));
    for (float b : v.bounds)
        o.F32(b);
    // Only the mask count goes here; the masks themselves come after all the frames.
    o.I32(int32_t(v.masks.size()));
    o.I32(v.width);
    o.I32(v.height);
    for (const auto& frame : v.frames) {
        o.I32(int32_t(frame.size()));
        // Frames and objects have no bounds of their own, so the record's bounds are repeated for
        // each.
        for (float b : v.bounds)
            o.F32(b);
        for (const VectorObjectRecord& ob : frame) {
            o.I32(ob.drawn);
            o.I32(ob.item);
            o.I32(ob.depth);
            o.I32(ob.clipDepth);
            // Swaps the first and third values and leaves the others in place: 10, 20, 30, 40 goes
            // out as 30, 20, 10, 40. The offsets below use the same order.
            for (int k : {2, 1, 0, 3})
                o.I32(ob.multipliers[size_t(k)]);
            for (int k : {2, 1, 0, 3})
                o.I32(ob.offsets[size_t(k)]);
            for (float b : v.bounds)
                o.F32(b);
            for (float m : ob.matrix)
                o.F32(m);
            for (int i = 0; i < 3; ++i)
                o.I32(0);
        }
    }
    for (const auto& m : v.masks) {
        // The size excludes the padding, so a 5-byte mask takes 4 + 5 + 3 = 12 bytes.
        o.U32(uint32_t(m.size()));
        o.Bytes(m);
        o.Align4();
    }
    return o.bytes;
}

} // namespace datafile
