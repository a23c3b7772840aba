// The pools' shared validation state, their corruption stop and, under AddressSanitizer, the
// poisoning of their free blocks.
#include "runner/core/memory/bucket.h"

#include "runner/core/system/console.h"

#include <cstdlib>

#if defined(RUNNER_POISON_POOLS)
#include <sanitizer/asan_interface.h>
#endif

std::atomic<int64_t> g_BucketCheckedCount{0};
std::atomic<bool> g_BucketCorrupt{false};

void Bucket_ReportCorrupt(uint32_t elementSize, const char* what, const void* address,
                          const char* fault) {
    g_BucketCorrupt.store(true);
    RunnerConsole->Output("Memory pool corrupt: %s %p %s the %u-byte pool\n", what, address, fault,
                          elementSize);
    std::abort();
}

#if defined(RUNNER_POISON_POOLS)
void Bucket_Poison(void* p, size_t bytes) {
    ASAN_POISON_MEMORY_REGION(p, bytes);
}

void Bucket_Unpoison(void* p, size_t bytes) {
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
}
#endif
