// The per-thread block stacks: plain thread-local data, constant-initialised and without a
// destructor like the rest of the allocator; a thread-exit key gives the blocks back. Each
// thread's stacks are on a list, so that statistics can count their blocks as free.
#include "runner/core/memory/thread_cache.h"

#include "runner/core/memory/bucket.h"

#include <pthread.h>

#include <atomic>

namespace {

// Blocks moved between a stack and its pool at once, and the most a stack holds: a full stack
// gives a batch back, so a thread that keeps allocating and freeing a few dozen blocks stays off
// the pool's lock.
constexpr int32_t kBatch = 32;
constexpr int32_t kLimit = 4 * kBatch;

struct CStack {
    CBucketBase* pool;
    void* head; // newest first, linked through the blocks' first words
    int32_t count;
    // The count as other threads' statistics read it; only the owner writes it.
    std::atomic<int32_t> shown;
};

struct CThreadStacks {
    CStack stacks[THREAD_CACHE_CLASSES];
    CThreadStacks* next;
    CThreadStacks* previous;
    bool listed;
};

constinit thread_local CThreadStacks t_mine = {};

pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;
pthread_key_t g_exitKey;
pthread_mutex_t g_listLock = PTHREAD_MUTEX_INITIALIZER;
CThreadStacks* g_list = nullptr;

void OnThreadExit(void*) {
    ThreadCache_Flush();
}

void MakeKey() {
    pthread_key_create(&g_exitKey, OnThreadExit);
}

// The first use on a thread, and any use after its stacks were given back at its end, lists
// the thread's stacks and asks for the flush at exit.
void Key() {
    if (t_mine.listed) return;
    pthread_once(&g_keyOnce, MakeKey);
    pthread_setspecific(g_exitKey, &t_mine);
    pthread_mutex_lock(&g_listLock);
    t_mine.next = g_list;
    t_mine.previous = nullptr;
    if (g_list) g_list->previous = &t_mine;
    g_list = &t_mine;
    pthread_mutex_unlock(&g_listLock);
    t_mine.listed = true;
}

void SetCount(CStack& stack, int32_t count) {
    stack.count = count;
    stack.shown.store(count, std::memory_order_relaxed);
}

void* Next(void* block) {
    Bucket_Unpoison(block, sizeof(void*));
    void* next = *static_cast<void**>(block);
    Bucket_Poison(block, sizeof(void*));
    return next;
}

} // namespace

void* ThreadCache_Alloc(CBucketBase& pool, int32_t sizeClass) {
    CStack& stack = t_mine.stacks[sizeClass];
    if (stack.count == 0) {
        Key();
        const int32_t taken = pool.TakeList(kBatch, &stack.head);
        if (taken == 0) return nullptr;
        stack.pool = &pool;
        SetCount(stack, taken);
    }
    void* block = stack.head;
    stack.head = Next(block);
    SetCount(stack, stack.count - 1);
    Bucket_Unpoison(block, pool.ElementSize());
    return block;
}

void ThreadCache_Free(CBucketBase& pool, int32_t sizeClass, void* p) {
    CStack& stack = t_mine.stacks[sizeClass];
    if (stack.count == 0) {
        Key();
        stack.pool = &pool;
    }
    *static_cast<void**>(p) = stack.head;
    Bucket_Poison(p, pool.ElementSize());
    stack.head = p;
    SetCount(stack, stack.count + 1);
    if (stack.count < kLimit) return;
    // The newest batch goes back: its blocks were just freed, so the walk to its end is short
    // and warm.
    void* last = p;
    for (int32_t i = 1; i < kBatch; ++i)
        last = Next(last);
    stack.head = Next(last);
    pool.GiveList(p, kBatch);
    SetCount(stack, kLimit - kBatch);
}

void ThreadCache_Flush() {
    for (CStack& stack : t_mine.stacks) {
        if (stack.count > 0) stack.pool->GiveList(stack.head, stack.count);
        stack.head = nullptr;
        SetCount(stack, 0);
    }
    if (!t_mine.listed) return;
    pthread_mutex_lock(&g_listLock);
    if (t_mine.previous)
        t_mine.previous->next = t_mine.next;
    else
        g_list = t_mine.next;
    if (t_mine.next) t_mine.next->previous = t_mine.previous;
    pthread_mutex_unlock(&g_listLock);
    t_mine.listed = false;
}

int64_t ThreadCache_FreeBytes() {
    int64_t bytes = 0;
    pthread_mutex_lock(&g_listLock);
    for (const CThreadStacks* thread = g_list; thread; thread = thread->next)
        for (int32_t c = 0; c < THREAD_CACHE_CLASSES; ++c)
            bytes += int64_t{thread->stacks[c].shown.load(std::memory_order_relaxed)} << (3 + c);
    pthread_mutex_unlock(&g_listLock);
    return bytes;
}
