// The SDF drawing passes: the FreeType spread set before a font draws, and the three SDF
// shaders of the game with the uniforms each pass writes.
#include "runner/core/system/console.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_freetype.h"
#include "runner/draw/fonts/font_sdf.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/render_state_manager.h"

namespace {

// Brackets the drawing of SDF text. Font_BeginSDF picks one of three shaders by these kinds,
// commits it, writes its uniforms and changes two sampler states; Font_EndSDF puts them back. Both
// work on g_sdf, whose active kind tells whether a pass is open, so passes do not nest.
// Font_InitSDFShaders has to run first, or no shader is found. A shader set by the game takes
// precedence and keeps these passes from starting.
enum SDFKind { SDF_NONE = -1, SDF_PLAIN = 0, SDF_EFFECT = 1, SDF_BLUR = 2 };

// The effect shader's uniforms, then the blur shader's.
enum Uniform {
    U_DRAW_GLOW,
    U_GLOW_MINMAX,
    U_GLOW_COL,
    U_DRAW_OUTLINE,
    U_OUTLINE_THRESH,
    U_OUTLINE_COL,
    U_CORE_THRESH,
    U_CORE_COL,
    // The dividing line: Font_InitSDFShaders looks up everything before it in the effect shader
    // and the rest in the blur shader.
    U_BLUR_MINMAX,
    U_BLUR_COL,
    U_COUNT
};

// Indexed by SDFKind, so the order must match.
const char* const kShaderNames[3] = {"__vv_sdf_shader", "__vv_sdf_effect_shader",
                                     "__vv_sdf_blur_shader"};
// Same order as the Uniform enum, which indexes it.
const char* const kUniformNames[U_COUNT] = {
    "lf_SDF_DrawGlow",       "lf_SDF_Glow_MinMax", "lf_SDF_Glow_Col",    "lf_SDF_DrawOutline",
    "lf_SDF_Outline_Thresh", "lf_SDF_Outline_Col", "lf_SDF_Core_Thresh", "lf_SDF_Core_Col",
    "lf_SDF_Blur_MinMax",    "lf_SDF_Blur_Col"};

struct SDFState {
    ShaderRecord* shaders[3] = {};
    int32_t uniforms[U_COUNT] = {};
    int32_t active = SDF_NONE;
    int32_t stage = 0;
    uint32_t savedFilters[2] = {};
};

SDFState g_sdf;

bool GameShaderSet() {
    // During a pass the pending shader is the one Font_BeginSDF set, so the active test keeps it
    // from being taken for the game's.
    return g_sdf.active == SDF_NONE && Shader_GetPending() != nullptr;
}

void Set(Uniform u, int32_t count, const float* v) {
    // Reads no further than count, because some callers pass the address of a single float.
    Shader_SetUniformF(g_sdf.uniforms[u], count, v[0], count > 1 ? v[1] : 0, count > 2 ? v[2] : 0,
                       count > 3 ? v[3] : 0);
}

void WriteUniforms(int32_t kind, const FontEffectParams& params, int32_t spread) {
    const SDFEffectUniforms u = Font_SDFUniforms(params, spread);
    if (kind == SDF_EFFECT) {
        Set(U_DRAW_GLOW, 1, &u.drawGlow);
        Set(U_GLOW_MINMAX, 2, u.glowMinMax);
        Set(U_GLOW_COL, 4, u.glowColour);
        Set(U_DRAW_OUTLINE, 1, &u.drawOutline);
        Set(U_OUTLINE_THRESH, 1, &u.outlineThreshold);
        Set(U_OUTLINE_COL, 4, u.outlineColour);
        Set(U_CORE_THRESH, 1, &u.coreThreshold);
        Set(U_CORE_COL, 4, u.coreColour);
    } else if (kind == SDF_BLUR) {
        Set(U_BLUR_MINMAX, 2, u.blurMinMax);
        Set(U_BLUR_COL, 4, u.blurColour);
    }
}

} // namespace

void Font_InitSDFShaders() {
    g_sdf = SDFState();
    for (int32_t kind = 0; kind < 3; ++kind)
        g_sdf.shaders[kind] = Shader_Get(Shader_FindByName(kShaderNames[kind]));
    for (int32_t u = 0; u < U_COUNT; ++u)
        g_sdf.uniforms[u] = Shader_GetUniform(
            g_sdf.shaders[u < U_BLUR_MINMAX ? SDF_EFFECT : SDF_BLUR], kUniformNames[u]);
}

bool Font_SDFShadowPassNeeded(const CFontLF* font, const FontEffectParams* settings) {
    // Given settings replace the font's as a whole; they are not merged.
    const FontEffectParams& p = settings ? *settings : font->effects;
    return !GameShaderSet() && font->IsSDF() && p.enabled && p.dropShadowEnabled;
}

void Font_BeginSDF(const CFontLF* font, bool shadowPass, const FontEffectParams* settings) {
    // Comes before the early returns, so the library has this font's spread even when a game
    // shader does the drawing. A refusal is only logged.
    if (font->IsFreeType() && !Font_SetFreeTypeSpread(font->GetSDFSpread()))
        RunnerConsole->Output("Could not set spread value of %d for SDF rendering of font %s\n",
                              font->GetSDFSpread(), font->name ? font->name : "unknown");
    const FontEffectParams& p = settings ? *settings : font->effects;
    if (GameShaderSet()) return;
    // With effects off both passes use the plain shader. The blur needs the shadow pass and the
    // drop shadow on; otherwise the effect shader draws.
    const int32_t kind = !p.enabled                          ? SDF_PLAIN
                         : shadowPass && p.dropShadowEnabled ? SDF_BLUR
                                                             : SDF_EFFECT;
    ShaderRecord* shader = g_sdf.shaders[kind];
    if (!shader || g_sdf.active != SDF_NONE) return;
    Shader_SetPending(shader);
    // The commit precedes WriteUniforms because Shader_SetUniformF takes no shader argument.
    Shader_CommitPending();
    WriteUniforms(kind, p, font->GetSDFSpread());
    g_sdf.stage = shader->baseTextureSlot >= 0 ? shader->baseTextureSlot : 0;
    for (int32_t id = 0; id < 2; ++id) {
        g_sdf.savedFilters[id] = RenderStateManager::GetSamplerState(g_sdf.stage, id);
        RenderStateManager::SetSamplerState(g_sdf.stage, id, 1);
    }
    // Set last; from here on Font_EndSDF has something to undo.
    g_sdf.active = kind;
}

void Font_EndSDF() {
    // Font_BeginSDF may have declined to start, so this can be called after it in any case.
    if (g_sdf.active == SDF_NONE) return;
    for (int32_t id = 0; id < 2; ++id)
        RenderStateManager::SetSamplerState(g_sdf.stage, id, g_sdf.savedFilters[id]);
    // Null is also what was pending before, since a pass starts only when no game shader is set.
    Shader_SetPending(nullptr);
    Shader_CommitPending();
    g_sdf.active = SDF_NONE;
}
