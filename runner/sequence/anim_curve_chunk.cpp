// The ACRV chunk reader: u32 (not read), u32 N, N record offsets (0: none). A curve record: name,
// u32 (not read), i32 channel count C, C channel records back to back. A channel record: name,
// i32 type, i32 iterations, i32 point count P, P points of six f32. Offsets count from the start
// of the file.
#include "runner/sequence/anim_curve_chunk.h"

#include "runner/run/loader/wad_chunk.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"

namespace {

constexpr uint32_t kCurveHeaderSize = 12;
constexpr uint32_t kChannelHeaderSize = 16;
constexpr uint32_t kPointSize = 24;

std::optional<std::string> NameAt(const CWadChunk& chunk, uint32_t fileOffset) {
    const char* text = chunk.String(fileOffset);
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// A signed count of entries of the given size from `at` on, all inside the chunk.
uint32_t CountAt(const CWadChunk& chunk, uint64_t at, uint64_t entrySize, const char* what) {
    const int32_t count = chunk.I32(at);
    if (count < 0) chunk.Fail("%s has a negative count (%d)", what, count);
    chunk.NeedTable(at + 4, uint32_t(count), entrySize, what);
    return uint32_t(count);
}

// Reads a channel record at `at` (relative to the chunk's data); the position after it.
uint64_t ReadChannel(const CWadChunk& chunk, uint64_t at, CAnimCurve* curve) {
    chunk.NeedTable(at, 1, kChannelHeaderSize, "a curve channel");
    auto* channel = new CAnimCurveChannel();
    curve->AddChannel(channel);
    channel->name = NameAt(chunk, chunk.U32(at));
    channel->type = chunk.I32(at + 4);
    channel->iterations = chunk.I32(at + 8);
    const uint32_t count = CountAt(chunk, at + 12, kPointSize, "a channel's point list");
    channel->points.reserve(count);
    channel->MarkChanged();
    at += kChannelHeaderSize;
    for (uint32_t k = 0; k < count; ++k, at += kPointSize) {
        auto* point = new CCurvePoint();
        point->posx = chunk.F32(at);
        point->value = chunk.F32(at + 4);
        point->inHandleX = chunk.F32(at + 8);
        point->inHandleY = chunk.F32(at + 12);
        point->outHandleX = chunk.F32(at + 16);
        point->outHandleY = chunk.F32(at + 20);
        point->MarkChanged();
        channel->AddPoint(point);
    }
    return at;
}

void ReadCurve(const CWadChunk& chunk, uint32_t fileOffset, int32_t slot) {
    if (!chunk.Holds(fileOffset, kCurveHeaderSize))
        chunk.Fail("the record of curve %d (at %u) lies outside the chunk", slot, fileOffset);
    uint64_t at = fileOffset - chunk.Offset();
    CAnimCurve* curve = AnimCurveManager_AddAt(slot);
    curve->fromDataFile = true;
    curve->name = NameAt(chunk, chunk.U32(at));
    // Each channel record takes at least its header.
    const uint32_t count = CountAt(chunk, at + 8, kChannelHeaderSize, "a curve's channel list");
    curve->channels.reserve(count);
    curve->MarkChanged();
    at += kCurveHeaderSize;
    for (uint32_t c = 0; c < count; ++c)
        at = ReadChannel(chunk, at, curve);
}

} // namespace

void AnimCurve_LoadChunk(const CWadChunk& chunk) {
    AnimCurveManager_Clear();
    const uint32_t count = chunk.U32(4);
    chunk.NeedTable(8, count, 4, "the curve list");
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t record = chunk.U32(8 + 4 * uint64_t(i)))
            ReadCurve(chunk, record, int32_t(i));
}
