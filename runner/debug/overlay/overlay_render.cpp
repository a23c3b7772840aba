// The interface library's renderer side: its font atlas as a runner texture, and its draw lists
// drawn through the runner's vertex batch and render states, one scissor rectangle a command.
#include "runner/debug/debug_text.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/textured_vertex.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <imgui.h>

#include <algorithm>

namespace {

// Turns the interface's finished frame into runner draws. OverlayRender_DrawData walks the draw
// lists in order, running callbacks where they were recorded and passing the other commands to
// DrawCommand, which sets the scissor and copies indexed triangles into the vertex batch as plain
// vertices. The font texture made here travels through the atlas's texture id and comes back as a
// command's TextureId, so texture ids must be GPUTexture pointers. Pending vertices have to be
// flushed before the scissor changes, or they would be drawn under the wrong rectangle.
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
    // With room for 1000 vertices, most is 999 and a command of 2400 indices goes as 999, 999 and
    // 402.
    for (uint32_t first = 0; first < command.ElemCount; first += most) {
        const uint32_t count = std::min(most, command.ElemCount - first);
        auto* out = static_cast<TexturedVertex*>(
            VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, texture, VERTEX_FORMAT_TEXTURED, count));
        for (uint32_t i = 0; i < count; ++i) {
            const ImDrawVert& v = vertices[indices[first + i]];
            // The layout was made in window size divided by the scale, and this multiplies it
            // back: at scale 2, x = 480 lands on pixel 960.
            out[i] = {v.uv.x, v.uv.y, v.col, v.pos.x * scale.x, v.pos.y * scale.y, 0.0f};
        }
    }
}

} // namespace

// Needs the interface context. The pixels belong to the atlas, which builds itself here if it has
// not been built yet.
void OverlayRender_CreateFontTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    GPUTexture* texture = GR_GPUTexture_Create(width, height, 1, 0, SURFACE_FORMAT_RGBA8UNORM);
    Graphics::CopySurface(texture, width, height, pixels, uint32_t(width * height * 4),
                          SURFACE_FORMAT_RGBA8UNORM);
    io.Fonts->SetTexID(texture);
    // DebugOverlay_BeginFrame makes a texture only while this is null, and
    // OverlayFonts_ProcessRequests releases the one held here.
    g_Overlay.fontTexture = texture;
}

void OverlayRender_DrawData() {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    const ImVec2 scale = data->FramebufferScale;
    // A window without area, such as a minimised one, is left before screen space begins, so begin
    // and end stay paired.
    if (int32_t(data->DisplaySize.x * scale.x) == 0 || int32_t(data->DisplaySize.y * scale.y) == 0)
        return;
    DebugDraw_BeginScreenSpace();
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& command : list->CmdBuffer) {
            // This is a marker value and not a real function, so it must be caught before the
            // branch that calls the callback.
            if (command.UserCallback == ImDrawCallback_ResetRenderState)
                DebugDraw_SetupRenderState();
            else if (command.UserCallback)
                command.UserCallback(list, &command);
            else
                DrawCommand(list, command, data->DisplayPos, scale);
        }
    }
    DebugDraw_EndScreenSpace();
    // Sends the last command's vertices while its own scissor is still set; the next line then
    // opens the whole window again for later drawing.
    VertexBuilder_Flush();
    GR_SetScissorRect(0, 0, g_DisplayDevice.windowWidth, g_DisplayDevice.windowHeight);
}
