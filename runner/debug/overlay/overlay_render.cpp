// The interface library's renderer side: its font atlas as a runner texture, and its draw lists
// drawn through the runner's vertex batch and render states, one scissor rectangle a command.
#include "runner/debug/debug_flags.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/matrix.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

using RSM = RenderStateManager;

struct BatchVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

constexpr int32_t kRememberedStates[] = {RS_ZTESTENABLE, RS_CULLMODE, RS_LIGHTING, RS_FOGENABLE};

struct SavedStates {
    uint32_t states[4];
    Matrix world, view, projection;
};

// Window pixels, y down, onto the screen.
void SetupRenderState() {
    const float w = float(g_DisplayDevice.windowWidth);
    const float h = float(g_DisplayDevice.windowHeight);
    Matrix view = Matrix_Identity();
    view.m[3][0] = -std::floor(w / 2) - 1.0f / w;
    view.m[3][1] = -std::floor(h / 2) + 1.0f / h;
    view.m[3][2] = 16000.0f;
    Matrix projection;
    Matrix_BuildOrtho(projection, w, -h, 1.0f, 32000.0f);
    const Matrix world = Matrix_Identity();
    GR_SetMatrices(&world, &view, &projection);
    for (int32_t state : kRememberedStates)
        RSM::SetRenderState(state, 0);
    RSM::SetRenderState(RS_BLENDENABLE, 1);
}

SavedStates Save() {
    SavedStates saved;
    RSM::PushStates();
    for (int i = 0; i < 4; ++i)
        saved.states[i] = RSM::GetRenderState(kRememberedStates[i]);
    GR_GetMatrix(MATRIX_WORLD, saved.world);
    GR_GetMatrix(MATRIX_VIEW, saved.view);
    GR_GetMatrix(MATRIX_PROJECTION, saved.projection);
    return saved;
}

void Restore(const SavedStates& saved) {
    for (int i = 0; i < 4; ++i)
        RSM::SetRenderState(kRememberedStates[i], saved.states[i]);
    RSM::SetRenderState(RS_BLENDENABLE, 1);
    GR_SetMatrices(&saved.world, &saved.view, &saved.projection);
    RSM::PopStates(false);
}

void DrawCommand(const ImDrawList* list, const ImDrawCmd& command, const ImVec2& origin,
                 const ImVec2& scale) {
    const float x1 = (command.ClipRect.x - origin.x) * scale.x;
    const float y1 = (command.ClipRect.y - origin.y) * scale.y;
    const float x2 = (command.ClipRect.z - origin.x) * scale.x;
    const float y2 = (command.ClipRect.w - origin.y) * scale.y;
    if (x1 >= x2 || y1 >= y2) return;
    VertexBuilder_Flush();
    GR_SetScissorRect(int32_t(x1), int32_t(y1), int32_t(x2 - x1), int32_t(y2 - y1));
    auto* texture = static_cast<GPUTexture*>(command.TextureId);
    const ImDrawIdx* indices = list->IdxBuffer.Data + command.IdxOffset;
    const ImDrawVert* vertices = list->VtxBuffer.Data + command.VtxOffset;
    // A command larger than the batch goes in whole triangles, as many as the batch takes.
    const uint32_t most = VertexBuilder_GetMaxVerts() / 3 * 3;
    for (uint32_t first = 0; first < command.ElemCount; first += most) {
        const uint32_t count = std::min(most, command.ElemCount - first);
        auto* out = static_cast<BatchVertex*>(
            VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, texture, VERTEX_FORMAT_TEXTURED, count));
        for (uint32_t i = 0; i < count; ++i) {
            const ImDrawVert& v = vertices[indices[first + i]];
            out[i] = {v.uv.x, v.uv.y, v.col, v.pos.x * scale.x, v.pos.y * scale.y, 0.0f};
        }
    }
}

} // namespace

void OverlayRender_CreateFontTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    GPUTexture* texture = GR_GPUTexture_Create(width, height, 1, 0, SURFACE_FORMAT_RGBA8UNORM);
    Graphics::CopySurface(texture, width, height, pixels, uint32_t(width * height * 4),
                          SURFACE_FORMAT_RGBA8UNORM);
    io.Fonts->SetTexID(texture);
    g_Overlay.fontTexture = texture;
}

void OverlayRender_DrawData() {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    const ImVec2 scale = data->FramebufferScale;
    if (int32_t(data->DisplaySize.x * scale.x) == 0 || int32_t(data->DisplaySize.y * scale.y) == 0)
        return;
    const SavedStates saved = Save();
    SetupRenderState();
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& command : list->CmdBuffer) {
            if (command.UserCallback == ImDrawCallback_ResetRenderState)
                SetupRenderState();
            else if (command.UserCallback)
                command.UserCallback(list, &command);
            else
                DrawCommand(list, command, data->DisplayPos, scale);
        }
    }
    Restore(saved);
    VertexBuilder_Flush();
    GR_SetScissorRect(0, 0, g_DisplayDevice.windowWidth, g_DisplayDevice.windowHeight);
}
