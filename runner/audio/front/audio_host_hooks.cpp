// The runner's audio hooks: the memory manager, the C file functions, Mutex and CThread.
#include "runner/audio/front/audio_host_hooks.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/mutex.h"
#include "runner/core/threads/thread.h"

#include <cstring>
#include <new>

namespace {

// Adapts the runner's memory, mutex and thread classes to the plain function tables the audio
// layer calls through. Mutexes and threads cross that boundary as void pointers, created here,
// cast back in each call and deleted here. The thread table can be replaced at run time; the
// allocator and mutex tables are constant.
void* HostAlloc(size_t size) {
    return MemoryManager::Alloc(size, __FILE__, __LINE__, true);
}

void* HostAllocAligned(size_t alignment, size_t size) {
    // The manager takes size before alignment, the reverse of the hook's order.
    void* p = MemoryManager::AllocAligned(size, alignment, __FILE__, __LINE__);
    // The layer gets aligned blocks zeroed; a failed allocation is passed on as null.
    if (p) std::memset(p, 0, size);
    return p;
}

// The table has one free entry, so this receives blocks from both allocation hooks.
void HostFree(void* p) {
    MemoryManager::Free(p);
}

void* HostMutexCreate() {
    // Running out of memory gives a null lock rather than an exception.
    return new (std::nothrow) Mutex("");
}

void HostMutexDestroy(void* lock) {
    delete static_cast<Mutex*>(lock);
}

void HostMutexLock(void* lock) {
    static_cast<Mutex*>(lock)->Lock();
}

void HostMutexUnlock(void* lock) {
    static_cast<Mutex*>(lock)->Unlock();
}

// A CThread running the layer's entry; the CThread keeps the stop flag under its "TermMutex".
struct HostThread {
    CThread thread;
    // Entry and argument are set before the thread starts, so HostThreadMain reads them without a
    // lock.
    VVAL_ThreadEntry entry = nullptr;
    void* argument = nullptr;
};

int64_t HostThreadMain(void* user) {
    auto* t = static_cast<HostThread*>(user);
    t->entry(t->argument);
    return 0;
}

void HostThreadCreate(void** handle, VVAL_ThreadEntry entry, void* argument) {
    auto* t = new HostThread;
    t->entry = entry;
    t->argument = argument;
    *handle = t;
    // Started last, once the handle is stored and the fields are filled, because the new thread
    // may run at once.
    t->thread.Start(HostThreadMain, t, "", 1);
}

void HostThreadJoin(void* handle) {
    auto* t = static_cast<HostThread*>(handle);
    // The stop request must precede the wait, or an entry that loops until told to stop would
    // block it. The delete comes after the exit because the running thread still uses the object.
    t->thread.RequestStop();
    t->thread.WaitForExit();
    delete t;
}

void HostThreadSleep(int32_t milliseconds) {
    // Testing before the cast matters: -1 as unsigned would sleep for 4294967295 milliseconds.
    if (milliseconds > 0) Thread_Sleep(uint32_t(milliseconds));
}

bool HostThreadShouldStop(void* handle) {
    return static_cast<HostThread*>(handle)->thread.IsStopRequested();
}

constexpr VVAL_AllocatorHooks kAllocator{HostAlloc, HostAllocAligned, HostFree};
constexpr VVAL_MutexHooks kMutex{HostMutexCreate, HostMutexDestroy, HostMutexLock, HostMutexUnlock};
constexpr VVAL_ThreadHooks kThreads{HostThreadCreate, HostThreadJoin, HostThreadSleep,
                                    HostThreadShouldStop};

// A mutable copy, so that kThreads stays available to restore.
VVAL_ThreadHooks g_threads = kThreads;

} // namespace

const VVAL_AllocatorHooks& Audio_HostAllocatorHooks() {
    return kAllocator;
}

void Audio_GetFileHooks(VVAL_FileHooks* hooks) {
    // Paths are UTF-8 already, so the runner opens files as the layer itself would.
    *hooks = VVAL_DefaultFiles();
}

const VVAL_MutexHooks& Audio_HostMutexHooks() {
    return kMutex;
}

const VVAL_ThreadHooks& Audio_HostThreadHooks() {
    // Returns a reference to the current table, so a caller that keeps it sees later replacements.
    return g_threads;
}

void Audio_SetHostThreadHooks(const VVAL_ThreadHooks* hooks) {
    // The table is copied, so the caller's need not outlive the call.
    g_threads = hooks ? *hooks : kThreads;
}
