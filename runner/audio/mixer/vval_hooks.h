// The audio layer's four process-wide hook tables (memory, files, locks, threads), so that the
// layer never calls the runner's services directly.
#pragma once

#include <cstddef>
#include <cstdint>

struct VVAL_AllocatorHooks {
    void* (*alloc)(size_t size);
    void* (*allocAligned)(size_t alignment, size_t size);
    void (*free)(void* p);
};

struct VVAL_FileHooks {
    // Opens the path, then calls onOpened(handle, user) or onFailed(user) and returns its result.
    int (*open)(const char* path, void* user, int (*onOpened)(void* handle, void* user),
                int (*onFailed)(void* user));
    void (*close)(void* handle);
    size_t (*read)(void* dest, size_t size, size_t count, void* handle);
    int (*seek)(void* handle, int64_t offset, int origin);
    int64_t (*tell)(void* handle);
};

struct VVAL_MutexHooks {
    void* (*create)();
    void (*destroy)(void* lock);
    void (*lock)(void* lock);
    void (*unlock)(void* lock);
};

using VVAL_ThreadEntry = void (*)(void* argument);

struct VVAL_ThreadHooks {
    void (*create)(void** handle, VVAL_ThreadEntry entry, void* argument);
    void (*join)(void* handle);
    void (*sleep)(int32_t milliseconds);
    bool (*shouldStop)(void* handle);
};

// Each setter installs a complete table, or the defaults when given none: 0. A table with an
// empty entry changes nothing: 1.
int VVAL_SetAllocatorHooks(const VVAL_AllocatorHooks* hooks);
int VVAL_SetFileHooks(const VVAL_FileHooks* hooks);
int VVAL_SetMutexHooks(const VVAL_MutexHooks* hooks);
int VVAL_SetThreadHooks(const VVAL_ThreadHooks* hooks);

const VVAL_AllocatorHooks& VVAL_Allocator();
const VVAL_FileHooks& VVAL_Files();
// The C file functions the layer uses when no file hooks are installed.
const VVAL_FileHooks& VVAL_DefaultFiles();

void* VVAL_Alloc(size_t size);
void VVAL_Free(void* p);

void VVAL_MutexCreate(void** holder);
void VVAL_MutexDestroy(void** holder);
void VVAL_MutexLock(void** holder);
void VVAL_MutexUnlock(void** holder);

// Empties the holder, then starts the thread into it.
void VVAL_ThreadCreate(void** holder, VVAL_ThreadEntry entry, void* argument);
// Asks the held thread to stop, waits for it and empties the holder; nothing when empty.
void VVAL_ThreadJoin(void** holder);
void VVAL_ThreadHandleRelease(void** holder);
void VVAL_ThreadSleep(int32_t milliseconds);
// False for an empty holder.
bool VVAL_ThreadShouldStop(void** holder);
