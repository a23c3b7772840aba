// Unicode_IsSpace: the ASCII and Latin-1 white space, then the generated table above 160.
#include "runner/core/text/char_class.h"

#include "runner/core/text/unicode_space_table.h"

bool Unicode_IsSpace(uint32_t codePoint) {
    if ((codePoint >= 9 && codePoint <= 13) || codePoint == 32 || codePoint == 160 ||
        codePoint == 8232)
        return true;
    if (codePoint <= 160 || codePoint >= kSpaceTableLimit) return false;
    const uint32_t* block = kSpaceBlocks[kSpaceBlockIndex[codePoint >> kSpaceBlockBits]];
    uint32_t low = codePoint & ((1u << kSpaceBlockBits) - 1);
    return (block[low >> 5] >> (low & 31)) & 1;
}
