// The font table: fonts by number with one name per slot, filled from the FONT chunk and by
// the font built-ins at run time.
#pragma once

#include <cstdint>
#include <vector>

class CFontLF;
class CWadChunk;

// Starts FreeType and empties the table.
void Font_Init();
// Fills the table from the FONT chunk; a record outside the file ends the load.
bool Font_Load(const CWadChunk& chunk);
// Releases every font's own texture, then deletes every font and name.
void Font_Shutdown();

// Appends a FreeType font from a font file; its index, or -1.
int32_t Font_AddFile(const char* name, float size, bool bold, bool italic, int32_t first,
                     int32_t last);
// Appends a sprite font whose characters are first, first + 1, ... one per frame; index or -1.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
// Appends a sprite font whose n-th frame is the n-th character of the string; index or -1.
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional,
                          int32_t separation);
// Builds a sprite font and puts it in an existing slot; false (no change) when the index is out
// of range or the new font is invalid.
bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional,
                        int32_t separation);
bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation);
// Deletes the font and its name, leaving the slot empty; false when there was none.
bool Font_Delete(int32_t font);

CFontLF* Font_Get(int32_t font);
bool Font_Exists(int32_t font);
// The slot's name, "<undefined>" without a font.
const char* Font_GetName(int32_t font);
int32_t Font_Count();
// The first slot whose name equals the text byte for byte, or -1.
int32_t Font_FindByName(const char* name);
// Appends the index of every slot that holds a font.
void Font_GetIds(std::vector<int32_t>* ids);
