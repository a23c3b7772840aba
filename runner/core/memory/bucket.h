// CBucket: a pool of fixed-size blocks carved from pages that are never given back.
// Registered pools (the memory manager's) enter their pages in the page table; stand-alone
// pools find their blocks by searching their own pages.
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
    // Checks that every free-list entry lies in one of the pool's pages; stops the process
    // when one does not.
    virtual void Validate() = 0;
    virtual uint32_t ElementSize() const = 0;
    // Takes a block back; false when the block is not one of this pool's.
    virtual bool Free(void* p) = 0;
    // Up to count free blocks in one locking, as a chain linked through their first words in
    // the free list's order and still poisoned: its head and tail, and how many (0 when no
    // page can be made).
    virtual int32_t TakeList(int32_t count, void** head, void** tail) = 0;
    // A chain of count blocks of this pool, linked and poisoned as TakeList gives them, back in
    // one locking.
    virtual void GiveList(void* head, void* tail, int32_t count) = 0;

  protected:
    constexpr CBucketBase() = default;
    ~CBucketBase() = default;
};

// Free-list entries checked by Validate, over every pool.
extern std::atomic<int64_t> g_BucketCheckedCount;
// Set when Validate finds a free-list entry outside every page of its pool.
extern std::atomic<bool> g_BucketCorrupt;

// Sets the corruption flag, prints what Validate found and stops the process.
[[noreturn]] void Bucket_ReportCorrupt(uint32_t elementSize, const void* entry);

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
                  "elements hold the free-list link and are aligned to their size");
    static_assert(kPageBytes % kElementSize == 0 && kPageBytes / kElementSize >= 2);

  public:
    static constexpr size_t kElementsPerPage = kPageBytes / kElementSize - 1;
    // A page block: previous-page link, owning pool, then the elements.
    static constexpr size_t kPageBlockBytes = kPageBytes + kElementSize + 16;
    static constexpr unsigned char kFillByte = 0x78;

    constexpr CBucket() = default;

    // A block, zero-filled when clear is set; null, unreported, when no page can be made: the
    // caller reports once the lock is free.
    void* Alloc(bool clear) {
        void* p;
        {
            SRWLockGuard guard(m_lock);
            if (!m_free && !MakePage()) return nullptr;
            p = m_free;
            Bucket_Unpoison(p, kElementSize);
            m_free = *static_cast<void**>(p);
            Add(m_freeCount, -1);
            Add(m_inUse, 1);
        }
        if (clear) std::memset(p, 0, kElementSize);
        return p;
    }

    bool Free(void* p) override {
        SRWLockGuard guard(m_lock);
        if (!kRegistered && !HoldsElement(p)) return false;
        *static_cast<void**>(p) = m_free;
        Bucket_Poison(p, kElementSize);
        m_free = p;
        Add(m_freeCount, 1);
        Add(m_inUse, -1);
        return true;
    }

    int32_t TakeList(int32_t count, void** head, void** tail) override {
        SRWLockGuard guard(m_lock);
        if (!m_free && !MakePage()) return 0;
        void* first = m_free;
        void* last = first;
        int32_t taken = 1;
        for (void* next; taken < count && (next = NextFree(last)); ++taken)
            last = next;
        m_free = NextFree(last);
        SetNextFree(last, nullptr);
        Add(m_freeCount, -taken);
        Add(m_inUse, taken);
        *head = first;
        *tail = last;
        return taken;
    }

    void GiveList(void* head, void* tail, int32_t count) override {
        SRWLockGuard guard(m_lock);
        SetNextFree(tail, m_free);
        m_free = head;
        Add(m_freeCount, count);
        Add(m_inUse, -count);
    }

    void Validate() override {
        SRWLockGuard guard(m_lock);
        for (void* entry = m_free; entry; entry = NextFree(entry)) {
            if (!InSomePage(entry)) {
                Bucket_ReportCorrupt(kElementSize, entry);
            }
            g_BucketCheckedCount.fetch_add(1, std::memory_order_relaxed);
        }
    }

    uint32_t ElementSize() const override { return kElementSize; }

    // Elements on the free list; readable without the lock.
    int32_t FreeCount() const { return m_freeCount.load(std::memory_order_relaxed); }
    // Elements handed out; readable without the lock.
    int32_t InUseCount() const { return m_inUse.load(std::memory_order_relaxed); }

  private:
    // The counters change only under the lock; they are atomic so that statistics can read
    // them at any time, even from inside this pool's own page allocation.
    static void Add(std::atomic<int32_t>& counter, int32_t delta) {
        counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    static char* FirstElement(char* page) {
        uintptr_t first = reinterpret_cast<uintptr_t>(page) + 16 + kElementSize;
        return reinterpret_cast<char*>(first & ~uintptr_t(kElementSize - 1));
    }

    static char* PreviousPage(char* page) { return *reinterpret_cast<char**>(page); }

    // The link of a free block, read through its poisoning.
    static void* NextFree(void* entry) {
        Bucket_Unpoison(entry, sizeof(void*));
        void* next = *static_cast<void**>(entry);
        Bucket_Poison(entry, sizeof(void*));
        return next;
    }

    static void SetNextFree(void* entry, void* next) {
        Bucket_Unpoison(entry, sizeof(void*));
        *static_cast<void**>(entry) = next;
        Bucket_Poison(entry, sizeof(void*));
    }

    // Under the lock. The new page's elements go on the free list in address order, so the
    // highest-addressed one is handed out first.
    bool MakePage() {
        auto* page = static_cast<char*>(MemoryManager::AllocPage(kPageBlockBytes));
        if (!page) return false;
        std::memset(page + 16, kFillByte, kPageBlockBytes - 16);
        *reinterpret_cast<CBucketBase**>(page + 8) = this;
        if (kRegistered && !PageTable_Insert(page, kPageBlockBytes)) {
            MemoryManager::Free(page, true);
            return false;
        }
        *reinterpret_cast<char**>(page) = m_pages;
        m_pages = page;
        char* element = FirstElement(page);
        for (size_t i = 0; i < kElementsPerPage; ++i, element += kElementSize) {
            *reinterpret_cast<void**>(element) = m_free;
            m_free = element;
        }
        Bucket_Poison(FirstElement(page), kElementsPerPage * kElementSize);
        Add(m_freeCount, static_cast<int32_t>(kElementsPerPage));
        return true;
    }

    bool HoldsElement(const void* p) const {
        auto address = reinterpret_cast<uintptr_t>(p);
        for (char* page = m_pages; page; page = PreviousPage(page)) {
            auto first = reinterpret_cast<uintptr_t>(FirstElement(page));
            if (address >= first && address < first + kElementsPerPage * kElementSize) return true;
        }
        return false;
    }

    bool InSomePage(const void* p) const {
        auto address = reinterpret_cast<uintptr_t>(p);
        for (char* page = m_pages; page; page = PreviousPage(page)) {
            auto start = reinterpret_cast<uintptr_t>(page) + 16;
            if (address >= start && address < start + kPageBytes) return true;
        }
        return false;
    }

    char* m_pages = nullptr;
    void* m_free = nullptr;
    std::atomic<int32_t> m_inUse{0};
    std::atomic<int32_t> m_freeCount{0};
    SRWLock m_lock;
};
