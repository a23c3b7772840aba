// The timeline chunk: one offset per timeline slot (0 for an empty one), then the timeline
// entries, each followed by its moments' event entries and their action records.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

constexpr uint32_t kActionRecordSize = 36; // the code id sits at +32

void WriteTimeline(ChunkBuffer& c, const TimelineRecord& t) {
    c.String(t.name);
    c.I32(int32_t(t.moments.size()));
    const uint32_t pairs = c.Size();
    for (const TimelineMoment& m : t.moments) {
        c.I32(m.time);
        c.U32(0);
    }
    for (size_t k = 0; k < t.moments.size(); ++k) {
        c.SetOffset(pairs + 8 * uint32_t(k) + 4, c.Here());
        c.U32(0); // subtype
        c.U32(1); // one action
        c.Offset(c.At(c.Size() + 4));
        c.Zeros(kActionRecordSize - 4);
        c.I32(t.moments[k].codeId);
    }
}

} // namespace

void Chunk_WriteTMLN(BuildContext& ctx) {
    const auto& timelines = ctx.file.Timelines();
    if (timelines.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("TMLN"));
    c.U32(uint32_t(timelines.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(timelines.size()));
    for (size_t i = 0; i < timelines.size(); ++i) {
        if (!timelines[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        WriteTimeline(c, *timelines[i]);
    }
}

} // namespace datafile
