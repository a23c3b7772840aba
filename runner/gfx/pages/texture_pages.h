// The texture pages of the data file ("TXTR"): one texture row per page, and the rewrite of
// every page entry listed in "TPAG" from page index to texture id.
#pragma once

#include <cstdint>

class CWadChunk;

// Reads "TXTR" (the "TPAG" and "TGIN" chunks come before it); true.
bool TexturePages_Load(const CWadChunk& chunk);
int32_t TexturePages_Count();
// The texture id of page `page`, -1 outside the pages.
int32_t TexturePages_TextureId(int32_t page);
// Forgets the page map (a new game image, shut-down); the rows stay with the texture table.
void TexturePages_Free();
