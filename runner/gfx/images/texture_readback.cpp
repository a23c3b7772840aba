// Read-back and upload of texture rectangles and depth values.
#include "runner/gfx/images/texture_readback.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Moves pixel rectangles and whole depth textures between the GPU and plain memory. Reads copy the
// texture into a staging texture, map it, and repack its rows into a new block that is handed to
// the caller. Pixel writes upload straight to the texture, while depth writes edit a staging copy
// and send it back. Queued vertices are flushed before each transfer, so that earlier drawing
// reaches the texture first. This constant is the largest 24-bit depth value, 2^24 - 1, which
// stands for 1.0.
constexpr float kDepthScale = 16777215.0f;

// The part of a rectangle that lies inside a texture.
struct Clip {
    // Width and height are zero or negative when the rectangle misses the texture, so callers test
    // them before use.
    int32_t x0, y0, width, height;
};

// A negative origin moves to 0 and shortens the size by the same amount. In a texture 100 wide, x
// = -10 with width 50 gives x0 = 0 and width 40, while x = 80 with width 50 gives width 20.
Clip ClipTo(const GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    return {x0, y0, std::min(texture->width - x0, width + std::min(x, 0)),
            std::min(texture->height - y0, height + std::min(y, 0))};
}

// The device texture is made on demand, so this must come before any direct use of the resources;
// null means there is still none.
CGpuTexture2D* DeviceTexture(GPUTexture* texture) {
    GR_Texture_EnsureD3D(texture);
    return texture->resources ? texture->resources->texture : nullptr;
}

// A staging texture of the size and format with the CPU access, or null (reported).
CGpuTexture2D* CreateStaging(uint32_t width, uint32_t height, GpuFormat format, uint32_t access) {
    GpuTexture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.usage = GPU_USAGE_STAGING;
    desc.cpuAccessFlags = access;
    CGpuTexture2D* staging = nullptr;
    GR_CHECK(g_DisplayDevice.device->CreateTexture2D(desc, nullptr, &staging),
             "GR_D3D_Device->CreateTexture2D");
    return staging;
}

// After true the caller must unmap; after false the mapped data must not be touched.
bool MapStaging(CGpuTexture2D* staging, GpuMap kind, GpuMappedSubresource* mapped) {
    const GpuResult result = g_DisplayDevice.context->Map(staging, 0, kind, mapped);
    GR_CHECK(result, "GR_D3D_Context->Map");
    return !Gpu_Failed(result);
}

} // namespace

uint8_t* GR_Texture_ReadPixelsEx(GPUTexture* texture, int32_t x, int32_t y, int32_t width,
                                 int32_t height) {
    VertexBuilder_Flush();
    if (!texture || width <= 0 || height <= 0) return nullptr;
    const Clip clip = ClipTo(texture, x, y, width, height);
    if (clip.width <= 0 || clip.height <= 0) return nullptr;
    CGpuTexture2D* source = DeviceTexture(texture);
    if (!source || !g_DisplayDevice.device) return nullptr;
    // The device texture's own format is used, as it can differ from the one that texture->format
    // maps to; the red and blue swap below depends on that difference.
    const GpuFormat format = source->GetDesc().format;
    // The staging texture has the full requested size, and the clipped part is copied to its top
    // left corner.
    CGpuTexture2D* staging =
        CreateStaging(uint32_t(width), uint32_t(height), format, GPU_CPU_ACCESS_READ);
    if (!staging) return nullptr;
    CGpuContext* context = g_DisplayDevice.context;
    // Right and bottom are exclusive, and the depth range 0 to 1 covers the single slice of a 2D
    // texture.
    const GpuBox box{uint32_t(clip.x0),
                     uint32_t(clip.y0),
                     0,
                     uint32_t(clip.x0 + clip.width),
                     uint32_t(clip.y0 + clip.height),
                     1};
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, source, 0, &box);
    GpuMappedSubresource mapped;
    uint8_t* block = nullptr;
    if (MapStaging(staging, GPU_MAP_READ, &mapped)) {
        const size_t bpp = SurfaceFormat_BytesPerPixel(texture->format);
        const size_t pitch = size_t(width) * bpp;
        // The block covers the whole request, not just the clipped part, so the caller can index
        // it by the width and height it asked for.
        block = static_cast<uint8_t*>(MM_ALLOC(uint64_t(pitch) * uint64_t(height), true));
        // Rows and columns cut off at the top and left shift the copied part: with y = -2, the
        // first texture row lands in row 2 of the block.
        const size_t row0 = size_t(y < 0 ? -y : 0), column0 = size_t(x < 0 ? -x : 0);
        // Rows are copied one by one because the mapped row pitch can be larger than the packed
        // row.
        for (int32_t i = 0; i < clip.height; ++i)
            std::memcpy(block + (row0 + size_t(i)) * pitch + column0 * bpp,
                        static_cast<const uint8_t*>(mapped.data) + size_t(i) * mapped.rowPitch,
                        size_t(clip.width) * bpp);
        // The back buffer (the ScreenTexture drawn straight into it) keeps blue first.
        if (format == GPU_FORMAT_B8G8R8A8_UNORM &&
            SurfaceFormat_ToGpu(texture->format) == GPU_FORMAT_R8G8B8A8_UNORM)
            for (int32_t i = 0; i < clip.height; ++i) {
                // Only the copied pixels are swapped, starting at the same offset as the copy
                // above.
                uint8_t* row = block + (row0 + size_t(i)) * pitch + column0 * bpp;
                for (int32_t j = 0; j < clip.width; ++j)
                    std::swap(row[size_t(j) * 4], row[size_t(j) * 4 + 2]);
            }
        context->Unmap(staging, 0);
    }
    // Released on both paths; if mapping failed, the block is still null and that is what the
    // caller gets.
    staging->Release();
    return block;
}

uint8_t* GR_Texture_ReadPixels(GPUTexture* texture, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
    return GR_Texture_ReadPixelsEx(texture, x, y, width, height);
}

void GR_Texture_WritePixels(const void* data, GPUTexture* texture, int32_t x, int32_t y,
                            int32_t width, int32_t height) {
    VertexBuilder_Flush();
    if (!data || !texture || width <= 0 || height <= 0) return;
    const Clip clip = ClipTo(texture, x, y, width, height);
    if (clip.width <= 0 || clip.height <= 0) return;
    CGpuTexture2D* target = DeviceTexture(texture);
    if (!target) return;
    CGpuContext* context = g_DisplayDevice.context;
    const uint32_t bpp = SurfaceFormat_BytesPerPixel(texture->format);
    const uint32_t pitch = uint32_t(width) * bpp;
    // Equal sizes mean that nothing was clipped, so x and y are not negative and one upload covers
    // the rectangle.
    if (clip.width == width && clip.height == height) {
        const GpuBox box{uint32_t(x), uint32_t(y), 0, uint32_t(x + width), uint32_t(y + height), 1};
        context->UpdateSubresource(target, 0, &box, data, pitch, pitch * uint32_t(height));
        return;
    }
    // Skips the source pixels left of and above the texture. With 4 bytes per pixel, width 50, x =
    // -10 and y = -2 that is 4 x (2 x 50 + 10) = 440 bytes.
    const auto* bytes =
        static_cast<const uint8_t*>(data) +
        size_t(bpp) * (size_t(y < 0 ? -y : 0) * size_t(width) + size_t(x < 0 ? -x : 0));
    // Each visible row is its own upload one texel high; the source still advances by the
    // unclipped pitch.
    for (int32_t i = 0; i < clip.height; ++i) {
        const uint32_t row = uint32_t(clip.y0 + i);
        const GpuBox box{uint32_t(clip.x0), row, 0, uint32_t(clip.x0 + clip.width), row + 1, 1};
        context->UpdateSubresource(target, 0, &box, bytes + size_t(i) * pitch, pitch, pitch);
    }
}

uint8_t* GR_ReadRenderTargetPixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t* format) {
    VertexBuilder_Flush();
    if (!g_ScreenTexture) return nullptr;
    // The format is written before the read, so it is set even when the rectangle lies outside the
    // texture and null is returned; without a screen texture it is left alone.
    if (format) *format = g_ScreenTexture->format;
    return GR_Texture_ReadPixelsEx(g_ScreenTexture, x, y, width, height);
}

float* GR_Texture_ReadDepth(GPUTexture* depth) {
    // Null and multisampled textures are turned away before anything is flushed.
    if (!depth || depth->sampleCount > 1) return nullptr;
    VertexBuilder_Flush();
    CGpuTexture2D* source = DeviceTexture(depth);
    if (!source) return nullptr;
    const uint32_t width = uint32_t(depth->width), height = uint32_t(depth->height);
    CGpuTexture2D* staging =
        CreateStaging(width, height, GPU_FORMAT_R24G8_TYPELESS, GPU_CPU_ACCESS_READ);
    if (!staging) return nullptr;
    g_DisplayDevice.context->CopyResource(staging, source);
    GpuMappedSubresource mapped;
    float* values = nullptr;
    if (MapStaging(staging, GPU_MAP_READ, &mapped)) {
        values = static_cast<float*>(MM_ALLOC(uint64_t(width) * height * sizeof(float), true));
        for (uint32_t row = 0; row < height; ++row) {
            const uint8_t* in = static_cast<const uint8_t*>(mapped.data) + row * mapped.rowPitch;
            for (uint32_t column = 0; column < width; ++column) {
                uint32_t texel;
                std::memcpy(&texel, in + column * 4, 4);
                // Depth is the low 24 bits; the stencil byte above them is masked off. A texel of
                // 0xFFFFFF gives 1.0. The values are packed by width, without the row pitch of the
                // mapping.
                values[row * width + column] = float(texel & 0xFFFFFF) / kDepthScale;
            }
        }
        g_DisplayDevice.context->Unmap(staging, 0);
    }
    staging->Release();
    return values;
}

// The values are read as width x height floats, row after row without gaps, the layout that
// GR_Texture_ReadDepth returns.
bool GR_Texture_WriteDepth(const float* values, GPUTexture* depth) {
    if (!values || !depth || g_DisplayDevice.featureLevel < GPU_FEATURE_LEVEL_10_1 ||
        depth->sampleCount > 1)
        return false;
    VertexBuilder_Flush();
    CGpuTexture2D* target = DeviceTexture(depth);
    if (!target) return false;
    const uint32_t width = uint32_t(depth->width), height = uint32_t(depth->height);
    CGpuTexture2D* staging = CreateStaging(width, height, GPU_FORMAT_R24G8_TYPELESS,
                                           GPU_CPU_ACCESS_READ | GPU_CPU_ACCESS_WRITE);
    if (!staging) return false;
    CGpuContext* context = g_DisplayDevice.context;
    // The staging copy starts as the texture, so that every stencil byte is kept.
    context->CopyResource(staging, target);
    GpuMappedSubresource mapped;
    // Mapped for reading as well, since each texel's stencil byte is taken from the copy.
    if (MapStaging(staging, GPU_MAP_READ_WRITE, &mapped)) {
        for (uint32_t row = 0; row < height; ++row) {
            uint8_t* out = static_cast<uint8_t*>(mapped.data) + row * mapped.rowPitch;
            for (uint32_t column = 0; column < width; ++column) {
                uint32_t texel;
                std::memcpy(&texel, out + column * 4, 4);
                const float value = values[row * width + column];
                // Clamps to 0 to 1; a NaN fails the comparison and becomes 0, so the conversion to
                // an integer stays in range.
                const float v = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
                // The fraction is cut off: 0.5 becomes 8388607 and 1.0 becomes 16777215, which
                // fills the 24 bits without reaching the stencil.
                texel = (texel & 0xFF000000u) | uint32_t(v * kDepthScale);
                std::memcpy(out + column * 4, &texel, 4);
            }
        }
        context->Unmap(staging, 0);
        // The copy back follows the unmap, because the GPU cannot use a resource while it is
        // mapped.
        context->CopyResource(target, staging);
    }
    staging->Release();
    return true;
}
