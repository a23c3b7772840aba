// Character classes read by the script number conversion.
#pragma once

#include <cstdint>

// True for 9 to 13, 32, 160, 8232 and the Unicode white space above 160.
bool Unicode_IsSpace(uint32_t codePoint);
// True when the character is a digit of the radix (up to 36), letters in either case.
bool Char_IsRadixDigit(uint32_t character, int radix);
