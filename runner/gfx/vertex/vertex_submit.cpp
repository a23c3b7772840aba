// Drawing a vertex buffer with the built-in shader pair and layout its format calls for.
#include "runner/core/system/console.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/shaders/builtin_custom_layouts.h"
#include "runner/gfx/shaders/builtin_shaders.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/gpu_vertex_buffer.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/vertex/vertex_format.h"

namespace {

BuiltInPair NormalPair() {
    return g_StateCache.values.lightingEnable ? PAIR_NORMAL_LIT : PAIR_NORMAL_UNLIT;
}

// Binds the buffer, topology, layout and shaders with the current game shader: its layout for
// the format, its constant buffers; false when there is no layout for the format.
bool BindWithShader(NativeShader* shader, int32_t type, uint32_t offset, uint32_t format,
                    CGpuBuffer* buffer) {
    CGpuInputLayout* layout = shader->GetInputLayout(format);
    if (!layout) {
        RunnerConsole->Output("Draw failed due to invalid input layout\n");
        return false;
    }
    CGpuContext* context = g_DisplayDevice.context;
    context->IASetVertexBuffers(0, buffer, VertexFormat_Stride(format), offset);
    context->IASetPrimitiveTopology(GpuTopology(type));
    context->IASetInputLayout(layout);
    context->VSSetShader(shader->vertexShader);
    context->PSSetShader(shader->pixelShader);
    GR_StateCache_Flush(false);
    shader->CommitConstantBuffers();
    // The game shader does not read the built-in buffers: they are bound again when needed.
    g_StateCache.dirty |= STATE_DIRTY_CONSTANT_BUFFERS;
    return true;
}

// Binds everything a draw of the buffer needs: the game shader when one is set, else the
// built-in pair and layout the format calls for; false when the format has no layout.
bool Bind(int32_t type, uint32_t offset, uint32_t format, CGpuBuffer* buffer) {
    const bool listed = type >= PRIMITIVE_POINTLIST && type <= PRIMITIVE_TRIANGLESTRIP;
    if (NativeShader* shader = NativeShader_Current(); shader && shader->vertexShader)
        return BindWithShader(shader, listed ? type : PRIMITIVE_POINTLIST, offset, format, buffer);
    const uint32_t stride = VertexFormat_Stride(format);
    const BuiltInShaders& s = g_BuiltInShaders;
    BuiltInPair pair = PAIR_UNTEXTURED;
    CGpuInputLayout* layout = s.layout36;
    if (format & VERTEX_FORMAT_CUSTOM_BIT) {
        const VertexFormat* custom = VertexFormat_Find(format);
        const uint32_t mask = custom ? custom->usageMask : 0;
        if (mask == 6) pair = PAIR_UNTEXTURED;
        if (mask == 22) pair = PAIR_TEXTURED;
        if (mask == 30) pair = NormalPair();
        if (mask == 6 || mask == 22 || mask == 30) layout = BuiltIn_CustomLayout(pair, format);
    } else {
        switch (stride) {
        case VERTEX_FORMAT_COLOUR:
            layout = s.layout16;
            break;
        case VERTEX_FORMAT_TEXTURED:
            pair = PAIR_TEXTURED, layout = s.layout24;
            break;
        case VERTEX_FORMAT_NORMAL:
            pair = NormalPair();
            break;
        default:
            break;
        }
    }
    if (!layout) {
        RunnerConsole->Output("Draw failed due to invalid input layout\n");
        return false;
    }
    CGpuContext* context = g_DisplayDevice.context;
    context->IASetVertexBuffers(0, buffer, stride, offset);
    context->IASetPrimitiveTopology(listed ? GpuTopology(type) : GPU_TOPOLOGY_POINTLIST);
    context->IASetInputLayout(layout);
    context->VSSetShader(s.vertex[pair]);
    // The alpha test and fog cost every pixel even when off: a plain stage draws without them.
    const StateCacheValues& v = g_StateCache.values;
    const bool plain = !v.alphaTestEnable && !v.fogEnable && s.plainPixel[pair];
    context->PSSetShader(plain ? s.plainPixel[pair] : s.pixel[pair]);
    GR_StateCache_Flush(true);
    return true;
}

} // namespace

void VertexBuffer_Submit(int32_t type, uint32_t count, uint32_t offset, uint32_t format,
                         CGpuBuffer* buffer) {
    if (Bind(type, offset, format, buffer)) g_DisplayDevice.context->Draw(count, 0);
}

void VertexBuffer_SubmitQuads(uint32_t quads, uint32_t offset, uint32_t format, CGpuBuffer* buffer,
                              CGpuBuffer* indices) {
    if (!Bind(PRIMITIVE_TRIANGLELIST, offset, format, buffer)) return;
    CGpuContext* context = g_DisplayDevice.context;
    context->IASetIndexBuffer(indices, GPU_FORMAT_R16_UINT, 0);
    context->DrawIndexed(quads * 6, 0, 0);
}

void VertexBuffer_SubmitGPU(int32_t type, uint32_t count, uint32_t offset, uint32_t format,
                            GPUTexture* texture, GPUVertexBuffer* buffer) {
    if (!buffer) return;
    VertexBuilder_Flush();
    GR_Texture_SetStage(g_BaseTextureStage, texture);
    VertexBuffer_Submit(type, count, offset, format, buffer->buffer);
    ++g_VertexBatch.batchesDrawn;
}
