// SDF fonts: switching a FreeType font's cache to distance fields, its spread, and the values
// the SDF shaders get.
#include "runner/draw/fonts/font_sdf.h"

#include "runner/core/system/console.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_freetype.h"

#include <algorithm>

namespace {

// Switches a FreeType font's glyph cache to distance fields and turns effect settings into shader
// values. The setters update the font's field and the cache's copy, and rebuild the cache only
// when its glyphs would be out of date. Font_SDFUniforms sends pixel distances through
// Font_SDFThreshold and splits colours into 0..1 parts, lowest byte first.
void ColourUniform(uint32_t colour, float alpha, float out[4]) {
    out[0] = float(colour & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float((colour >> 16) & 0xFF) / 255.0f;
    out[3] = alpha;
}

} // namespace

void CFontLF::SetSDF(bool on) {
    if (!IsFreeType()) return;
    sdf = on;
    if (cache.sdf != on) {
        cache.sdf = on;
        cache.Rebuild();
    }
}

void CFontLF::SetSDFSpread(int32_t spread) {
    if (!IsFreeType()) return;
    sdfSpread = spread;
    if (cache.spread != spread) {
        cache.spread = spread;
        // Plain glyphs do not depend on the spread; a later SetSDF(true) rebuilds with the stored
        // value.
        if (cache.sdf) cache.Rebuild();
    }
}

float Font_SDFThreshold(float distance, int32_t spread) {
    // Farther out means lower: with spread 8, distance 0 gives 0.5 and 4 gives 0.25. The spread
    // must not be zero.
    const float value = 0.5f - distance / (2.0f * float(spread));
    return std::clamp(value, 0.001f, 0.9999f);
}

SDFEffectUniforms Font_SDFUniforms(const FontEffectParams& p, int32_t spread) {
    SDFEffectUniforms u{};
    u.drawGlow = p.glowEnabled ? 1.0f : 0.0f;
    // The outer end yields the lower value, so it fills the minimum.
    u.glowMinMax[0] = Font_SDFThreshold(p.thickness + p.glowEnd, spread);
    u.glowMinMax[1] = Font_SDFThreshold(p.thickness + p.glowStart, spread);
    ColourUniform(p.glowColour, p.glowAlpha, u.glowColour);
    u.drawOutline = p.outlineEnabled ? 1.0f : 0.0f;
    u.outlineThreshold = Font_SDFThreshold(p.thickness + p.outlineDistance, spread);
    ColourUniform(p.outlineColour, p.outlineAlpha, u.outlineColour);
    u.coreThreshold = Font_SDFThreshold(p.thickness, spread);
    ColourUniform(p.coreColour, p.coreAlpha, u.coreColour);
    u.blurMinMax[0] = Font_SDFThreshold(p.thickness + p.dropShadowSoftness / 2, spread);
    // The threshold formula for the inner edge, without the clamp: thickness 0, softness 8 and
    // spread 8 give 0.75.
    u.blurMinMax[1] =
        1 - ((p.thickness - p.dropShadowSoftness / 2) / (2.0f * float(spread)) + 0.5f);
    ColourUniform(p.dropShadowColour, p.dropShadowAlpha, u.blurColour);
    return u;
}
