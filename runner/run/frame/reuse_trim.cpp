// Trimming the per-kind object reuse lists in the idle time of a frame.
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_reuse_list.h"
#include "runner/core/threads/timing.h"
#include "runner/run/frame/frame_tick.h"

namespace {

// The clock is read only after every this many deletions.
constexpr int32_t kDeletionsPerClockRead = 8;

} // namespace

int64_t Run_TrimReuseLists(int64_t budget) {
    const int64_t start = Timing_Time();
    int32_t deleted = 0;
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
        while (VVObjectBase* object = ObjectReuseList_Pop(kind)) {
            delete object;
            if (++deleted % kDeletionsPerClockRead == 0 && Timing_Time() - start > budget) {
                kind = OBJECT_KIND_COUNT;
                break;
            }
        }
    }
    const int64_t left = budget - (Timing_Time() - start);
    return left > 0 ? left : 0;
}
