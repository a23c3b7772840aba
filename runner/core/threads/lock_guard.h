// LockGuard: holds a Mutex until the end of the scope (its destructor is the guard's release).
#pragma once

#include "runner/core/threads/mutex.h"

class LockGuard {
  public:
    // Locks the mutex; with a null mutex the guard does nothing.
    explicit LockGuard(Mutex* mutex) : m_mutex(mutex) {
        if (m_mutex) m_mutex->Lock();
    }
    ~LockGuard() {
        if (m_mutex) m_mutex->Unlock();
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    Mutex* m_mutex;
};
