// A standard allocator on the C library's malloc and free, so that a std container in a
// benchmark runs as it would in a program without the runtime's replacement operator new.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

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

// A std::unordered_map whose nodes and buckets come from malloc.
template <typename K, typename V, typename Hash = std::hash<K>, typename Equal = std::equal_to<K>>
using CHeapMap = std::unordered_map<K, V, Hash, Equal, CHeapAllocator<std::pair<const K, V>>>;

// A text on malloc, and a hash that finds it by any text without making one.
using CHeapString = std::basic_string<char, std::char_traits<char>, CHeapAllocator<char>>;
struct CHeapStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
