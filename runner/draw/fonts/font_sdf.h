// Signed-distance-field drawing: the passes of SDF text, the shader each pass draws with and
// the values its uniforms get.
#pragma once

#include <cstdint>

class CFontLF;
struct FontEffectParams;

// Looks up the three SDF shaders and their uniforms among the game's shaders.
void Font_InitSDFShaders();
// True when no game shader is set, the font is an SDF font and the settings (the given ones,
// else the font's) have effects and the drop shadow on.
bool Font_SDFShadowPassNeeded(const CFontLF* font, const FontEffectParams* settings);
// Selects and sets up the SDF shader for one drawing pass.
void Font_BeginSDF(const CFontLF* font, bool shadowPass, const FontEffectParams* settings);
// Undoes Font_BeginSDF.
void Font_EndSDF();

// A distance in pixels beyond the core edge as a field value, kept within 0.001 .. 0.9999.
float Font_SDFThreshold(float distance, int32_t spread);

// The uniform values of the effect and blur shaders for those settings and spread.
struct SDFEffectUniforms {
    float drawGlow;
    float glowMinMax[2];
    float glowColour[4];
    float drawOutline;
    float outlineThreshold;
    float outlineColour[4];
    float coreThreshold;
    float coreColour[4];
    float blurMinMax[2];
    float blurColour[4];
};
SDFEffectUniforms Font_SDFUniforms(const FontEffectParams& params, int32_t spread);
