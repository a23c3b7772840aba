// Placeholder formatting: "{0}", "{1}" ... of a format replaced by value texts.
#pragma once

#include <cstdint>

class CStringBuilder;

// Appends the format with each placeholder "{i}" (i below n) replaced by texts[i]; other
// braces stay as they are.
void String_FormatPlaceholders(CStringBuilder& out, const char* format, int32_t n,
                               const char* const* texts);
