// Mutex on a recursive lock from the C heap, so it works before and after the memory manager.
#include "runner/core/mutex.h"

#include <cstdlib>
#include <mutex>
#include <new>

Mutex::Mutex(const char*) {
    void* block = std::malloc(sizeof(std::recursive_mutex));
    if (!block) std::abort();
    m_section = new (block) std::recursive_mutex();
}

Mutex::~Mutex() {
    static_cast<std::recursive_mutex*>(m_section)->~recursive_mutex();
    std::free(m_section);
}

bool Mutex::Lock() {
    static_cast<std::recursive_mutex*>(m_section)->lock();
    return true;
}

void Mutex::Unlock() { static_cast<std::recursive_mutex*>(m_section)->unlock(); }
