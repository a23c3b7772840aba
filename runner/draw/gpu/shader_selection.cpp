// The pending and current shader: committing draws what was batched with the old one, then
// uploads the matrices, the lights and the lighting switch to the new one.
#include "runner/draw/gpu/light_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Choosing a shader and switching to it are two steps here. Shader_SetPending only notes the
// choice and whether it differs from the current shader; Shader_CommitPending later flushes, makes
// it current and fills its built-in uniforms. Null in either pointer means the built-in shaders.
// The records belong to the shader table, so the selection has to be reset before they are
// deleted.
ShaderRecord* g_pending = nullptr;
ShaderRecord* g_current = nullptr;
bool g_dirty = false;

} // namespace

void Shader_SetPending(ShaderRecord* shader) {
    if (shader == g_pending) return;
    g_pending = shader;
    // Comparing with the current shader lets a choice be undone for free: with A current,
    // selecting B and then A again clears the flag, and no commit is needed.
    g_dirty = shader != g_current;
}

ShaderRecord* Shader_GetPending() {
    return g_pending;
}

ShaderRecord* Shader_GetCurrent() {
    return g_current;
}

bool Shader_IsDirty() {
    return g_dirty;
}

void Shader_ResetSelection() {
    g_pending = g_current = nullptr;
    g_dirty = false;
    g_BaseTextureStage = 0;
}

void Shader_UploadMatrices() {
    if (!g_current) return;
    float matrices[5 * 16];
    for (int i = 0; i < 5; ++i) {
        Matrix m;
        GR_GetMatrix(MatrixIndex(i), m);
        // The matrices are packed one after another, row by row: matrix 2, row 1, column 3 lands
        // at 16 * 2 + 7 = 39.
        for (int k = 0; k < 16; ++k)
            matrices[16 * i + k] = m.m[k / 4][k % 4];
    }
    Shader_SetUniformMatrix(g_current->matricesHandle, 5, matrices);
}

void Shader_CommitPending() {
    // The flush must come first, while g_current still names the shader the batched vertices were
    // meant for.
    VertexBuilder_Flush();
    g_current = g_pending;
    g_dirty = false;
    // The built-in shaders' constant buffers are bound again at their next draw.
    g_StateCache.dirty |= STATE_DIRTY_CONSTANT_BUFFERS;
    Shader_ReportCompileError(g_current);
    if (!g_current) {
        g_BaseTextureStage = 0;
        return;
    }
    // A shader without a base texture slot has -1 there and uses stage 0.
    g_BaseTextureStage = g_current->baseTextureSlot >= 0 ? g_current->baseTextureSlot : 0;
    // This reads g_current, so it only works after the assignment above.
    Shader_UploadMatrices();
    const ShaderLights& l = g_ShaderLights;
    float colours[LIGHT_COUNT * 4];
    for (int i = 0; i < LIGHT_COUNT * 4; ++i)
        colours[i] = l.colour[i] * l.enable[i / 4];
    // The packed colour is split from the lowest byte up: 0xFF0080FF becomes 1.0, about 0.502, 0.0
    // and 1.0.
    const float ambient[4] = {
        float(l.ambient & 0xFF) / 255.0f, float((l.ambient >> 8) & 0xFF) / 255.0f,
        float((l.ambient >> 16) & 0xFF) / 255.0f, float((l.ambient >> 24) & 0xFF) / 255.0f};
    Shader_SetUniformFArray(g_current->ambientHandle, 4, ambient);
    Shader_SetUniformFArray(g_current->lightDirectionHandle, LIGHT_COUNT * 4, l.direction);
    Shader_SetUniformFArray(g_current->lightColourHandle, LIGHT_COUNT * 4, colours);
    Shader_SetUniformFArray(g_current->lightPositionHandle, LIGHT_COUNT * 4, l.positionRange);
    Shader_SetUniformI(g_current->lightingHandle, 1, l.lighting, 0, 0, 0);
}
