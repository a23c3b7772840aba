// The FreeType library of the font module and the settings shared by all FreeType fonts.
#pragma once

#include <cstdint>

struct FT_LibraryRec_;

// Creates the library and reads the default SDF spread; false when FreeType cannot start.
bool Font_FreeTypeInit();
// The library; null before Font_FreeTypeInit succeeded.
FT_LibraryRec_* Font_FreeTypeLibrary();
// The "bsdf" spread FreeType started with.
int32_t Font_DefaultSDFSpread();
// Sets the "bsdf" spread when it differs from the one set last; false when FreeType refuses.
bool Font_SetFreeTypeSpread(int32_t spread);

// Whether font_add makes antialiased fonts (on at start).
extern bool g_FontAddAntialias;

// Finds a font file by the name a script gave: the save area, the game folder, then the system's
// font folders (bare names only, also with ".ttf" appended). The whole file, or null.
uint8_t* Font_ReadFontFile(const char* name, int32_t* size);
