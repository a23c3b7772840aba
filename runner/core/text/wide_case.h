// The 16-bit wide-character case table: what counts as upper or lower case and the one-to-one
// mappings between them. Code points above U+FFFF have no case here.
#pragma once

#include <cstdint>

bool WideChar_IsUpper(uint32_t c);
bool WideChar_IsLower(uint32_t c);
// The mapping, or the code point itself when it has none.
uint32_t WideChar_ToLower(uint32_t c);
uint32_t WideChar_ToUpper(uint32_t c);
