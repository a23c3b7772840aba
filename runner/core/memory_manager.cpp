// Large-block path of the memory manager: every request is a C-heap block behind a 32-byte header.
#include "runner/core/memory_manager.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Hands out C-heap blocks with 32 extra bytes in front, where the requested size is kept, and
// gives callers the address just past that header. Freeing and resizing step back 32 bytes to
// reach it, so they may only be given a pointer that Alloc returned. Resizing allocates a new
// block, copies and frees the old one, and the shorter helpers all forward to these calls.
constexpr uint32_t kMagic1 = 0xdeadc0de;
constexpr uint32_t kMagic2 = 0xbaadb00b;

struct LargeHeader {
    uint64_t zero0;
    uint32_t size;
    uint32_t magic1;
    uint32_t magic2;
    uint32_t pad;
    uint64_t zero1;
};
// HeaderOf subtracts a literal 32 while Alloc steps over the header with h + 1, so the two agree
// only while the struct has exactly this size.
static_assert(sizeof(LargeHeader) == 32);

LargeHeader* HeaderOf(const void* p) {
    return reinterpret_cast<LargeHeader*>(static_cast<char*>(const_cast<void*>(p)) - 32);
}

} // namespace

void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear) {
    if (size == 0 || size + 32 < size) return nullptr;
    auto* h = static_cast<LargeHeader*>(std::malloc(size + 32));
    if (!h) return nullptr;
    *h = LargeHeader{0, static_cast<uint32_t>(size), kMagic1, kMagic2, 0, 0};
    void* p = h + 1;
    if (clear) std::memset(p, 0, size);
    return p;
}

void MemoryManager::Free(void* p, bool) {
    if (!p) return;
    std::free(HeaderOf(p));
}

void* MemoryManager::ReAlloc(void* p, uint64_t size, const char* file, int line) {
    if (!p) return Alloc(size, file, line, true);
    if (size == 0) {
        Free(p, true);
        return nullptr;
    }
    uint64_t old = HeaderOf(p)->size;
    if (old == size) return p;
    void* n = Alloc(size, file, line, true);
    if (!n) return nullptr;
    // Growing from 10 to 16 bytes copies 10 and leaves the last 6 zero from Alloc; shrinking from
    // 16 to 10 copies only the 10 that fit.
    std::memcpy(n, p, old < size ? old : size);
    Free(p, true);
    return n;
}

void* MemoryManager::ReAllocPtr(void** pp, uint64_t size, const char* file, int line) {
    *pp = ReAlloc(*pp, size, file, line);
    return *pp;
}

void* MemoryManager::AllocDefault(uint64_t size) { return Alloc(size, __FILE__, __LINE__, true); }
void MemoryManager::FreeDefault(void* p) { Free(p, false); }
void* MemoryManager::AllocArray(uint64_t count, uint64_t elementSize) {
    return Alloc(count * elementSize, __FILE__, __LINE__, true);
}
char* MemoryManager::StrDup(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* c = static_cast<char*>(Alloc(n, __FILE__, __LINE__, true));
    if (c) std::memcpy(c, text, n);
    return c;
}
void* MemoryManager::AllocUncleared(uint64_t size) { return Alloc(size, __FILE__, __LINE__, false); }
void* MemoryManager::ReAllocDefault(void* p, uint64_t size) {
    return ReAlloc(p, size, __FILE__, __LINE__);
}
