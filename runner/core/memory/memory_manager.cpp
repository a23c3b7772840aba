// The memory manager: pool choice, large blocks behind a 32-byte header, aligned blocks, the
// stripe and heap locks, the byte totals, the out-of-memory report, and the global new and delete.
#include "runner/core/memory/memory_manager.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_usage.h"
#include "runner/core/memory/page_table.h"
#include "runner/core/memory/thread_cache.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/main_thread.h"
#include "runner/core/threads/srw_lock.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Every state here is constant-initialised and has no destructor, so the allocator works
// before the first static constructor and after the last static destructor.
constinit CBucket<32768, 1048576, 0> g_VMStackBucket;

namespace {

constexpr uint32_t kMagic1 = 0xdeadc0de;
constexpr uint32_t kMagic2 = 0xbaadb00b;
constexpr uint32_t kAlignMarker = 0x1234abcd;
constexpr uint32_t kAlignFlag = 0x80000000u;
constexpr uint64_t kMaxAlignment = 0x80000000u;
constexpr int kStripeCount = 32;

struct LargeHeader {
    uint64_t sizeHigh; // the size's upper half: zero below 4 GiB
    uint32_t size;
    uint32_t magic1;
    uint32_t magic2;
    uint32_t zero[2];
    uint32_t unused;
};
static_assert(sizeof(LargeHeader) == 32);

constinit std::atomic<bool> g_poolsOn{false};
constinit std::atomic<SRWLock*> g_heapLock{nullptr};
constinit std::atomic<SRWLock*> g_stripeLocks[kStripeCount]{};
constinit std::atomic<bool> g_stripesReady{false};
constinit std::atomic<int64_t> g_largeBytes{0};
constinit std::atomic<int64_t> g_largePeak{0};

constinit CBucket<8, 131072, 1> g_bucket8;
constinit CBucket<16, 262144, 1> g_bucket16;
constinit CBucket<32, 262144, 1> g_bucket32;
constinit CBucket<64, 524288, 1> g_bucket64;
constinit CBucket<128, 524288, 1> g_bucket128;
constinit CBucket<256, 1048576, 1> g_bucket256;
constinit CBucket<512, 2097152, 1> g_bucket512;
constinit CBucket<16384, 262144, 1> g_bucket16384;

[[noreturn]] void Stop(const char* text) {
    RunnerConsole->Output("%s", text);
    std::abort();
}

SRWLock& HeapLock() {
    SRWLock* lock = g_heapLock.load(std::memory_order_acquire);
    if (lock) return *lock;
    void* block = std::malloc(sizeof(SRWLock));
    if (!block) Stop("Memory manager: no memory for the heap lock\n");
    auto* made = new (block) SRWLock;
    if (g_heapLock.compare_exchange_strong(lock, made, std::memory_order_acq_rel,
                                           std::memory_order_acquire))
        return *made;
    std::free(block);
    return *lock;
}

int64_t RaiseTo(std::atomic<int64_t>& figure, int64_t value) {
    int64_t current = figure.load(std::memory_order_relaxed);
    while (current < value &&
           !figure.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
    return std::max(current, value);
}

// The small pools, by size class (8 << class bytes), served through the threads' stacks.
CBucketBase* const g_smallPools[THREAD_CACHE_CLASSES] = {
    &g_bucket8, &g_bucket16, &g_bucket32, &g_bucket64, &g_bucket128, &g_bucket256, &g_bucket512};

// The size class of a small pool, or -1 for any other pool.
int32_t SmallClass(const CBucketBase* pool) {
    for (int32_t c = 0; c < THREAD_CACHE_CLASSES; ++c)
        if (g_smallPools[c] == pool) return c;
    return -1;
}

// The pool path; served is false when no pool takes this size.
void* PoolAlloc(uint64_t size, bool clear, bool& served) {
    served = true;
    if (size <= 512) {
        int32_t c = 0;
        while ((uint64_t{8} << c) < size)
            ++c;
        void* p = ThreadCache_Alloc(*g_smallPools[c], c);
        if (p && clear) std::memset(p, 0, size_t{8} << c);
        return p;
    }
    if (size == 16384) return g_bucket16384.Alloc(clear);
    served = false;
    return nullptr;
}

LargeHeader* HeaderOf(const void* p) {
    return reinterpret_cast<LargeHeader*>(static_cast<char*>(const_cast<void*>(p)) - 32);
}

uint64_t SizeOf(const LargeHeader* header) {
    return header->sizeHigh << 32 | header->size;
}

bool IsLarge(const void* p) {
    const LargeHeader* header = HeaderOf(p);
    return header->magic1 == kMagic1 && header->magic2 == kMagic2;
}

// The block under an aligned address that carries the marker, else the address itself.
void* Underlying(void* p) {
    const uint32_t* words = static_cast<const uint32_t*>(p) - 2;
    if (words[0] != kAlignMarker || !(words[1] & kAlignFlag)) return p;
    return static_cast<char*>(p) - (words[1] & ~kAlignFlag);
}

void* LargeAlloc(uint64_t size, bool clear) {
    if (size > UINT64_MAX - sizeof(LargeHeader)) return nullptr;
    LargeHeader* header;
    {
        SRWLockGuard guard(HeapLock());
        header = static_cast<LargeHeader*>(std::malloc(size + sizeof(LargeHeader)));
        if (!header) return nullptr;
        header->sizeHigh = size >> 32;
        header->size = static_cast<uint32_t>(size);
        header->magic1 = kMagic1;
        header->magic2 = kMagic2;
        header->zero[0] = header->zero[1] = 0;
        RaiseTo(g_largePeak, g_largeBytes.fetch_add(size, std::memory_order_relaxed) + size);
    }
    void* p = header + 1;
    if (clear) std::memset(p, 0, size);
    return p;
}

void PrintFigure(const char* format, int64_t figure) {
    if (figure != 0)
        StartupConsole->Output(format, static_cast<long long>(figure),
                               static_cast<unsigned long long>(figure), figure / 1048576.0);
}

void PrintFigures(int64_t used, int64_t freeBytes, int64_t peak) {
    PrintFigure("Total memory used = %lld (0x%08llx) bytes %.2fMB\n", used);
    PrintFigure("Free memory = %lld (0x%08llx) bytes %.2fMB\n", freeBytes);
    PrintFigure("Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", peak);
}

void ReadUsage(int64_t& used, int64_t& freeBytes, int64_t& peak) {
    SRWLockGuard guard(HeapLock());
    Memory_GetUsage(used, freeBytes, peak);
}

// Set while this thread reports a failure: a failure inside the report only answers null.
constinit thread_local bool t_reporting = false;

class CReportScope {
  public:
    CReportScope() { t_reporting = true; }
    ~CReportScope() { t_reporting = false; }
    CReportScope(const CReportScope&) = delete;
    CReportScope& operator=(const CReportScope&) = delete;
};

// The figures, then the failure text: a script error on the main thread, printed plainly on
// other threads and for callers that cannot take an exception (new and the library glue).
void ReportFailure(uint64_t size, bool plain) {
    if (t_reporting) return;
    CReportScope reporting;
    int64_t used, freeBytes, peak;
    ReadUsage(used, freeBytes, peak);
    PrintFigures(used, freeBytes, peak);
    char text[1024];
    std::snprintf(text, sizeof text,
                  "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    if (plain || !Runner_IsMainThread())
        RunnerConsole->Output("%s", text);
    else
        Error_Report("%s", text);
}

// A pool block or a large block; a failure is reported once no pool lock is held.
void* AllocReported(uint64_t size, bool clear, bool plain) {
    if (size == 0) return nullptr;
    bool served = false;
    void* p = nullptr;
    if (g_poolsOn.load(std::memory_order_relaxed)) p = PoolAlloc(size, clear, served);
    if (!served) p = LargeAlloc(size, clear);
    if (!p) ReportFailure(size, plain);
    return p;
}

// Gives a block back without the stripe lock; false when the module does not own it.
bool Release(void* p) {
    if (CBucketBase* pool = PageTable_Find(p)) {
        const int32_t c = SmallClass(pool);
        if (c < 0) return pool->Free(p);
        ThreadCache_Free(*pool, c, p);
        return true;
    }
    SRWLockGuard guard(HeapLock());
    void* block = Underlying(p);
    if (!IsLarge(block)) return false;
    LargeHeader* header = HeaderOf(block);
    g_largeBytes.fetch_sub(SizeOf(header), std::memory_order_relaxed);
    std::free(header);
    return true;
}

void EnsureStripeLocks() {
    if (g_stripesReady.load(std::memory_order_acquire)) return;
    for (auto& slot : g_stripeLocks) {
        if (slot.load(std::memory_order_acquire)) continue;
        void* block = MemoryManager::Alloc(sizeof(SRWLock), __FILE__, __LINE__, false);
        if (!block) Stop("Memory manager: no memory for the stripe locks\n");
        SRWLock* expected = nullptr;
        if (!slot.compare_exchange_strong(expected, new (block) SRWLock, std::memory_order_acq_rel))
            Release(block);
    }
    g_stripesReady.store(true, std::memory_order_release);
}

SRWLock& StripeLock(const void* p) {
    EnsureStripeLocks();
    auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    uint32_t stripe = (((address >> 8) ^ address) * 7) & (kStripeCount - 1);
    return *g_stripeLocks[stripe].load(std::memory_order_relaxed);
}

// The usable size of a block of the module, or false for a pointer it does not own.
bool BlockSize(void* p, uint64_t& size) {
    if (CBucketBase* pool = PageTable_Find(p)) {
        size = pool->ElementSize();
        return size != 0;
    }
    void* block = Underlying(p);
    if (!IsLarge(block)) return false;
    size = SizeOf(HeaderOf(block)) - (static_cast<char*>(p) - static_cast<char*>(block));
    return true;
}

} // namespace

void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear) {
    return AllocReported(size, clear, false);
}

void* MemoryManager::AllocPage(uint64_t size) {
    return LargeAlloc(size, false);
}

void MemoryManager::ReportOutOfMemory(uint64_t size) {
    ReportFailure(size, false);
}

void MemoryManager::Free(void* p, bool lockHeld) {
    if (!p) return;
    // A small block goes on this thread's own stack: no other thread takes part, so no stripe
    // lock is needed.
    if (CBucketBase* pool = PageTable_Find(p)) {
        const int32_t c = SmallClass(pool);
        if (c >= 0) {
            ThreadCache_Free(*pool, c, p);
            return;
        }
    }
    bool released;
    if (lockHeld) {
        released = Release(p);
    } else {
        SRWLockGuard guard(StripeLock(p));
        released = Release(p);
    }
    // Only the module's own blocks go back; anything else would corrupt the C heap.
    if (!released)
        RunnerConsole->Output("MemoryManager::Free: %p is not a block of the memory manager; "
                              "it is not freed\n",
                              p);
}

void* MemoryManager::ReAlloc(void* p, uint64_t size, const char* file, int line) {
    if (!p) return Alloc(size, file, line, true);
    EnsureStripeLocks();
    uint64_t oldSize;
    if (!BlockSize(p, oldSize)) Stop("Why are we reallocing a block that we didn't alloc?!\n");
    if (size == oldSize) return p;
    if (size == 0) {
        Free(p, true);
        return nullptr;
    }
    void* resized = Alloc(size, file, line, true);
    if (!resized) return nullptr;
    std::memcpy(resized, p, std::min(oldSize, size));
    Free(p, true);
    return resized;
}

void* MemoryManager::ReAllocPtr(void** pp, uint64_t size, const char* file, int line) {
    *pp = ReAlloc(*pp, size, file, line);
    return *pp;
}

void* MemoryManager::AllocAligned(uint64_t size, uint64_t alignment, const char*, int) {
    if (size == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0 ||
        alignment > kMaxAlignment || size > UINT64_MAX - (alignment - 1))
        return nullptr;
    uint64_t request = size + alignment - 1;
    bool served = false;
    void* block = nullptr;
    if (g_poolsOn.load(std::memory_order_relaxed)) block = PoolAlloc(request, false, served);
    if (!served) block = LargeAlloc(request, false);
    if (!block) return nullptr;
    auto start = reinterpret_cast<uintptr_t>(block);
    uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
    if (aligned != start) {
        uint32_t* words = reinterpret_cast<uint32_t*>(aligned) - 2;
        words[0] = kAlignMarker;
        words[1] = static_cast<uint32_t>(aligned - start) | kAlignFlag;
    }
    return reinterpret_cast<void*>(aligned);
}

bool MemoryManager::IsAllocated(const void* p) {
    if (!p || PageTable_Find(p)) return false;
    return IsLarge(Underlying(const_cast<void*>(p)));
}

void MemoryManager::Enable() {
    HeapLock();
    g_poolsOn.store(true, std::memory_order_relaxed);
}

void MemoryManager::GetStats(StatsCallback callback, void* user, bool quiet) {
    int64_t used, freeBytes, peak;
    ReadUsage(used, freeBytes, peak);
    if (callback) {
        if (used != 0) callback(user, "totalUsed", used);
        if (freeBytes != 0) callback(user, "free", freeBytes);
        if (peak != 0) callback(user, "peakUsage", peak);
    }
    if (!quiet) PrintFigures(used, freeBytes, peak);
}

int64_t MemoryManager::GetBucketUsage() {
    int64_t bytes =
        int64_t{g_bucket8.FreeCount()} * 8 + int64_t{g_bucket16.FreeCount()} * 16 +
        int64_t{g_bucket32.FreeCount()} * 32 + int64_t{g_bucket64.FreeCount()} * 64 +
        int64_t{g_bucket128.FreeCount()} * 128 + int64_t{g_bucket256.FreeCount()} * 256 +
        int64_t{g_bucket512.FreeCount()} * 512 + int64_t{g_bucket16384.FreeCount()} * 16384;
    return bytes + int64_t{g_VMStackBucket.FreeCount()} * 32768 + ThreadCache_FreeBytes();
}

int64_t MemoryManager::RaisePeakUsage(int64_t used) {
    return RaiseTo(g_largePeak, used);
}

void* MemoryManager::AllocDefault(uint64_t size) {
    return AllocReported(size, true, true);
}

void MemoryManager::FreeDefault(void* p) {
    Free(p, false);
}

void* MemoryManager::AllocArray(uint64_t count, uint64_t elementSize) {
    uint64_t size;
    // An overflowing product asks for more than can exist, so it fails like one.
    if (__builtin_mul_overflow(count, elementSize, &size)) size = UINT64_MAX;
    return Alloc(size, __FILE__, __LINE__, true);
}

char* MemoryManager::StrDup(const char* text) {
    size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Alloc(length, __FILE__, __LINE__, true));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

void* MemoryManager::AllocUncleared(uint64_t size) {
    return Alloc(size, __FILE__, __LINE__, false);
}

void* MemoryManager::ReAllocDefault(void* p, uint64_t size) {
    return ReAlloc(p, size, __FILE__, __LINE__);
}

// The global new and delete in every replaceable form. They live with the manager itself, so
// that every program using it takes them; new objects start zero-filled.
namespace {

// A zero-byte new still yields a distinct block.
uint64_t Request(std::size_t size) {
    return size == 0 ? 1 : size;
}

// Reported plainly: a script error must not be thrown through the allocator.
void* NewBlock(std::size_t size) noexcept {
    return AllocReported(Request(size), true, true);
}

void* NewAligned(std::size_t size, std::align_val_t alignment) noexcept {
    void* p = MemoryManager::AllocAligned(Request(size), static_cast<uint64_t>(alignment), __FILE__,
                                          __LINE__);
    if (p) std::memset(p, 0, Request(size));
    return p;
}

void* Checked(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

void Delete(void* p) noexcept {
    MemoryManager::Free(p, false);
}

} // namespace

void* operator new(std::size_t size) {
    return Checked(NewBlock(size));
}
void* operator new[](std::size_t size) {
    return Checked(NewBlock(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NewBlock(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return NewBlock(size);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    return Checked(NewAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Checked(NewAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAligned(size, alignment);
}

void operator delete(void* p) noexcept {
    Delete(p);
}
void operator delete[](void* p) noexcept {
    Delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Delete(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Delete(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Delete(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Delete(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Delete(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Delete(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Delete(p);
}
