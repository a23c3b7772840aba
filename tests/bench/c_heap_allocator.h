// A standard allocator on the C library's malloc and free, so that a std container in a
// benchmark runs as it would in a program without the runtime's replacement operator new.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

template <typename T> struct CHeapAllocator {
    using value_type = T;

    CHeapAllocator() = default;
    template <typename U> CHeapAllocator(const CHeapAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }

    template <typename U> bool operator==(const CHeapAllocator<U>&) const { return true; }
    template <typename U> bool operator!=(const CHeapAllocator<U>&) const { return false; }
};
