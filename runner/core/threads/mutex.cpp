// Mutex on a recursive lock from the C heap, so it works before and after the memory manager.
// Lock spins up to 1024 tries before it blocks.
#include "runner/core/threads/mutex.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

constexpr int kSpinCount = 1024;

std::recursive_mutex* Section(void* p) {
    return static_cast<std::recursive_mutex*>(p);
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

Mutex::Mutex(const char*) {
    void* block = std::malloc(sizeof(std::recursive_mutex));
    if (!block) std::abort();
    m_section = new (block) std::recursive_mutex();
}

Mutex::~Mutex() {
    Section(m_section)->~recursive_mutex();
    std::free(m_section);
}

bool Mutex::Lock() {
    std::recursive_mutex* section = Section(m_section);
    for (int i = 0; i < kSpinCount; ++i) {
        if (section->try_lock()) return true;
        CpuRelax();
    }
    section->lock();
    return true;
}

void Mutex::Unlock() {
    Section(m_section)->unlock();
}
