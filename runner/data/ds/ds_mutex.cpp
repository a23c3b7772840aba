// DsMutex, created on first use.
#include "runner/data/ds/ds_mutex.h"

#include "runner/core/threads/mutex.h"

namespace {

Mutex* DsMutex() {
    // Never destroyed: containers may be touched by threads until the process ends.
    static Mutex* mutex = new Mutex("DsMutex");
    return mutex;
}

} // namespace

void DsMutex_Lock() {
    DsMutex()->Lock();
}

void DsMutex_Unlock() {
    DsMutex()->Unlock();
}
