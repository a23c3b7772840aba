// The SDF drawing passes: the FreeType spread set before a font draws, and the SDF shaders.
#include "runner/core/console.h"
#include "runner/draw/font.h"
#include "runner/draw/font_freetype.h"
#include "runner/draw/font_sdf.h"

void Font_InitSDFShaders() {}

bool Font_SDFShadowPassNeeded(const CFontLF* font, const FontEffectParams* settings) {
    const FontEffectParams& p = settings ? *settings : font->effects;
    return font->IsSDF() && p.enabled && p.dropShadowEnabled;
}

void Font_BeginSDF(const CFontLF* font, bool, const FontEffectParams*) {
    if (!font->IsFreeType() || Font_SetFreeTypeSpread(font->GetSDFSpread())) return;
    RunnerConsole->Output("Could not set spread value of %d for SDF rendering of font %s\n",
                          font->GetSDFSpread(), font->name ? font->name : "unknown");
}

void Font_EndSDF() {}
