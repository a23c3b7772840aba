// cArray: a growable array of pointers with a virtual element release; the owning variants
// delete or free their elements.
#pragma once

#include "runner/core/memory/memory_manager.h"

#include <cstdint>

template <class T> class cArray {
  public:
    int64_t length = 0;
    T* items = nullptr;

    cArray() = default;
    virtual ~cArray() { Clear(); }
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    // Disposes of the element at index and stores null there; false when there is none.
    virtual bool ReleaseElement(int64_t index) {
        if (!Holds(index)) return false;
        items[index] = nullptr;
        return true;
    }

    // Releases every element and frees the storage.
    void Clear() {
        if (length == 0) return;
        for (int64_t i = 0; i < length; ++i)
            ReleaseElement(i);
        MM_FREE(items);
        items = nullptr;
        length = 0;
    }

    // Releases the elements beyond n, or adds null ones up to n.
    void SetLength(int64_t n) {
        if (n == length || n < 0) return;
        for (int64_t i = n; i < length; ++i)
            ReleaseElement(i);
        if (n > 0) {
            items = static_cast<T*>(MM_REALLOC(items, sizeof(T) * n));
            for (int64_t i = length; i < n; ++i)
                items[i] = nullptr;
        } else {
            MM_FREE(items);
            items = nullptr;
        }
        length = n;
    }

    T& operator[](int64_t index) { return items[index]; }

  protected:
    bool Holds(int64_t index) const { return items && index >= 0 && index < length; }
};

// Deletes its element objects.
template <class T> class cOwningArrayDelete : public cArray<T> {
  public:
    ~cOwningArrayDelete() override { this->Clear(); }

    bool ReleaseElement(int64_t index) override {
        if (!this->Holds(index)) return false;
        delete this->items[index];
        this->items[index] = nullptr;
        return true;
    }
};

// Frees its elements through the memory manager.
template <class T> class cOwningArrayFree : public cArray<T> {
  public:
    ~cOwningArrayFree() override { this->Clear(); }

    bool ReleaseElement(int64_t index) override {
        if (!this->Holds(index)) return false;
        MemoryManager::Free(this->items[index]);
        this->items[index] = nullptr;
        return true;
    }
};
