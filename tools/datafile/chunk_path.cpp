// The path chunk: u32 n, n entry offsets (0 for an empty slot); an entry: name, u32 kind, u32
// closed, u32 precision, u32 point count, then the points (f32 x, y, speed).
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

void WritePath(ChunkBuffer& c, const PathRecord& path) {
    c.String(path.name);
    c.I32(path.kind);
    c.U32(path.closed ? 1 : 0);
    c.I32(path.precision);
    c.U32(uint32_t(path.points.size()));
    for (const PathPointRecord& p : path.points) {
        c.F32(p.x);
        c.F32(p.y);
        c.F32(p.speed);
    }
}

} // namespace

void Chunk_WritePATH(BuildContext& ctx) {
    const auto& paths = ctx.file.Paths();
    if (paths.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("PATH"));
    c.U32(uint32_t(paths.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!paths[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        WritePath(c, *paths[i]);
    }
}

} // namespace datafile
