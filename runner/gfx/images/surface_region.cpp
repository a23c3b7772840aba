// Region copies by drawing, and the surface-format query.
#include "runner/gfx/images/surface_region.h"

#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// The layout of the textured vertex format.
struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

} // namespace

void GR_Surface_CopyRegion(GPUTexture* destination, int32_t x, int32_t y, GPUTexture* source,
                           int32_t sourceX, int32_t sourceY, int32_t width, int32_t height) {
    // Vertices already queued must be drawn under the current matrices, before the view below
    // replaces them.
    VertexBuilder_Flush();
    if (!destination || !source) return;
    Matrix saved[5];
    for (int32_t i = 0; i < 5; ++i)
        GR_GetMatrix(MatrixIndex(i), saved[i]);
    // One unit of this view is one destination texel, so the corner positions below can be plain
    // texel coordinates.
    GR_SetOrthoView(0, 0, float(destination->width), float(destination->height), 0);
    const float left = float(x), top = float(y);
    const float right = float(x + width), bottom = float(y + height);
    // Texture coordinates are fractions of the source size: with a source 64 wide, sourceX 16 and
    // width 32 give 0.25 to 0.75. The rectangle is not clipped here.
    const float u0 = float(sourceX) / float(source->width);
    const float v0 = float(sourceY) / float(source->height);
    const float u1 = float(sourceX + width) / float(source->width);
    const float v1 = float(sourceY + height) / float(source->height);
    auto* v = static_cast<TexturedVertex*>(
        VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, source, VERTEX_FORMAT_TEXTURED, 6));
    // When no room is reserved nothing is drawn, but the matrices and viewport are still put back.
    if (v) {
        const uint32_t white = 0xFFFFFFFF;
        // Two triangles share the diagonal from the top left to the bottom right corner.
        v[0] = {u0, v0, white, left, top, 0};
        v[1] = {u1, v0, white, right, top, 0};
        v[2] = {u1, v1, white, right, bottom, 0};
        v[3] = {u1, v1, white, right, bottom, 0};
        v[4] = {u0, v1, white, left, bottom, 0};
        v[5] = {u0, v0, white, left, top, 0};
    }
    // The quad has to be drawn before the saved matrices return, or it would be placed by the
    // caller's view.
    VertexBuilder_Flush();
    GR_SetMatrices(&saved[MATRIX_WORLD], &saved[MATRIX_VIEW], &saved[MATRIX_PROJECTION]);
    GR_D3D_SetViewport(g_Viewport.x, g_Viewport.y, g_Viewport.width, g_Viewport.height);
}

bool GR_Surface_IsFormatSupported(uint32_t format) {
    CGpuDevice* device = g_DisplayDevice.device;
    if (!device) {
        // Without a device nothing can be tried, so a fixed list of format codes answers.
        switch (format) {
        case 6:
        case 9:
        case 10:
        case 12:
        case 13:
        case 14:
        case 15:
            return true;
        default:
            return false;
        }
    }
    // The layer has no support query: a small texture that can be sampled and rendered into
    // answers for the format.
    GpuTexture2DDesc desc;
    desc.width = desc.height = 4;
    desc.format = SurfaceFormat_ToGpu(format);
    desc.bindFlags = GPU_BIND_SHADER_RESOURCE | GPU_BIND_RENDER_TARGET;
    // Formats without a known texel size and the depth layout are refused before any texture is
    // made.
    if (desc.format == GPU_FORMAT_UNKNOWN || desc.format == GPU_FORMAT_R24G8_TYPELESS ||
        Gpu_FormatBytes(desc.format) == 0)
        return false;
    CGpuTexture2D* texture = nullptr;
    if (Gpu_Failed(device->CreateTexture2D(desc, nullptr, &texture)) || !texture) return false;
    CGpuRenderTargetView* view = nullptr;
    const bool renders = !Gpu_Failed(device->CreateRenderTargetView(texture, nullptr, &view));
    // The view and the texture served only the test and are released whatever its result.
    if (view) view->Release();
    texture->Release();
    return renders;
}
