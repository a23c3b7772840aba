// The PATH chunk reader: u32 N, N entry offsets (0: no path). An entry: u32 name offset (0: no
// name), u32 kind, u32 closed, u32 precision, u32 point count P, P points of three f32 (x, y,
// speed). Offsets count from the start of the file.
#include "runner/motion/paths/motion_path.h"
#include "runner/run/loader/wad_chunk.h"

namespace {

constexpr uint32_t kEntryHeaderSize = 20;
constexpr uint32_t kPointSize = 12;

void ReadPath(const CWadChunk& chunk, uint32_t fileOffset, int32_t slot) {
    if (!chunk.Holds(fileOffset, kEntryHeaderSize))
        chunk.Fail("the entry of path %d (at %u) lies outside the chunk", slot, fileOffset);
    const uint64_t at = fileOffset - chunk.Offset();
    const char* name = chunk.String(chunk.U32(at));
    const uint32_t count = chunk.U32(at + 16);
    chunk.NeedTable(at + kEntryHeaderSize, count, kPointSize, "a path's point list");
    std::vector<PathPoint> points(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint64_t p = at + kEntryHeaderSize + uint64_t(k) * kPointSize;
        points[k] = PathPoint{chunk.F32(p), chunk.F32(p + 4), chunk.F32(p + 8)};
    }
    auto* path = new CPath();
    path->Load(chunk.I32(at + 4), chunk.U32(at + 8) != 0, chunk.I32(at + 12), std::move(points));
    Path_SetSlot(slot, path, name ? name : "");
}

} // namespace

void Path_LoadChunk(const CWadChunk& chunk) {
    Path_FreeAll();
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the path list");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.U32(4 + 4 * uint64_t(i));
        if (entry)
            ReadPath(chunk, entry, int32_t(i));
        else
            Path_SetSlot(int32_t(i), nullptr, "");
    }
}
