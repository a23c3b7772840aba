// CBucket: a pool of fixed-size blocks carved from pages that are never given back. Each page
// keeps a map of its free elements and hands out the highest free one first, so that blocks
// freed in any order are taken again in address order and a container that grows after a bulk
// free gets neighbouring blocks, as it would from fresh pages. Registered pools (the memory
// manager's) enter their pages in the page table; stand-alone pools find their blocks by
// searching their own pages.
#pragma once

#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/page_table.h"
#include "runner/core/threads/srw_lock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class CBucketBase {
  public:
    // Checks that every page's map agrees with its free count and the pool's; stops the process
    // when one does not.
    virtual void Validate() = 0;
    virtual uint32_t ElementSize() const = 0;
    // Takes a block back; false when the block is not one of this pool's.
    virtual bool Free(void* p) = 0;
    // Up to count free blocks in one locking, as a chain linked through their first words in
    // the order they are handed out and still poisoned: its head, and how many (0 when no page
    // can be made).
    virtual int32_t TakeList(int32_t count, void** head) = 0;
    // A chain of count blocks of this pool, linked and poisoned as TakeList gives them, back in
    // one locking.
    virtual void GiveList(void* head, int32_t count) = 0;

  protected:
    constexpr CBucketBase() = default;
    ~CBucketBase() = default;
};

// Free elements checked by Validate, over every pool.
extern std::atomic<int64_t> g_BucketCheckedCount;
// Set when a pool finds itself corrupt: a block given back that lies outside every page of the
// pool, a block freed twice, or a page whose map disagrees with its count.
extern std::atomic<bool> g_BucketCorrupt;

// Sets the corruption flag, prints "Memory pool corrupt: <what> <address> <fault> the <size>-byte
// pool" and stops the process.
[[noreturn]] void Bucket_ReportCorrupt(uint32_t elementSize, const char* what, const void* address,
                                       const char* fault);

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUNNER_POISON_POOLS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RUNNER_POISON_POOLS 1
#endif

#if defined(RUNNER_POISON_POOLS)
// Under AddressSanitizer free blocks are unreadable, so a use after free inside a pool is seen.
void Bucket_Poison(void* p, size_t bytes);
void Bucket_Unpoison(void* p, size_t bytes);
#else
inline void Bucket_Poison(void*, size_t) {}
inline void Bucket_Unpoison(void*, size_t) {}
#endif

template <size_t kElementSize, size_t kPageBytes, int kRegistered>
class alignas(64) CBucket final : public CBucketBase {
    static_assert(kElementSize >= sizeof(void*) && (kElementSize & (kElementSize - 1)) == 0,
                  "elements hold the chain link and are aligned to their size");
    static_assert(kPageBytes % kElementSize == 0 && kPageBytes / kElementSize >= 2);

  public:
    static constexpr size_t kElementsPerPage = kPageBytes / kElementSize - 1;

  private:
    static constexpr size_t kMapWords = (kElementsPerPage + 63) / 64;

    // The head of a page block; the elements follow it.
    struct Page {
        Page* previous;    // the pool's page made before this one
        CBucketBase* pool; // the second word: the page table reads it
        Page* nextReady;   // the next page with free elements
        int32_t freeCount;
        int32_t top;             // no map word above this one has a free element
        bool ready;              // on the pool's list of pages with free elements
        uint64_t map[kMapWords]; // a set bit: a free element
    };

  public:
    static constexpr size_t kHeadBytes = (sizeof(Page) + 15) / 16 * 16;
    // A page block: the page's head, then the elements.
    static constexpr size_t kPageBlockBytes = kPageBytes + kElementSize + kHeadBytes;
    static constexpr unsigned char kFillByte = 0x78;

    constexpr CBucket() = default;

    // A block, zero-filled when clear is set; null, unreported, when no page can be made: the
    // caller reports once the lock is free.
    void* Alloc(bool clear) {
        void* p;
        {
            SRWLockGuard guard(m_lock);
            if (!m_ready && !MakePage()) return nullptr;
            p = TakeFrom(m_ready);
            Add(m_freeCount, -1);
            Add(m_inUse, 1);
        }
        Bucket_Unpoison(p, kElementSize);
        if (clear) std::memset(p, 0, kElementSize);
        return p;
    }

    bool Free(void* p) override {
        SRWLockGuard guard(m_lock);
        Page* page = PageOf(p);
        if (!page) return false;
        Bucket_Poison(p, kElementSize);
        GiveTo(page, p);
        Add(m_freeCount, 1);
        Add(m_inUse, -1);
        return true;
    }

    int32_t TakeList(int32_t count, void** head) override {
        SRWLockGuard guard(m_lock);
        if (!m_ready && !MakePage()) return 0;
        void* first = TakeFrom(m_ready);
        void* last = first;
        int32_t taken = 1;
        for (; taken < count && m_ready; ++taken) {
            void* next = TakeFrom(m_ready);
            SetLink(last, next);
            last = next;
        }
        SetLink(last, nullptr);
        Add(m_freeCount, -taken);
        Add(m_inUse, taken);
        *head = first;
        return taken;
    }

    void GiveList(void* head, int32_t count) override {
        SRWLockGuard guard(m_lock);
        void* p = head;
        for (int32_t i = 0; i < count; ++i) {
            void* next = Link(p);
            Page* page = PageOf(p);
            if (!page) Bucket_ReportCorrupt(kElementSize, "block", p, "lies outside every page of");
            GiveTo(page, p);
            p = next;
        }
        Add(m_freeCount, count);
        Add(m_inUse, -count);
    }

    void Validate() override {
        SRWLockGuard guard(m_lock);
        int64_t free = 0;
        for (Page* page = m_pages; page; page = page->previous) {
            int32_t bits = 0;
            for (uint64_t word : page->map)
                bits += __builtin_popcountll(word);
            const uint64_t last = page->map[kMapWords - 1];
            if (bits != page->freeCount ||
                (kElementsPerPage % 64 != 0 && last >> (kElementsPerPage % 64) != 0))
                Bucket_ReportCorrupt(kElementSize, "page", page,
                                     "has a map that disagrees with its free count in");
            free += bits;
            g_BucketCheckedCount.fetch_add(bits, std::memory_order_relaxed);
        }
        if (free != FreeCount())
            Bucket_ReportCorrupt(kElementSize, "pool", this,
                                 "counts other free elements than its pages in");
    }

    uint32_t ElementSize() const override { return kElementSize; }

    // Free elements; readable without the lock.
    int32_t FreeCount() const { return m_freeCount.load(std::memory_order_relaxed); }
    // Elements handed out; readable without the lock.
    int32_t InUseCount() const { return m_inUse.load(std::memory_order_relaxed); }

  private:
    // The counters change only under the lock; they are atomic so that statistics can read
    // them at any time, even from inside this pool's own page allocation.
    static void Add(std::atomic<int32_t>& counter, int32_t delta) {
        counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    static char* FirstElement(Page* page) {
        uintptr_t first = reinterpret_cast<uintptr_t>(page) + kHeadBytes + kElementSize;
        return reinterpret_cast<char*>(first & ~uintptr_t(kElementSize - 1));
    }

    // The link of a chained block, read and written through its poisoning.
    static void* Link(void* p) {
        Bucket_Unpoison(p, sizeof(void*));
        void* next = *static_cast<void**>(p);
        Bucket_Poison(p, sizeof(void*));
        return next;
    }

    static void SetLink(void* p, void* next) {
        Bucket_Unpoison(p, sizeof(void*));
        *static_cast<void**>(p) = next;
        Bucket_Poison(p, sizeof(void*));
    }

    // Under the lock: the page's highest free element, off the ready list once it has no more.
    void* TakeFrom(Page* page) {
        int32_t w = page->top;
        while (page->map[w] == 0)
            --w;
        page->top = w;
        const int32_t bit = 63 - __builtin_clzll(page->map[w]);
        page->map[w] &= ~(uint64_t{1} << bit);
        if (--page->freeCount == 0) {
            m_ready = page->nextReady;
            page->ready = false;
        }
        return FirstElement(page) + (size_t(w) * 64 + size_t(bit)) * kElementSize;
    }

    // Under the lock: the element is free again; a page that was full goes to the ready list's
    // head, so that its element is taken next.
    void GiveTo(Page* page, void* p) {
        const size_t index = size_t(static_cast<char*>(p) - FirstElement(page)) / kElementSize;
        const auto w = int32_t(index / 64);
        const uint64_t bit = uint64_t{1} << (index % 64);
        if (page->map[w] & bit) Bucket_ReportCorrupt(kElementSize, "block", p, "is freed twice in");
        page->map[w] |= bit;
        if (w > page->top) page->top = w;
        ++page->freeCount;
        if (!page->ready) {
            page->ready = true;
            page->nextReady = m_ready;
            m_ready = page;
        }
    }

    // The page whose elements hold the block, or null.
    Page* PageOf(const void* p) const {
        if (kRegistered) {
            Page* page = static_cast<Page*>(PageTable_FindPage(p));
            if (!page || page->pool != this) return nullptr;
            return HoldsElement(page, p) ? page : nullptr;
        }
        for (Page* page = m_pages; page; page = page->previous)
            if (HoldsElement(page, p)) return page;
        return nullptr;
    }

    static bool HoldsElement(Page* page, const void* p) {
        const auto address = reinterpret_cast<uintptr_t>(p);
        const auto first = reinterpret_cast<uintptr_t>(FirstElement(page));
        return address >= first && address < first + kElementsPerPage * kElementSize &&
               (address - first) % kElementSize == 0;
    }

    // Under the lock. Every element of a new page is free, the elements filled with the fill byte.
    bool MakePage() {
        auto* block = static_cast<char*>(MemoryManager::AllocPage(kPageBlockBytes));
        if (!block) return false;
        std::memset(block + kHeadBytes, kFillByte, kPageBlockBytes - kHeadBytes);
        auto* page = reinterpret_cast<Page*>(block);
        page->pool = this;
        if (kRegistered && !PageTable_Insert(block, kPageBlockBytes)) {
            MemoryManager::Free(block, true);
            return false;
        }
        for (uint64_t& word : page->map)
            word = ~uint64_t{0};
        if (kElementsPerPage % 64 != 0)
            page->map[kMapWords - 1] = (uint64_t{1} << (kElementsPerPage % 64)) - 1;
        page->freeCount = static_cast<int32_t>(kElementsPerPage);
        page->top = static_cast<int32_t>(kMapWords - 1);
        page->previous = m_pages;
        m_pages = page;
        page->ready = true;
        page->nextReady = m_ready;
        m_ready = page;
        Bucket_Poison(FirstElement(page), kElementsPerPage * kElementSize);
        Add(m_freeCount, static_cast<int32_t>(kElementsPerPage));
        return true;
    }

    Page* m_pages = nullptr;
    Page* m_ready = nullptr;
    std::atomic<int32_t> m_inUse{0};
    std::atomic<int32_t> m_freeCount{0};
    SRWLock m_lock;
};
