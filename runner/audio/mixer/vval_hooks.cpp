// The hook tables and their defaults on the standard library.
#include "runner/audio/mixer/vval_hooks.h"

#include "runner/core/threads/clock.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Memory from here must go back through DefaultFree, so the allocator entries are replaced as a
// set and not one by one.
void* DefaultAlloc(size_t size) {
    return std::malloc(size);
}

// The alignment is not honoured: callers only need the size.
void* DefaultAllocAligned(size_t, size_t size) {
    return std::malloc(size);
}

void DefaultFree(void* p) {
    std::free(p);
}

// Exactly one of the two callbacks runs, before this function returns, and its result is passed
// on. The open handle is handed to onOpened and is not closed here.
int DefaultFileOpen(const char* path, void* user, int (*onOpened)(void*, void*),
                    int (*onFailed)(void*)) {
    FILE* f = std::fopen(path, "rb");
    return f ? onOpened(f, user) : onFailed(user);
}

void DefaultFileClose(void* handle) {
    std::fclose(static_cast<FILE*>(handle));
}

// Returns the number of whole items read, not bytes, unless size is 1; a short count means end of
// file or an error.
size_t DefaultFileRead(void* dest, size_t size, size_t count, void* handle) {
    return std::fread(dest, size, count, static_cast<FILE*>(handle));
}

// Returns 0 on success. The origin is one of the C SEEK_ values.
int DefaultFileSeek(void* handle, int64_t offset, int origin) {
    return fseeko(static_cast<FILE*>(handle), offset, origin);
}

int64_t DefaultFileTell(void* handle) {
    return ftello(static_cast<FILE*>(handle));
}

// Recursive because the layer locks again while holding the lock: vvalListenerfv calls
// vvalListener3f inside its own lock scope. A replacement mutex must allow the same.
void* DefaultMutexCreate() {
    return new std::recursive_mutex;
}

void DefaultMutexDestroy(void* lock) {
    delete static_cast<std::recursive_mutex*>(lock);
}

void DefaultMutexLock(void* lock) {
    static_cast<std::recursive_mutex*>(lock)->lock();
}

void DefaultMutexUnlock(void* lock) {
    static_cast<std::recursive_mutex*>(lock)->unlock();
}

// The heap record behind a thread handle. The stop flag is atomic since the joining thread sets it
// while the running one polls it.
struct DefaultThread {
    std::thread thread;
    std::atomic<bool> stop{false};
};

void DefaultThreadCreate(void** handle, VVAL_ThreadEntry entry, void* argument) {
    auto* t = new DefaultThread;
    *handle = t;
    // Started only after the handle is stored, because the new thread may ask
    // VVAL_ThreadShouldStop about its holder at once.
    t->thread = std::thread(entry, argument);
}

// Stopping is cooperative: the flag is raised first, and the join then lasts until the entry
// function returns. An entry that does not poll the flag must end by itself.
void DefaultThreadJoin(void* handle) {
    auto* t = static_cast<DefaultThread*>(handle);
    t->stop.store(true);
    if (!t->thread.joinable())
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    // A thread that waits for itself would not finish, so this is reported as an error before the
    // join.
    if (t->thread.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    t->thread.join();
    delete t;
}

// Waits on the runner's clock, so a test clock paces the audio threads too.
void DefaultThreadSleep(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    CClock* clock = Clock_Get();
    int64_t now = clock->Now();
    int64_t wait = int64_t(milliseconds) * 1000;
    // Clock units are microseconds, so 5 ms adds 5000. Comparing against the maximum minus the
    // wait avoids signed overflow; a deadline past the range is held at the maximum.
    int64_t deadline = now > std::numeric_limits<int64_t>::max() - wait
                           ? std::numeric_limits<int64_t>::max()
                           : now + wait;
    clock->SleepUntil(deadline);
}

bool DefaultThreadShouldStop(void* handle) {
    return static_cast<DefaultThread*>(handle)->stop.load();
}

constexpr VVAL_AllocatorHooks kDefaultAllocator{DefaultAlloc, DefaultAllocAligned, DefaultFree};
constexpr VVAL_FileHooks kDefaultFiles{DefaultFileOpen, DefaultFileClose, DefaultFileRead,
                                       DefaultFileSeek, DefaultFileTell};
constexpr VVAL_MutexHooks kDefaultMutex{DefaultMutexCreate, DefaultMutexDestroy, DefaultMutexLock,
                                        DefaultMutexUnlock};
constexpr VVAL_ThreadHooks kDefaultThread{DefaultThreadCreate, DefaultThreadJoin,
                                          DefaultThreadSleep, DefaultThreadShouldStop};

// The live tables start as copies of the defaults. They are plain globals without a lock, so
// install hooks before the audio threads start, and before creating any memory, mutex or thread
// that the new table would later have to release.
VVAL_AllocatorHooks g_allocator = kDefaultAllocator;
VVAL_FileHooks g_files = kDefaultFiles;
VVAL_MutexHooks g_mutex = kDefaultMutex;
VVAL_ThreadHooks g_thread = kDefaultThread;

// Installs the table, or the defaults for none; a table with an empty entry is refused.
template <typename Table>
int Install(Table& target, const Table* hooks, const Table& defaults, bool complete) {
    // Tested before complete, which is also false for a null table: null means restore the
    // defaults, not refuse.
    if (!hooks) {
        target = defaults;
        return 0;
    }
    if (!complete) return 1;
    target = *hooks;
    return 0;
}

} // namespace

int VVAL_SetAllocatorHooks(const VVAL_AllocatorHooks* h) {
    // The leading h test keeps the entry checks from reading through a null pointer. The caller
    // works out completeness since the template does not know the entry names.
    return Install(g_allocator, h, kDefaultAllocator, h && h->alloc && h->allocAligned && h->free);
}

int VVAL_SetFileHooks(const VVAL_FileHooks* h) {
    return Install(g_files, h, kDefaultFiles,
                   h && h->open && h->close && h->read && h->seek && h->tell);
}

int VVAL_SetMutexHooks(const VVAL_MutexHooks* h) {
    return Install(g_mutex, h, kDefaultMutex, h && h->create && h->destroy && h->lock && h->unlock);
}

int VVAL_SetThreadHooks(const VVAL_ThreadHooks* h) {
    return Install(g_thread, h, kDefaultThread,
                   h && h->create && h->join && h->sleep && h->shouldStop);
}

const VVAL_AllocatorHooks& VVAL_Allocator() {
    return g_allocator;
}

// Stays the same whatever is installed, unlike VVAL_Files, which returns the live table.
const VVAL_FileHooks& VVAL_DefaultFiles() {
    return kDefaultFiles;
}

const VVAL_FileHooks& VVAL_Files() {
    return g_files;
}

void* VVAL_Alloc(size_t size) {
    return g_allocator.alloc(size);
}

void VVAL_Free(void* p) {
    g_allocator.free(p);
}

void VVAL_MutexCreate(void** holder) {
    *holder = g_mutex.create();
}

void VVAL_MutexDestroy(void** holder) {
    g_mutex.destroy(*holder);
}

void VVAL_MutexLock(void** holder) {
    g_mutex.lock(*holder);
}

void VVAL_MutexUnlock(void** holder) {
    g_mutex.unlock(*holder);
}

// An earlier handle in the holder is dropped without a join, so join it first.
void VVAL_ThreadCreate(void** holder, VVAL_ThreadEntry entry, void* argument) {
    *holder = nullptr;
    g_thread.create(holder, entry, argument);
}

void VVAL_ThreadJoin(void** holder) {
    if (!*holder) return;
    // The handle is dead after the join, so the holder is emptied; a second join then does nothing
    // and VVAL_ThreadShouldStop answers false.
    g_thread.join(*holder);
    *holder = nullptr;
}

// Releasing is a full join, so it blocks until the thread has ended.
void VVAL_ThreadHandleRelease(void** holder) {
    VVAL_ThreadJoin(holder);
}

void VVAL_ThreadSleep(int32_t milliseconds) {
    g_thread.sleep(milliseconds);
}

bool VVAL_ThreadShouldStop(void** holder) {
    return *holder && g_thread.shouldStop(*holder);
}
