// WideToNarrow: keeps the low byte of every UTF-16 code unit.
#include "runner/core/util/wide_to_narrow.h"

#include "runner/core/memory/memory_manager.h"

#include <cstddef>

char* WideToNarrow(const char16_t* text) {
    if (!text) return nullptr;
    size_t length = 0;
    while (text[length])
        ++length;
    auto* narrow = static_cast<char*>(MM_ALLOC(length + 1, true));
    if (!narrow) return nullptr;
    for (size_t i = 0; i < length; ++i)
        narrow[i] = static_cast<char>(text[i] & 0xFF);
    return narrow;
}
