// Unscrambling the skeleton texts: each byte had the running key added, and the key becomes
// key × (key + 1) after every byte.
#include "runner/sequence/skeleton_text.h"

void SkeletonText_Unscramble(char* text, size_t length) {
    uint8_t key = SKELETON_TEXT_SEED;
    for (size_t i = 0; i < length; ++i) {
        text[i] = char(uint8_t(uint8_t(text[i]) - key));
        key = uint8_t(key * (key + 1));
    }
}
