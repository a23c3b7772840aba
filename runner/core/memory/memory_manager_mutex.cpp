// The memory manager's lock, created once even when two threads ask for it together.
#include "runner/core/memory/memory_manager_mutex.h"

#include "runner/core/threads/mutex.h"

#include <atomic>

namespace {

std::atomic<Mutex*> g_memoryManagerMutex{nullptr};

Mutex* Get() {
    Mutex* m = g_memoryManagerMutex.load(std::memory_order_acquire);
    if (m) return m;
    auto* made = new Mutex("MemoryManagerMutex");
    if (g_memoryManagerMutex.compare_exchange_strong(m, made, std::memory_order_acq_rel))
        return made;
    delete made;
    return m;
}

} // namespace

void MemoryManagerMutex_Create() {
    Get();
}

void MemoryManagerMutex_Lock() {
    Get()->Lock();
}

void MemoryManagerMutex_Unlock() {
    Get()->Unlock();
}
