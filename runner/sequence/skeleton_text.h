// The skeleton texts of the data file are stored scrambled with a running one-byte key; the
// data-file writer scrambles with the same seed.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t SKELETON_TEXT_SEED = 0x5B;

// Undoes the scrambling in place; the key restarts from the seed for every text.
void SkeletonText_Unscramble(char* text, size_t length);
