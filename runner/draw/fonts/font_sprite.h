// Sprite fonts: glyphs that are the frames of a sprite.
#pragma once

#include <cstdint>
#include <string>

// The characters first, first + 1, ... one per frame of the sprite, as UTF-8.
std::string Font_SpriteFrameCharacters(int32_t sprite, int32_t first);
