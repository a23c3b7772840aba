// The memory manager with its pools switched on: pool choice, pages, resizing, zero-filled new,
// aligned blocks, statistics, out-of-memory reports, foreign pointers and many threads at once.
#include "runner/core/errors/error.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_usage.h"
#include "runner/core/memory/page_table.h"
#include "runner/core/memory/thread_cache.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/frame/run_state.h"
#include "tests/support/error_capture.h"
#include "tests/core/capture_console.h"
#include "tests/support/error_text.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <barrier>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(RUNNER_POISON_POOLS)
#include <sanitizer/asan_interface.h>
#endif

// The out-of-memory tests ask the C heap for absurd sizes and expect a null answer.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:intercept_tls_get_addr=0";
}
#elif defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

constexpr uint64_t kAbsurdSize = uint64_t{1} << 62;

// Keeps results of direct operator new calls alive so the calls are not optimised away.
void* volatile g_sink;

class MemoryManagerTest : public testing::Test {
  protected:
    void SetUp() override { MemoryManager::Enable(); }
    // A shown out-of-memory error ends the game: the next test starts without that.
    void TearDown() override {
        ErrorCapture_ResetRun();
        g_ExitCode = 0;
    }
};

void Fill(void* p, size_t size, unsigned seed) {
    auto* bytes = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

bool HoldsFill(const void* p, size_t size, unsigned seed) {
    auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    return true;
}

bool AllBytes(const void* p, size_t from, size_t to, unsigned char value) {
    auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != value) return false;
    return true;
}

// The element size of the pool that owns the block, 0 for a block of no pool.
uint32_t PoolOf(const void* p) {
    CBucketBase* pool = PageTable_Find(p);
    return pool ? pool->ElementSize() : 0;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

TEST_F(MemoryManagerTest, SizeChoosesPoolOrLargeBlock) {
    struct Case {
        uint64_t size;
        uint32_t pool; // 0: a large block
    };
    const Case cases[] = {{1, 8},     {8, 8},     {9, 16},        {16, 16},   {17, 32},
                          {32, 32},   {33, 64},   {64, 64},       {65, 128},  {128, 128},
                          {129, 256}, {256, 256}, {257, 512},     {512, 512}, {513, 0},
                          {600, 0},   {16383, 0}, {16384, 16384}, {16385, 0}, {100000, 0}};
    EXPECT_EQ(MemoryManager::Alloc(0, __FILE__, __LINE__, true), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* p = MemoryManager::Alloc(c.size, __FILE__, __LINE__, true);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(PoolOf(p), c.pool);
        EXPECT_EQ(MemoryManager::IsAllocated(p), c.pool == 0);
        if (c.pool != 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.pool, 0u);
        }
        EXPECT_TRUE(AllBytes(p, 0, c.size, 0));
        Fill(p, c.size, 3);
        MemoryManager::Free(p);
    }
}

// Pools need no destructor, so blocks can still be freed after the last static destructor.
static_assert(std::is_trivially_destructible_v<CBucket<8, 131072, 1>>);

// Stand-alone pools live in static storage, as the program's do: their pages stay reachable.
constinit CBucket<64, 4096, 0> g_layoutPool;

TEST(Bucket, PagesHandOutTheirHighestFreeElementFirst) {
    using Pool = CBucket<64, 4096, 0>;
    static_assert(Pool::kElementsPerPage == 63);
    static_assert(Pool::kPageBlockBytes == 4096 + 64 + Pool::kHeadBytes);
    std::vector<char*> taken;
    while (g_layoutPool.FreeCount() > 0)
        taken.push_back(static_cast<char*>(g_layoutPool.Alloc(false)));

    // The next request makes a page and hands its elements out from the top down.
    std::vector<char*> page;
    for (size_t i = 0; i < Pool::kElementsPerPage; ++i)
        page.push_back(static_cast<char*>(g_layoutPool.Alloc(false)));
    EXPECT_EQ(g_layoutPool.FreeCount(), 0);
    for (size_t i = 0; i < page.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(page[i]) % 64, 0u);
        if (i > 0) {
            EXPECT_EQ(page[i - 1] - page[i], 64);
        }
        // Fresh elements hold the page's fill.
        EXPECT_TRUE(AllBytes(page[i], 0, 64, 0x78)) << i;
    }
    const int32_t inUse = g_layoutPool.InUseCount();
    EXPECT_GE(inUse, static_cast<int32_t>(page.size()));

    // Freed elements come back first; a block of no page of this pool is refused, and so is an
    // address inside an element.
    EXPECT_TRUE(g_layoutPool.Free(page[10]));
    EXPECT_EQ(g_layoutPool.Alloc(true), page[10]);
    EXPECT_TRUE(AllBytes(page[10], 0, 64, 0));
    int onStack = 0;
    void* pooled = MemoryManager::Alloc(64, __FILE__, __LINE__, false);
    EXPECT_FALSE(g_layoutPool.Free(&onStack));
    EXPECT_FALSE(g_layoutPool.Free(pooled));
    EXPECT_FALSE(g_layoutPool.Free(page[3] + 8));
    EXPECT_EQ(g_layoutPool.InUseCount(), inUse);
    MemoryManager::Free(pooled);

    // Elements freed in a scattered order are handed out again from the top down.
    std::vector<char*> scattered = page;
    std::shuffle(scattered.begin(), scattered.end(), std::mt19937(5));
    for (char* p : scattered)
        EXPECT_TRUE(g_layoutPool.Free(p));
    for (size_t i = 0; i < page.size(); ++i)
        EXPECT_EQ(g_layoutPool.Alloc(false), page[i]) << i;

    for (char* p : page)
        EXPECT_TRUE(g_layoutPool.Free(p));
    for (char* p : taken)
        EXPECT_TRUE(g_layoutPool.Free(p));
    EXPECT_EQ(g_layoutPool.InUseCount(), 0);
    const int64_t checked = g_BucketCheckedCount.load();
    g_layoutPool.Validate();
    EXPECT_EQ(g_BucketCheckedCount.load() - checked, g_layoutPool.FreeCount());
    EXPECT_FALSE(g_BucketCorrupt.load());
}

TEST_F(MemoryManagerTest, ReAllocKeepsContentsAndZeroFillsGrowth) {
    void* p = MemoryManager::Alloc(10, __FILE__, __LINE__, true);
    Fill(p, 10, 1);
    // 16 is the element size: the block stays.
    EXPECT_EQ(MemoryManager::ReAlloc(p, 16, __FILE__, __LINE__), p);
    Fill(p, 16, 1);
    // Any other size moves it, even to an element of the same size.
    void* moved = MemoryManager::ReAlloc(p, 12, __FILE__, __LINE__);
    EXPECT_NE(moved, p);
    EXPECT_EQ(PoolOf(moved), 16u);
    EXPECT_TRUE(HoldsFill(moved, 12, 1));
    EXPECT_TRUE(AllBytes(moved, 12, 16, 0));

    void* grown = MemoryManager::ReAlloc(moved, 1000, __FILE__, __LINE__);
    EXPECT_TRUE(MemoryManager::IsAllocated(grown));
    EXPECT_TRUE(HoldsFill(grown, 12, 1));
    EXPECT_TRUE(AllBytes(grown, 12, 1000, 0));
    Fill(grown, 1000, 5);
    EXPECT_EQ(MemoryManager::ReAlloc(grown, 1000, __FILE__, __LINE__), grown);
    void* shrunk = MemoryManager::ReAlloc(grown, 300, __FILE__, __LINE__);
    EXPECT_EQ(PoolOf(shrunk), 512u);
    EXPECT_TRUE(HoldsFill(shrunk, 300, 5));

    void* held = shrunk;
    EXPECT_EQ(MemoryManager::ReAllocPtr(&held, 40, __FILE__, __LINE__), held);
    EXPECT_EQ(PoolOf(held), 64u);
    EXPECT_TRUE(HoldsFill(held, 40, 5));
    EXPECT_EQ(MemoryManager::ReAlloc(held, 0, __FILE__, __LINE__), nullptr);

    void* fresh = MemoryManager::ReAlloc(nullptr, 20, __FILE__, __LINE__);
    EXPECT_EQ(PoolOf(fresh), 32u);
    EXPECT_TRUE(AllBytes(fresh, 0, 32, 0));
    MemoryManager::Free(fresh);
}

TEST_F(MemoryManagerTest, NewYieldsZeroFilledMemory) {
    for (size_t size : {24, 200, 16384, 700, 70000}) {
        SCOPED_TRACE(size);
        void* dirty = MemoryManager::AllocUncleared(size);
        std::memset(dirty, 0xab, size);
        MemoryManager::Free(dirty);
        void* p = ::operator new(size);
        // A pool hands the dirty element straight back; new must have cleared it.
        if (PoolOf(p) != 0) {
            EXPECT_EQ(p, dirty);
        }
        EXPECT_TRUE(AllBytes(p, 0, size, 0));
        std::memset(p, 0xcd, size);
        ::operator delete(p, size);
    }
    auto* array = new unsigned char[3000];
    EXPECT_TRUE(AllBytes(array, 0, 3000, 0));
    delete[] array;

    for (size_t alignment : {32, 64, 4096}) {
        void* aligned = ::operator new(100, std::align_val_t(alignment));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % alignment, 0u);
        EXPECT_TRUE(AllBytes(aligned, 0, 100, 0));
        ::operator delete(aligned, std::align_val_t(alignment));
    }

    void* empty1 = ::operator new(0);
    void* empty2 = ::operator new(0);
    EXPECT_NE(empty1, nullptr);
    EXPECT_NE(empty1, empty2);
    ::operator delete(empty1);
    ::operator delete(empty2);
}

TEST_F(MemoryManagerTest, IsAllocatedKnowsLargeBlocksOnly) {
    void* large = MemoryManager::Alloc(600, __FILE__, __LINE__, false);
    void* small = MemoryManager::Alloc(16, __FILE__, __LINE__, false);
    void* aligned = MemoryManager::AllocAligned(1000, 256, __FILE__, __LINE__);
    EXPECT_TRUE(MemoryManager::IsAllocated(large));
    EXPECT_FALSE(MemoryManager::IsAllocated(small));
    EXPECT_TRUE(MemoryManager::IsAllocated(aligned));
    EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));
    MemoryManager::Free(large);
    MemoryManager::Free(small);
    MemoryManager::Free(aligned);
}

TEST_F(MemoryManagerTest, AlignedBlocks) {
    // 40 + 127 bytes come from the 256-byte pool, aligned by the element itself.
    void* pooled = MemoryManager::AllocAligned(40, 128, __FILE__, __LINE__);
    EXPECT_EQ(PoolOf(pooled), 256u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pooled) % 256, 0u);
    MemoryManager::Free(pooled);

    EXPECT_EQ(MemoryManager::AllocAligned(0, 128, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(100, 48, __FILE__, __LINE__), nullptr);

    for (uint64_t alignment : {128, 4096, 65536}) {
        SCOPED_TRACE(alignment);
        auto* p = static_cast<unsigned char*>(
            MemoryManager::AllocAligned(1000, alignment, __FILE__, __LINE__));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(PoolOf(p), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_TRUE(MemoryManager::IsAllocated(p));
        // Marked with the distance to the block under it, unless that block happened to be
        // aligned already: then the words before it are the header's zero bytes.
        uint32_t marker[2];
        std::memcpy(marker, p - 8, 8);
        if (marker[0] != 0) {
            EXPECT_EQ(marker[0], 0x1234abcdu);
            EXPECT_EQ(marker[1] & 0x80000000u, 0x80000000u);
            EXPECT_LT(marker[1] & 0x7fffffffu, alignment);
        }
        Fill(p, 1000, 9);
        // Resizing keeps the contents of an aligned block, up to the end of the block under it.
        void* resized = MemoryManager::ReAlloc(p, 3000, __FILE__, __LINE__);
        EXPECT_TRUE(HoldsFill(resized, 1000, 9));
        EXPECT_TRUE(AllBytes(resized, 1000 + alignment, 3000, 0));
        MemoryManager::Free(resized);
    }
}

TEST_F(MemoryManagerTest, FreeingAnAlignedBlockReleasesTheWholeBlock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C heap's totals are not kept under AddressSanitizer";
#else
    int64_t before, after, freeBytes, peak;
    Memory_GetUsage(before, freeBytes, peak);
    for (int i = 0; i < 64; ++i) {
        void* p = MemoryManager::AllocAligned(1 << 20, 4096, __FILE__, __LINE__);
        std::memset(p, 1, 1 << 20);
        MemoryManager::Free(p);
    }
    Memory_GetUsage(after, freeBytes, peak);
    EXPECT_LT(after - before, 8 << 20);
#endif
}

struct Figure {
    const char* name;
    int64_t value;
};

void CollectFigure(void* user, const char* name, int64_t value) {
    auto* figures = static_cast<std::vector<Figure>*>(user);
    figures->push_back({name, value});
}

// The lines of the memory figures, as the start-up console shows them.
std::string FigureLines(const std::vector<Figure>& figures) {
    const std::pair<const char*, const char*> texts[] = {
        {"totalUsed", "Total memory used = %lld (0x%08llx) bytes %.2fMB\n"},
        {"free", "Free memory = %lld (0x%08llx) bytes %.2fMB\n"},
        {"peakUsage", "Peak memory used = %lld (0x%08llx) bytes %.2fMB\n"}};
    std::string lines;
    for (const Figure& figure : figures)
        for (const auto& [name, format] : texts)
            if (std::strcmp(figure.name, name) == 0)
                lines +=
                    Format(format, static_cast<long long>(figure.value),
                           static_cast<unsigned long long>(figure.value), figure.value / 1048576.0);
    return lines;
}

TEST_F(MemoryManagerTest, StatsGoToTheCallbackAndTheStartupConsole) {
    MemoryManager::Free(MemoryManager::Alloc(8, __FILE__, __LINE__, false));
    std::vector<Figure> figures;
    figures.reserve(8);
    CaptureConsole startup;
    ConsoleSwap swap(StartupConsole, &startup);
    const int64_t pools = MemoryManager::GetBucketUsage();
    MemoryManager::GetStats(CollectFigure, &figures, true);
    EXPECT_EQ(startup.text, "");
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_STREQ(figures[0].name, "totalUsed");
    EXPECT_STREQ(figures[1].name, "free");
    EXPECT_STREQ(figures[2].name, "peakUsage");
    EXPECT_EQ(figures[1].value, pools);
    EXPECT_GE(figures[2].value, figures[0].value);

    figures.clear();
    MemoryManager::GetStats(CollectFigure, &figures, false);
    EXPECT_EQ(startup.text, FigureLines(figures));
    EXPECT_NE(startup.text.find("Free memory = "), std::string::npos);

    startup.text.clear();
    MemoryManager::GetStats(nullptr, nullptr, false);
    EXPECT_NE(startup.text.find("Peak memory used = "), std::string::npos);
}

TEST_F(MemoryManagerTest, BucketUsageCountsFreeElements) {
    void* p = MemoryManager::Alloc(48, __FILE__, __LINE__, false);
    int64_t before = MemoryManager::GetBucketUsage();
    MemoryManager::Free(p);
    EXPECT_EQ(MemoryManager::GetBucketUsage() - before, 64);

    void* stack = g_VMStackBucket.Alloc(false);
    before = MemoryManager::GetBucketUsage();
    EXPECT_TRUE(g_VMStackBucket.Free(stack));
    EXPECT_EQ(MemoryManager::GetBucketUsage() - before, 32768);
}

// Small blocks freed by a thread wait on its own stacks, counted as free, and go back to their
// pools when it ends: a second thread doing the same work as a first (whose pages stay) leaves
// the free figure and the pools' own free lists as it found them.
TEST_F(MemoryManagerTest, AThreadsFreedBlocksGoBackToThePoolsWhenItEnds) {
    auto work = [] {
        std::array<void*, 500> blocks;
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = MemoryManager::Alloc(uint64_t{8} << (i % 7), __FILE__, __LINE__, true);
        for (void* p : blocks)
            MemoryManager::Free(p);
    };
    void* probe = MemoryManager::Alloc(64, __FILE__, __LINE__, false);
    auto* pool64 = static_cast<CBucket<64, 524288, 1>*>(PageTable_Find(probe));
    MemoryManager::Free(probe);
    std::thread(work).join();
    const int64_t before = MemoryManager::GetBucketUsage();
    const int32_t pooled = pool64->FreeCount();
    std::thread(work).join();
    EXPECT_EQ(MemoryManager::GetBucketUsage(), before);
    EXPECT_EQ(pool64->FreeCount(), pooled);
}

TEST_F(MemoryManagerTest, OutOfMemoryReportsTheFiguresAndFails) {
    // Without a game's names the error is shown, not thrown.
    Variable_FreeNameTables();
    MemoryManager::Free(MemoryManager::Alloc(8, __FILE__, __LINE__, false));
    CaptureConsole startup;
    CaptureConsole runner;
    ConsoleSwap swapStartup(StartupConsole, &startup);
    ConsoleSwap swapRunner(RunnerConsole, &runner);
    // An absurd size, one whose header would overflow, and an overflowing array.
    const uint64_t sizes[] = {kAbsurdSize, UINT64_MAX - 8, UINT64_MAX};
    for (uint64_t size : sizes) {
        SCOPED_TRACE(size);
        startup.text.clear();
        runner.text.clear();
        ErrorCapture_Reset();
        void* p = size == UINT64_MAX
                      ? MemoryManager::AllocArray(uint64_t{1} << 40, uint64_t{1} << 40)
                      : MemoryManager::Alloc(size, __FILE__, __LINE__, false);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(ErrorText_Message(ErrorCapture_Last()),
                  Format("Memory allocation failed: Attempting to allocate %" PRIu64 " bytes\n",
                         size));
        // Each line must be exactly the text of its figure, and no figure is zero.
        std::vector<std::string> names;
        size_t at = 0;
        for (size_t end; (end = startup.text.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = startup.text.substr(at, end + 1 - at);
            size_t equals = line.find(" = ");
            ASSERT_NE(equals, std::string::npos) << line;
            names.push_back(line.substr(0, equals));
            long long value = std::stoll(line.substr(equals + 3));
            EXPECT_NE(value, 0);
            EXPECT_EQ(line,
                      Format("%s = %lld (0x%08llx) bytes %.2fMB\n", names.back().c_str(), value,
                             static_cast<unsigned long long>(value), value / 1048576.0));
        }
        EXPECT_EQ(at, startup.text.size());
        EXPECT_EQ(names, (std::vector<std::string>{"Total memory used", "Free memory",
                                                   "Peak memory used"}));
    }

    // new throws, nothrow new answers null; aligned requests fail without a report.
    EXPECT_THROW(g_sink = ::operator new(kAbsurdSize), std::bad_alloc);
    g_sink = ::operator new(kAbsurdSize, std::nothrow);
    EXPECT_EQ(g_sink, nullptr);
    runner.text.clear();
    startup.text.clear();
    EXPECT_EQ(MemoryManager::AllocAligned(kAbsurdSize, 64, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(UINT64_MAX - 8, 64, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(runner.text + startup.text, "");
}

// Once the script runtime is up a report is a thrown script error; where none can be thrown
// (new, nothrow new, other threads) the failure text is printed as it is.
TEST_F(MemoryManagerTest, OutOfMemoryIsThrownOnlyWhereAScriptErrorCanBeTaken) {
    Variable_ResetNameTables(0, 0);
    CaptureConsole startup;
    CaptureConsole runner;
    ConsoleSwap swapStartup(StartupConsole, &startup);
    ConsoleSwap swapRunner(RunnerConsole, &runner);
    const std::string text =
        Format("Memory allocation failed: Attempting to allocate %" PRIu64 " bytes\n", kAbsurdSize);

    g_sink = ::operator new(kAbsurdSize, std::nothrow);
    EXPECT_EQ(g_sink, nullptr);
    EXPECT_EQ(runner.text, text);
    EXPECT_NE(startup.text.find("Total memory used = "), std::string::npos);
    runner.text.clear();
    EXPECT_THROW(g_sink = ::operator new(kAbsurdSize), std::bad_alloc);
    EXPECT_EQ(runner.text, text);
    runner.text.clear();
    std::thread([] {
        g_sink = MemoryManager::Alloc(kAbsurdSize, __FILE__, __LINE__, false);
    }).join();
    EXPECT_EQ(g_sink, nullptr);
    EXPECT_EQ(runner.text, text);
    runner.text.clear();

    EXPECT_EQ(ScriptError_Of(
                  [] { g_sink = MemoryManager::Alloc(kAbsurdSize, __FILE__, __LINE__, false); }),
              text);
    EXPECT_EQ(runner.text, "");
    Variable_FreeNameTables();
}

// Writes to standard error and, first, asks the 512-byte pool for a block.
struct PoolUsingConsole : tagIConsole {
    void Output(const char* format, ...) override {
        g_sink = MemoryManager::Alloc(512, __FILE__, __LINE__, false);
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

// Lets the process map only a little more than it has mapped already.
void LimitAddressSpace(uint64_t moreBytes) {
    unsigned long long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%llu", &pages), 1);
    std::fclose(statm);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    limit.rlim_cur = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + moreBytes;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
}

// A pool whose next page cannot be had reports once its lock is free: the report may use the
// same pool (here its console does), and the allocation fails instead of waiting for ever.
TEST_F(MemoryManagerTest, APoolThatCannotGrowReportsOutsideItsLock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            PoolUsingConsole console;
            StartupConsole = &console;
            RunnerConsole = &console;
            g_ErrorSwallow = true;
            // The 512-byte pool's pages are 2 MiB.
            LimitAddressSpace(uint64_t{1} << 20);
            int64_t blocks = 0;
            while (MemoryManager::Alloc(512, __FILE__, __LINE__, false))
                ++blocks;
            std::fprintf(stderr, "failed after %lld blocks\n", static_cast<long long>(blocks));
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "Total memory used = .*failed after");
}

// Under AddressSanitizer a block on a pool's free list cannot be read or written.
TEST_F(MemoryManagerTest, FreedPoolBlocksAreUnreadableUntilHandedOutAgain) {
#if !defined(RUNNER_POISON_POOLS)
    GTEST_SKIP() << "pools poison their free blocks only under AddressSanitizer";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint64_t size : {8, 64, 512, 16384}) {
        auto* p = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, true));
        EXPECT_EQ(__asan_region_is_poisoned(p, size), nullptr) << size;
        MemoryManager::Free(p);
        EXPECT_EQ(__asan_region_is_poisoned(p, size), p) << size;
        auto* again = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
        ASSERT_EQ(again, p) << size; // the block freed last is handed out first
        EXPECT_EQ(__asan_region_is_poisoned(again, size), nullptr) << size;
        MemoryManager::Free(again);
    }
    auto* freed = static_cast<volatile char*>(MemoryManager::Alloc(64, __FILE__, __LINE__, false));
    MemoryManager::Free(const_cast<char*>(freed));
    EXPECT_DEATH(freed[16] = 1, "use-after-poison");
#endif
}

TEST_F(MemoryManagerTest, ForeignPointersAreReportedAndLeftAlone) {
    auto* block =
        static_cast<unsigned char*>(MemoryManager::Alloc(1000, __FILE__, __LINE__, false));
    std::memset(block, 0x5a, 1000);
    void* foreign = block + 256;
    CaptureConsole runner;
    ConsoleSwap swap(RunnerConsole, &runner);
    EXPECT_FALSE(MemoryManager::IsAllocated(foreign));
    MemoryManager::Free(foreign);
    EXPECT_EQ(runner.text,
              Format("MemoryManager::Free: %p is not a block of the memory manager; it is not "
                     "freed\n",
                     foreign));
    EXPECT_TRUE(AllBytes(block, 0, 1000, 0x5a));

    runner.text.clear();
    MemoryManager::Free(block);
    MemoryManager::Free(nullptr);
    EXPECT_EQ(runner.text, "");
}

TEST_F(MemoryManagerTest, ResizingAForeignPointerStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(1000, __FILE__, __LINE__, true));
    EXPECT_DEATH(
        {
            StderrConsole console;
            RunnerConsole = &console;
            MemoryManager::ReAlloc(block + 256, 10, __FILE__, __LINE__);
        },
        "Why are we reallocing a block that we didn't alloc\\?!");
    MemoryManager::Free(block);
}

TEST_F(MemoryManagerTest, ValidateWalksEveryFreeList) {
    const uint64_t sizes[] = {8, 16, 32, 64, 128, 256, 512, 16384};
    for (uint64_t size : sizes) {
        void* p = MemoryManager::Alloc(size, __FILE__, __LINE__, false);
        CBucketBase* pool = PageTable_Find(p);
        ASSERT_NE(pool, nullptr);
        MemoryManager::Free(p);
        const int64_t checked = g_BucketCheckedCount.load();
        pool->Validate();
        EXPECT_GT(g_BucketCheckedCount.load(), checked) << size;
    }
    EXPECT_FALSE(g_BucketCorrupt.load());
}

constinit CBucket<32, 1024, 0> g_corruptPool;

// A block freed twice, and a chain of blocks whose link a stray write changed (as on a thread's
// stack), stop the process before the pool hands anything out twice.
TEST(Bucket, ACorruptPoolStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            StderrConsole console;
            RunnerConsole = &console;
            void* element = g_corruptPool.Alloc(false);
            g_corruptPool.Free(element);
            g_corruptPool.Free(element);
        },
        "Memory pool corrupt: block 0x[0-9a-f]+ is freed twice in the 32-byte pool");
    EXPECT_DEATH(
        {
            StderrConsole console;
            RunnerConsole = &console;
            void* chain = nullptr;
            ASSERT_EQ(g_corruptPool.TakeList(2, &chain), 2);
            int outside = 0;
            Bucket_Unpoison(chain, sizeof(void*)); // a stray write past the poisoning
            *static_cast<void**>(chain) = &outside;
            g_corruptPool.GiveList(chain, 2);
        },
        "Memory pool corrupt: block 0x[0-9a-f]+ lies outside every page of the 32-byte pool");
}

// One thread makes a page of the 16,384-byte pool every 15 blocks while others look blocks up:
// however the table grows and shifts under them, a look-up never misses a page.
TEST_F(MemoryManagerTest, LookupsStayRightWhileThePageTableGrows) {
    constexpr int kReaders = 3;
    constexpr int kBlocks = 100 * 15;
    std::vector<void*> blocks(kBlocks);
    std::atomic<int> published{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < kBlocks; ++i) {
            blocks[i] = MemoryManager::Alloc(16384, __FILE__, __LINE__, false);
            published.store(i + 1, std::memory_order_release);
        }
    });
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&, r] {
            std::mt19937 rng(r + 1);
            for (int n; (n = published.load(std::memory_order_acquire)) < kBlocks;) {
                if (n > 0 && PoolOf(blocks[rng() % n]) != 16384) ++wrong;
                void* small = MemoryManager::Alloc(24, __FILE__, __LINE__, false);
                if (PoolOf(small) != 32) ++wrong;
                MemoryManager::Free(small);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    for (void* block : blocks) {
        EXPECT_EQ(PoolOf(block), 16384u);
        MemoryManager::Free(block);
    }
}

TEST_F(MemoryManagerTest, ThreadsAllocateAndFreeEachOthersBlocks) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    constexpr int kBlocks = 300;
    const uint64_t sizes[] = {1,   7,   8,   12,  16,  24,  32,   40,   64,    100,
                              128, 200, 256, 300, 512, 513, 1000, 4000, 16384, 20000};
    struct Block {
        unsigned char* p;
        uint64_t size;
        unsigned seed;
    };
    std::vector<std::vector<Block>> slots(kThreads);
    std::barrier sync(kThreads);
    CaptureConsole runner;
    ConsoleSwap swap(RunnerConsole, &runner);
    std::atomic<int> damaged{0};

    auto worker = [&](int self) {
        std::mt19937 rng(self + 1);
        for (int round = 0; round < kRounds; ++round) {
            std::vector<Block>& mine = slots[self];
            for (int i = 0; i < kBlocks; ++i) {
                uint64_t size = sizes[rng() % std::size(sizes)];
                unsigned seed = static_cast<unsigned>(rng());
                void* p;
                switch (i % 4) {
                case 0:
                    p = MemoryManager::AllocAligned(size, 64, __FILE__, __LINE__);
                    break;
                case 1: {
                    p = MemoryManager::Alloc(size, __FILE__, __LINE__, true);
                    Fill(p, size, seed);
                    uint64_t resized = sizes[rng() % std::size(sizes)];
                    p = MemoryManager::ReAlloc(p, resized, __FILE__, __LINE__);
                    if (!HoldsFill(p, std::min(size, resized), seed)) ++damaged;
                    size = resized;
                    break;
                }
                default:
                    p = MemoryManager::Alloc(size, __FILE__, __LINE__, i % 2 == 0);
                    break;
                }
                Fill(p, size, seed);
                mine.push_back({static_cast<unsigned char*>(p), size, seed});
            }
            sync.arrive_and_wait();
            std::vector<Block>& theirs = slots[(self + 1) % kThreads];
            for (const Block& block : theirs) {
                if (!HoldsFill(block.p, block.size, block.seed)) ++damaged;
                MemoryManager::Free(block.p);
            }
            theirs.clear();
            sync.arrive_and_wait();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(worker, i);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(runner.text, "");
    for (uint64_t size : {8, 16, 32, 64, 128, 256, 512, 16384}) {
        void* p = MemoryManager::Alloc(size, __FILE__, __LINE__, false);
        MemoryManager::Free(p);
        PageTable_Find(p)->Validate();
    }
    EXPECT_FALSE(g_BucketCorrupt.load());
}

} // namespace
