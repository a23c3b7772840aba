// The range convention of the _ext built-ins: an offset (negative counts from the end) and a
// signed length (negative walks backwards), both limited to a sequence of n items.
#pragma once

#include <cstdint>

struct RValue;

struct SequenceRange {
    int32_t start; // the first item walked
    int32_t count; // items walked
    int32_t step;  // 1 forwards, -1 backwards

    // The item of the k-th step.
    int32_t At(int32_t k) const { return start + step * k; }
    // The lowest item of the range.
    int32_t Lowest() const { return step > 0 ? start : start - count + 1; }
};

// The range over n items. A backward walk never starts past the last item.
SequenceRange SequenceRange_Make(double offset, double length, int32_t n);
// The range with the offset and length read as reals from args[position] and the next
// argument when present; the defaults are 0 and n.
SequenceRange SequenceRange_Read(RValue* args, int32_t argc, int32_t position, int32_t n);
