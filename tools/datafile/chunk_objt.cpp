// The object chunk: one offset per object slot (0 for an empty one), then the object entries
// with their event-type lists, event entries and one action record per event.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// Objects are written slot by slot, each as fixed fields, a physics block that depends on the
// bytecode version, and its events regrouped by type. Every object gets all the event-type lists,
// and an unused one is just a zero count. Events of one type keep the order they have in the
// object.
constexpr uint32_t kEventTypeLists = 15;
constexpr uint32_t kActionRecordSize = 36; // the code id sits at +32

void WriteEvents(ChunkBuffer& c, const ObjectRecord& o) {
    c.U32(kEventTypeLists);
    const uint32_t lists = c.Size();
    c.Zeros(4 * kEventTypeLists);
    for (uint32_t t = 0; t < kEventTypeLists; ++t) {
        c.SetOffset(lists + 4 * t, c.Here());
        uint32_t count = 0;
        // The count must be known first, because the entry offsets are reserved ahead of the
        // entries; hence two passes over the events.
        for (const ObjectEvent& e : o.events)
            count += e.type == t;
        c.U32(count);
        const uint32_t entries = c.Size();
        c.Zeros(4 * count);
        uint32_t n = 0;
        for (const ObjectEvent& e : o.events) {
            if (e.type != t) continue;
            c.SetOffset(entries + 4 * n++, c.Here());
            c.U32(e.subtype);
            c.U32(1);
            // The offset itself takes four bytes, so the action record it points to starts right
            // behind it.
            c.Offset(c.At(c.Size() + 4));
            c.Zeros(kActionRecordSize - 4);
            c.I32(e.codeId);
        }
    }
}

} // namespace

void Chunk_WriteOBJT(BuildContext& ctx) {
    const auto& objects = ctx.file.Objects();
    if (objects.empty()) return;
    const uint8_t version = ctx.file.Header().bytecodeVersion;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("OBJT"));
    c.U32(uint32_t(objects.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]) continue;
        const ObjectRecord& o = *objects[i];
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(o.name);
        c.I32(o.sprite);
        c.I32(o.visible);
        c.I32(o.managed);
        c.I32(o.solid);
        c.I32(o.depth);
        c.I32(o.persistent);
        c.I32(o.parent);
        c.I32(o.mask);
        // Versions 6 to 8 write the physics block without its last three fields; from 9 on these
        // stand between the vertex count and the vertices.
        if (version >= 6) {
            c.I32(o.usesPhysics);
            c.I32(o.sensor);
            c.I32(o.shape);
            c.F32(o.density);
            c.F32(o.restitution);
            c.I32(o.group);
            c.F32(o.linearDamping);
            c.F32(o.angularDamping);
            c.I32(int32_t(o.vertices.size()));
            if (version >= 9) {
                c.F32(o.friction);
                c.I32(o.awake);
                c.I32(o.kinematic);
            }
            for (const ObjectVertex& v : o.vertices) {
                c.F32(v.x);
                c.F32(v.y);
            }
        }
        WriteEvents(c, o);
    }
}

} // namespace datafile
