// The range convention shared by the string and array built-ins.
#include "runner/lib/arrays/sequence_range.h"

#include "runner/code/builtins/arguments.h"

#include <cmath>

SequenceRange SequenceRange_Make(double offset, double length, int32_t n) {
    double first = offset >= 0 ? std::fmin(offset, n) : std::fmax(n + offset, 0.0);
    if (std::isnan(first)) first = 0;
    auto start = static_cast<int32_t>(first);
    SequenceRange range{start, 0, 1};
    if (std::isnan(length)) return range;
    if (length >= 0) {
        range.count = static_cast<int32_t>(std::fmin(length, double(n - start)));
        return range;
    }
    // A walk that would begin one past the last item begins at the last one.
    if (range.start > n - 1) range.start = n - 1;
    range.step = -1;
    range.count = static_cast<int32_t>(std::fmin(-length, double(range.start + 1)));
    if (range.count < 0) range.count = 0;
    return range;
}

SequenceRange SequenceRange_Read(RValue* args, int32_t argc, int32_t position, int32_t n) {
    double offset = argc > position ? Arg_GetReal(args, position) : 0.0;
    double length = argc > position + 1 ? Arg_GetReal(args, position + 1) : double(n);
    return SequenceRange_Make(offset, length, n);
}
