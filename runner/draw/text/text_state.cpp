// The draw font and alignments, and the built-in font behind an invalid draw font.
#include "runner/draw/text/text_state.h"

#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_default.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/state/draw_colour.h"

namespace {

// -1 stands for no chosen font, and GR_Text_SelectFont then falls back to the built-in one.
int32_t g_font = -1;
int32_t g_halign = TEXT_LEFT;
int32_t g_valign = TEXT_TOP;
// Owned here: made by Font_GetDefault and deleted by GR_Text_Shutdown.
CFontLF* g_defaultFont = nullptr;

int32_t KnownAlign(int32_t align) {
    return align == 1 || align == 2 ? align : 0;
}

} // namespace

CFontLF* Font_GetDefault() {
    if (!g_defaultFont) g_defaultFont = Font_CreateDefault();
    return g_defaultFont;
}

void GR_Text_SetFont(int32_t font) {
    if (Font_Exists(font)) {
        g_font = font;
        return;
    }
    Font_GetDefault();
    g_font = -1;
}

int32_t GR_Text_GetFont() {
    return g_font;
}

void GR_Text_SetHAlign(int32_t align) {
    g_halign = KnownAlign(align);
}

void GR_Text_SetVAlign(int32_t align) {
    g_valign = KnownAlign(align);
}

int32_t GR_Text_GetHAlign() {
    return g_halign;
}

int32_t GR_Text_GetVAlign() {
    return g_valign;
}

CFontLF* GR_Text_SelectFont() {
    // The index is looked up on each call, so the built-in font steps in whenever the lookup gives
    // null, even if the font was valid when it was set.
    if (CFontLF* font = Font_Get(g_font)) return font;
    return Font_GetDefault();
}

void GR_Text_Reset() {
    g_font = -1;
    g_halign = TEXT_LEFT;
    g_valign = TEXT_TOP;
    // Only the low 24 bits of the default colour are kept; the top byte is forced to 255.
    GR_Draw_SetColourWord(0xFF000000 | (Draw_GetDefaultColour() & 0xFFFFFF));
}

void GR_Text_Shutdown() {
    delete g_defaultFont;
    // Without this, Font_GetDefault would hand out the deleted font instead of making a new one.
    g_defaultFont = nullptr;
    GR_Text_Reset();
}
