// ArraySort_Cells: a merge sort of value cells by a three-way comparison. It stays in bounds
// whatever the comparison answers, and the cells are written back only once sorted.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/core/values/rvalue.h"

// Compare(a, b) below 0 puts a before b. Cells move bitwise; no count changes.
template <typename Compare> void ArraySort_Cells(RValue* cells, int32_t n, Compare&& compare) {
    if (n < 2) return;
    const size_t bytes = sizeof(RValue) * static_cast<size_t>(n);
    std::vector<RValue> from(static_cast<size_t>(n));
    std::vector<RValue> to(static_cast<size_t>(n));
    std::memcpy(static_cast<void*>(from.data()), cells, bytes);
    for (int64_t width = 1; width < n; width *= 2) {
        for (int64_t left = 0; left < n; left += 2 * width) {
            auto middle = static_cast<int32_t>(left + width < n ? left + width : n);
            auto right = static_cast<int32_t>(middle + width < n ? middle + width : n);
            auto a = static_cast<int32_t>(left);
            int32_t b = middle, out = a;
            while (a < middle && b < right) {
                // The right cell goes first only when it orders strictly before the left one.
                bool takeRight = compare(&from[size_t(b)], &from[size_t(a)]) < 0;
                const RValue* next = takeRight ? &from[size_t(b++)] : &from[size_t(a++)];
                std::memcpy(static_cast<void*>(&to[size_t(out++)]), next, sizeof(RValue));
            }
            while (a < middle)
                std::memcpy(static_cast<void*>(&to[size_t(out++)]), &from[size_t(a++)],
                            sizeof(RValue));
            while (b < right)
                std::memcpy(static_cast<void*>(&to[size_t(out++)]), &from[size_t(b++)],
                            sizeof(RValue));
        }
        from.swap(to);
    }
    std::memcpy(static_cast<void*>(cells), from.data(), bytes);
}
