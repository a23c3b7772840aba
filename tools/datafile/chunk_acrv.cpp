// The animation-curve chunk: u32 1, u32 n, n entry offsets (0 for an empty slot); an entry: name,
// u32 0, i32 channel count, then the channel records back to back (name, i32 type, i32
// iterations, i32 point count, points of six f32: x, value, in-handle x y, out-handle x y).
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

void WriteChannel(ChunkBuffer& c, const CurveChannelRecord& channel) {
    c.String(channel.name);
    c.I32(channel.type);
    c.I32(channel.iterations);
    c.I32(int32_t(channel.points.size()));
    for (const CurvePointRecord& p : channel.points)
        for (float v : {p.x, p.value, p.inHandleX, p.inHandleY, p.outHandleX, p.outHandleY})
            c.F32(v);
}

void WriteCurve(ChunkBuffer& c, const AnimCurveRecord& curve) {
    c.String(curve.name);
    c.U32(0);
    c.I32(int32_t(curve.channels.size()));
    for (const CurveChannelRecord& channel : curve.channels)
        WriteChannel(c, channel);
}

} // namespace

void Chunk_WriteACRV(BuildContext& ctx) {
    const auto& curves = ctx.file.AnimCurves();
    if (curves.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("ACRV"));
    c.U32(1);
    c.U32(uint32_t(curves.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(curves.size()));
    for (size_t i = 0; i < curves.size(); ++i) {
        if (!curves[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        WriteCurve(c, *curves[i]);
    }
}

} // namespace datafile
