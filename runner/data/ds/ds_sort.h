// An in-place quicksort for the containers: only swaps, three-way partitions, and every index
// bounded, so a comparison that is not a strict order (a tolerance, unlike kinds) can neither
// read outside the items nor lose one.
#pragma once

#include <cstdint>
#include <cstring>

template <class T> void DsSort_Swap(T* a, T* b) {
    if (a == b) return;
    unsigned char aside[sizeof(T)];
    std::memcpy(aside, static_cast<void*>(a), sizeof(T));
    std::memcpy(static_cast<void*>(a), static_cast<void*>(b), sizeof(T));
    std::memcpy(static_cast<void*>(b), aside, sizeof(T));
}

// compare(a, b): below 0 when a goes first, 0 for equal, above 0 when b goes first.
template <class T, class Compare> void DsSort_Quick(T* items, int32_t n, Compare compare) {
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (lo < hi) {
        DsSort_Swap(&items[lo], &items[lo + (hi - lo) / 2]);
        // items[lo] is the pivot until the partition ends; it moves only within [lt, i).
        int32_t lt = lo;
        int32_t i = lo + 1;
        int32_t gt = hi;
        while (i <= gt) {
            int32_t c = compare(items[i], items[lt]);
            if (c < 0) {
                DsSort_Swap(&items[lt], &items[i]);
                ++lt;
                ++i;
            } else if (c > 0) {
                DsSort_Swap(&items[i], &items[gt]);
                --gt;
            } else {
                ++i;
            }
        }
        // [lo, lt) before, [lt, gt] equal, (gt, hi] after: recurse into the smaller side.
        if (lt - lo < hi - gt) {
            DsSort_Quick(items + lo, lt - lo, compare);
            lo = gt + 1;
        } else {
            DsSort_Quick(items + gt + 1, hi - gt, compare);
            hi = lt - 1;
        }
    }
}
