// Char_IsRadixDigit: "0123456789abcdefghijklmnopqrstuvwxyz", either case, cut to the radix.
#include "runner/core/text/char_class.h"

// Maps the character to a digit value from 0 to 35, then tests it against the radix.
bool Char_IsRadixDigit(uint32_t character, int radix) {
    int value;
    if (character >= '0' && character <= '9') {
        value = static_cast<int>(character - '0');
    } else if (character >= 'a' && character <= 'z') {
        value = static_cast<int>(character - 'a') + 10;
    } else if (character >= 'A' && character <= 'Z') {
        value = static_cast<int>(character - 'A') + 10;
    } else {
        return false;
    }
    // In radix 16, 'F' gives 15 and passes; 'g' gives 16 and fails.
    return value < radix;
}
