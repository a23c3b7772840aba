// Copying a whole render target onto another without drawing.
#include "runner/gfx/textures/texture_copy.h"

#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Copies between two textures on the GPU once both have resources and their descriptions match.
// Pending vertices are flushed first, then the source and target are made ready, and only then are
// the descriptions compared, because making resources can replace them.
bool EightBitColour(GpuFormat format) {
    return format == GPU_FORMAT_R8G8B8A8_UNORM || format == GPU_FORMAT_B8G8R8A8_UNORM;
}

bool Copyable(const GpuTexture2DDesc& to, const GpuTexture2DDesc& from) {
    return to.width == from.width && to.height == from.height && to.sampleCount == 1 &&
           from.sampleCount == 1 &&
           (to.format == from.format || (EightBitColour(to.format) && EightBitColour(from.format)));
}

} // namespace

bool GR_Texture_CopyWhole(GPUTexture* to, GPUTexture* from) {
    CGpuContext* context = g_DisplayDevice.context;
    if (!context || !to || !from || to == from) return false;
    VertexBuilder_Flush();
    // The source is resolved by default, so its multisampled drawing reaches the texture that is
    // read.
    GR_Texture_EnsureD3D(from);
    // The target skips the resolve, as its old contents are about to be overwritten.
    GR_Texture_EnsureD3D(to, false);
    const D3DTextureResources* source = from->resources;
    const D3DTextureResources* target = to->resources;
    if (!source || !target || !source->texture || !target->texture ||
        (target->flags & TEXTURE_RESOURCES_MULTISAMPLED) ||
        !Copyable(target->texture->GetDesc(), source->texture->GetDesc()))
        return false;
    context->CopySubresourceRegion(target->texture, 0, 0, 0, 0, source->texture, 0, nullptr);
    return true;
}
