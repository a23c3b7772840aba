// Texture-page entries: the rectangle of a page that an image occupies and how it sits inside
// the image's full frame. Entries of the data file are used in place.
#pragma once

#include <cstdint>

struct TPE {
    int16_t x; // source rectangle on the page
    int16_t y;
    int16_t width;
    int16_t height;
    int16_t xOffset; // drawn rectangle inside the full frame
    int16_t yOffset;
    int16_t targetWidth; // 0 is drawn as 1 (and written back)
    int16_t targetHeight;
    int16_t frameWidth; // the untrimmed frame
    int16_t frameHeight;
    int16_t texture; // in the file the page index, after loading the texture id
};
static_assert(sizeof(TPE) == 22, "a page entry is 22 bytes");

// The entry at a file offset of the loaded game image, null for offset 0. Ends the load
// ("Error on load\nChunk XXXX: ...") when the entry does not lie inside the image or is not
// on a 2-byte boundary.
TPE* Wad_PageEntry(uint32_t fileOffset, const char* chunkName);
