// The pools' shared validation state and their corruption stop.
#include "runner/core/bucket.h"

#include "runner/core/console.h"

#include <cstdlib>

// Keeps the check counter and corruption flag shared by the pools, and ends the process when a
// free entry is reported outside every page.
std::atomic<int64_t> g_BucketCheckedCount{0};
std::atomic<bool> g_BucketCorrupt{false};

void Bucket_ReportCorrupt(uint32_t elementSize, const void* entry) {
    // The flag goes up before the message, so other threads can see it until the abort.
    g_BucketCorrupt.store(true);
    RunnerConsole->Output("Memory pool corrupt: free entry %p lies outside every page of the "
                          "%u-byte pool\n",
                          entry, elementSize);
    std::abort();
}
