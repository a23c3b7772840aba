// CountedString: a text shared by values and freed when the last one lets go.
#pragma once

#include <cstdint>

// Bit 31 of the length: the text is constant and never freed by the record.
constexpr uint32_t COUNTED_STRING_CONST = 0x80000000u;

struct CountedString {
    char* text;
    int32_t count;
    uint32_t length;
};
static_assert(sizeof(CountedString) == 16);
