// The text part of the drawing state: the draw font, the alignments and the built-in font.
#pragma once

#include <cstdint>

class CFontLF;

enum TextHAlign : int32_t { TEXT_LEFT = 0, TEXT_CENTRE = 1, TEXT_RIGHT = 2 };
enum TextVAlign : int32_t { TEXT_TOP = 0, TEXT_MIDDLE = 1, TEXT_BOTTOM = 2 };

// A valid font becomes the draw font; anything else makes sure the built-in font exists and
// sets -1.
void GR_Text_SetFont(int32_t font);
int32_t GR_Text_GetFont();
// 1 and 2 are kept, anything else is 0.
void GR_Text_SetHAlign(int32_t align);
void GR_Text_SetVAlign(int32_t align);
int32_t GR_Text_GetHAlign();
int32_t GR_Text_GetVAlign();
// The font a text operation uses: the draw font, else the built-in font (made on first use).
CFontLF* GR_Text_SelectFont();
// Draw font -1, alignments 0, the draw colour back to the game's default with alpha 255.
void GR_Text_Reset();
// Deletes the built-in font, then as GR_Text_Reset.
void GR_Text_Shutdown();

// The built-in font, made on first use.
CFontLF* Font_GetDefault();
