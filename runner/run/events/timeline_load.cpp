// Reading one timeline entry of the timeline chunk: its moments' times and their events, whose
// entries have the layout of an object's event.
#include <cstdint>

#include "runner/code/compiled/code_unit.h"
#include "runner/run/events/event.h"
#include "runner/run/events/timeline.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_chunk.h"

namespace {

constexpr int32_t kCodeKindEvent = 1;
constexpr uint32_t kActionCodeIdAt = 32;

// The u32 at a file offset inside the chunk; a word outside ends the load.
uint32_t WordAt(const CWadChunk& chunk, uint64_t fileOffset, const char* what) {
    if (fileOffset > UINT32_MAX || !chunk.Holds(uint32_t(fileOffset), 4))
        chunk.Fail("%s at %llu lies outside the chunk", what, (unsigned long long)fileOffset);
    return chunk.U32(fileOffset - chunk.Offset());
}

// An event entry: subtype, action count, action offsets; the first action's record holds the
// code id (-1: no code).
CEvent* ReadEvent(const CWadChunk& chunk, uint32_t entry, int32_t owner) {
    const uint32_t actions = WordAt(chunk, entry + 4, "a moment's event");
    int32_t codeId = -1;
    if (actions > 0) {
        const uint32_t action = WordAt(chunk, entry + 8, "a moment's event");
        codeId = static_cast<int32_t>(
            WordAt(chunk, uint64_t(action) + kActionCodeIdAt, "a moment's action"));
    }
    CCode* code =
        codeId != -1 && Loader_GameHasCode() ? new CCode(codeId, kCodeKindEvent) : nullptr;
    return new CEvent(code, owner);
}

} // namespace

void CTimeLine::LoadFromWad(const CWadChunk& chunk, uint32_t entry, int32_t index) {
    Clear();
    const auto n = static_cast<int32_t>(WordAt(chunk, entry + 4, "a timeline entry"));
    if (n < 0) chunk.Fail("the timeline entry at %u has %d moments", entry, n);
    if (uint64_t(entry) + 8 + uint64_t(n) * 8 > uint64_t(chunk.Offset()) + chunk.Size())
        chunk.Fail("the moments of the timeline entry at %u lie outside the chunk", entry);
    times.resize(static_cast<size_t>(n));
    events.SetLength(n);
    for (int32_t k = 0; k < n; ++k) {
        const uint64_t at = uint64_t(entry) + 8 + 8 * uint64_t(k);
        times[static_cast<size_t>(k)] = static_cast<int32_t>(WordAt(chunk, at, "a moment"));
        events[k] = ReadEvent(chunk, WordAt(chunk, at + 4, "a moment"), index);
    }
}
