// The memory-manager lock, created on first use.
#include "runner/core/memory_manager_mutex.h"

#include "runner/core/mutex.h"

namespace {

Mutex& TheMutex() {
    static Mutex mutex("MemoryManagerMutex");
    return mutex;
}

} // namespace

void MemoryManagerMutex_Lock() {
    TheMutex().Lock();
}

void MemoryManagerMutex_Unlock() {
    TheMutex().Unlock();
}
