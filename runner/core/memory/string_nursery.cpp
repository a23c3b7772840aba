// The nursery: a bump allocator over a main block, with overflow blocks chained through
// their first word while a frame needs more; guarded by "NurseryMutex".
#include "runner/core/memory/string_nursery.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/mutex.h"

namespace {

struct Nursery {
    char* main = nullptr;
    int32_t mainSize = 0;
    char* bump = nullptr;
    int32_t remaining = 0;
    int32_t target = 0;
    char* last = nullptr;
    int32_t lastSize = 0;
    // The newest overflow block; each links to the one before.
    void* overflow = nullptr;
};

Nursery g_nursery;

Mutex& NurseryMutex() {
    static Mutex mutex("NurseryMutex");
    return mutex;
}

constexpr int32_t kLargestBlock = 1 << 28;

// Blocks are kept 8-byte aligned so that they can hold values.
int32_t Rounded(int32_t n) {
    return (n + 7) & ~7;
}

} // namespace

void* Nursery_Alloc(int32_t n) {
    if (n < 0 || n > kLargestBlock) return nullptr;
    n = Rounded(n);
    NurseryMutex().Lock();
    Nursery& s = g_nursery;
    if (s.remaining < n) {
        int32_t grown = s.target + s.target / 2;
        int32_t wanted = n + n / 2;
        s.target = Rounded(grown > wanted ? grown : wanted);
        auto* block = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(s.target) + 8, true));
        *reinterpret_cast<void**>(block) = s.overflow;
        s.overflow = block;
        s.bump = block + 8;
        s.remaining = s.target;
    }
    char* p = s.bump;
    s.bump += n;
    s.remaining -= n;
    s.last = p;
    s.lastSize = n;
    NurseryMutex().Unlock();
    return p;
}

void Nursery_Release(void* block) {
    NurseryMutex().Lock();
    Nursery& s = g_nursery;
    if (block && block == s.last) {
        s.bump = s.last;
        s.remaining += s.lastSize;
        s.last = nullptr;
        s.lastSize = 0;
    }
    NurseryMutex().Unlock();
}

void Nursery_FrameRelease() {
    NurseryMutex().Lock();
    Nursery& s = g_nursery;
    while (s.overflow) {
        void* previous = *static_cast<void**>(s.overflow);
        MM_FREE(s.overflow);
        s.overflow = previous;
    }
    if (s.target != s.mainSize) {
        s.main = static_cast<char*>(MM_REALLOC(s.main, static_cast<uint64_t>(s.target)));
        s.mainSize = s.main ? s.target : 0;
    }
    s.bump = s.main;
    s.remaining = s.mainSize;
    s.last = nullptr;
    s.lastSize = 0;
    NurseryMutex().Unlock();
}
