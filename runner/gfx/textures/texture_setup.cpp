// A texture's device resources: made from its image, its pixel buffer or as a target, with a
// mip chain built on the CPU; made again when stale or when the mip mode asks for another
// chain; multisampled drawing resolved before use.
#include "runner/gfx/textures/gpu_texture.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_image.h"
#include "runner/gfx/textures/texture_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The pixels a texture is made from, and how to give back decoded ones.
struct SourcePixels {
    // What gets uploaded. It may point at the caller's pixels, into the image data, at the
    // texture's own buffer or at decoded, so it is never freed through this pointer.
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Set only for pixels that TextureImage_Decode made; these are owned here. The struct must not
    // be copied, or both copies would free them.
    uint8_t* decoded = nullptr;
    ImageKind kind = IMAGE_KIND_NONE;

    ~SourcePixels() {
        // Runs on every way out of SetupD3DTexture, early returns included, and so after the
        // upload has read the pixels.
        if (decoded) TextureImage_FreePixels(kind, decoded);
    }
};

// Picks the pixels in order: for a texture with image data, the caller's pixels, then the raw
// block in place, then a decode; otherwise the texture's own buffer, which may be null. A failed
// decode leaves pixels null for SetupD3DTexture to notice.
void ReadSource(GPUTexture* texture, const void* pixels, int32_t width, int32_t height,
                SourcePixels* source) {
    // The raw block and the own buffer keep this size, the DDS decode reads it, and other decoders
    // are given it to overwrite.
    source->width = texture->width;
    source->height = texture->height;
    if (texture->imageData) {
        // Pixels handed in save a decode. They come with their own size, which may differ from the
        // texture's.
        if (pixels) {
            source->pixels = static_cast<const uint8_t*>(pixels);
            source->width = width;
            source->height = height;
            return;
        }
        source->kind = Image_GetKind(texture->imageData, texture->imageSize);
        if (source->kind == IMAGE_KIND_RAW) {
            source->pixels = texture->imageData + RAW_HEADER_SIZE;
        } else if (source->kind != IMAGE_KIND_NONE) {
            source->decoded = TextureImage_Decode(
                source->kind, texture->imageData, texture->imageSize,
                !(texture->flags & GPU_TEXTURE_NOT_SCALABLE), &source->width, &source->height);
            source->pixels = source->decoded;
        }
        return;
    }
    source->pixels = texture->pixels;
}

bool IsBlockFormat(uint32_t format) {
    return (format >= 1 && format <= 5) || format == 16;
}

uint32_t RowPitch(uint32_t format, uint32_t width) {
    // A block format counts 16 bytes for every four pixels of width, rounded up: width 10 gives 3
    // blocks and 48 bytes, where a 4-byte pixel format gives 40.
    return IsBlockFormat(format) ? (width + 3) / 4 * 16
                                 : width * SurfaceFormat_BytesPerPixel(format);
}

uint32_t Rows(uint32_t format, uint32_t height) {
    return IsBlockFormat(format) ? height / 4 : height;
}

// 1 + the times the larger side halves down to 1.
uint32_t FullChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    // For 256 x 64 the larger side halves 8 times, which makes 9 levels.
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++levels;
    return levels;
}

// The next level: each channel the truncated average of a 2 x 2 block (of a pair of pixels
// when the level is one pixel wide or high).
void HalveLevel(const uint8_t* from, uint32_t width, uint32_t height, uint8_t* to) {
    // A side never drops below 1. An odd side loses its last pixels: width 5 gives 2, read from
    // columns 0 to 3.
    const uint32_t w = std::max(width / 2, 1u);
    const uint32_t h = std::max(height / 2, 1u);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            for (uint32_t c = 0; c < 4; ++c) {
                uint32_t value;
                // Only one side is left to halve, so pixels 2i and 2i + 1 along it are averaged. A
                // 1 x 1 level must not get here, as it has no second pixel; the loop in
                // UploadMipChain stops before that.
                if (width == 1 || height == 1) {
                    const uint32_t i = width == 1 ? y : x;
                    value = (from[(2 * i) * 4 + c] + from[(2 * i + 1) * 4 + c]) / 2;
                } else {
                    const uint8_t* p = from + ((2 * y) * width + 2 * x) * 4 + c;
                    // The four terms are the same channel of the pixel, its right neighbour and
                    // the two below them. The sum is taken as int, so it cannot overflow: 10, 11,
                    // 12 and 14 add up to 47 and give 11.
                    value = (p[0] + p[4] + p[width * 4] + p[width * 4 + 4]) / 4;
                }
                to[(y * w + x) * 4 + c] = uint8_t(value);
            }
        }
    }
}

// Fills levels 1 and up; level 0 must already be uploaded. It assumes 4 bytes a pixel, which holds
// because SetupD3DTexture asks for more levels only for the R8G8B8A8 format.
void UploadMipChain(CGpuTexture2D* target, const uint8_t* top, uint32_t width, uint32_t height,
                    uint32_t levels) {
    std::vector<uint8_t> work[2];
    const uint8_t* from = top;
    for (uint32_t level = 1; level < levels && (width > 1 || height > 1); ++level) {
        // Two buffers take turns, so the level being written never overwrites the one being read:
        // level 3 goes into work[1] while level 2 is read from work[0].
        std::vector<uint8_t>& to = work[level % 2];
        to.resize(size_t(std::max(width / 2, 1u)) * std::max(height / 2, 1u) * 4);
        HalveLevel(from, width, height, to.data());
        // Halved only after HalveLevel, which needs the size of the level it reads; the upload
        // below needs the new one.
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        g_DisplayDevice.context->UpdateSubresource(target, level, nullptr, to.data(), width * 4,
                                                   width * 4 * height);
        from = to.data();
    }
}

// The multisample count for the format at the antialias level, or 0 when not supported.
uint32_t SampleCount(GpuFormat format) {
    const DisplayDevice& d = g_DisplayDevice;
    if (d.antialiasLevel <= 0) return 0;
    // Starts at 0 so that a query that writes nothing counts as not supported.
    uint32_t levels = 0;
    GR_CHECK(d.device->CheckMultisampleQualityLevels(format, uint32_t(d.antialiasLevel), &levels),
             "GR_D3D_Device->CheckMultisampleQualityLevels");
    return levels >= 1 ? uint32_t(d.antialiasLevel) : 0;
}

void MakeDepth(GPUTexture* texture, D3DTextureResources* r) {
    CGpuDevice* device = g_DisplayDevice.device;
    GpuTexture2DDesc desc = r->desc;
    // A typeless format lets the two views below read the same memory differently, one as depth
    // and stencil for drawing and one as depth for shaders.
    desc.format = GPU_FORMAT_R24G8_TYPELESS;
    desc.bindFlags = GPU_BIND_DEPTH_STENCIL | GPU_BIND_SHADER_RESOURCE;
    const uint32_t samples = SampleCount(GPU_FORMAT_R24G8_TYPELESS);
    if (samples) {
        // The depth texture itself is multisampled. No separate r->multisampled is made as in
        // MakeColour, so GR_Texture_EnsureD3D never resolves it.
        desc.sampleCount = samples;
        texture->sampleCount = int32_t(samples);
        r->flags |= TEXTURE_RESOURCES_MULTISAMPLED;
    }
    r->desc = GpuTexture2DDesc();
    GR_CHECK(device->CreateTexture2D(desc, nullptr, &r->texture), "GR_D3D_Device->CreateTexture2D");
    if (!r->texture) return;
    GpuViewDesc view;
    view.multisampled = samples != 0;
    view.format = GPU_FORMAT_D24_UNORM_S8_UINT;
    GR_CHECK(device->CreateDepthStencilView(r->texture, &view, &r->depthView),
             "GR_D3D_Device->CreateDepthStencilView");
    view.format = GPU_FORMAT_R24_UNORM_X8_TYPELESS;
    view.mipLevels = desc.mipLevels;
    GR_CHECK(device->CreateShaderResourceView(r->texture, &view, &r->view),
             "GR_D3D_Device->CreateShaderResourceView");
}

void MakeColour(GPUTexture* texture, D3DTextureResources* r, const SourcePixels& source) {
    CGpuDevice* device = g_DisplayDevice.device;
    GpuTexture2DDesc& desc = r->desc;
    const bool target = texture->renderTarget;
    if (target) {
        const uint32_t samples = SampleCount(desc.format);
        if (samples) {
            // A multisampled target needs two textures: this one is only drawn to, and the
            // single-sampled one made from desc is what shaders read once GR_Texture_EnsureD3D has
            // resolved into it.
            GpuTexture2DDesc multi = desc;
            multi.sampleCount = samples;
            multi.bindFlags = GPU_BIND_RENDER_TARGET;
            GR_CHECK(device->CreateTexture2D(multi, nullptr, &r->multisampled),
                     "GR_D3D_Device->CreateTexture2D");
            texture->sampleCount = int32_t(samples);
            r->flags |= TEXTURE_RESOURCES_MULTISAMPLED;
        } else {
            // Without multisampling, one texture is both drawn to and read.
            desc.bindFlags |= GPU_BIND_RENDER_TARGET;
        }
    }
    GR_CHECK(device->CreateTexture2D(desc, nullptr, &r->texture), "GR_D3D_Device->CreateTexture2D");
    if (!r->texture) return;
    if (source.pixels) {
        const uint32_t pitch = RowPitch(texture->format, desc.width);
        g_DisplayDevice.context->UpdateSubresource(r->texture, 0, nullptr, source.pixels, pitch,
                                                   pitch * Rows(texture->format, desc.height));
        // More than one level implies pixels in the R8G8B8A8 format, as UploadMipChain needs. The
        // flag records that the chain was filled, for the mismatch test in GR_Texture_EnsureD3D.
        if (desc.mipLevels > 1) {
            UploadMipChain(r->texture, source.pixels, desc.width, desc.height, desc.mipLevels);
            r->flags |= TEXTURE_RESOURCES_MIP_CHAIN;
        }
    }
    GpuViewDesc view;
    view.format = desc.format;
    view.mipLevels = desc.mipLevels;
    GR_CHECK(device->CreateShaderResourceView(r->texture, &view, &r->view),
             "GR_D3D_Device->CreateShaderResourceView");
    if (!target) return;
    // Drawing must go to the multisampled texture when there is one, or the resolve would
    // overwrite it with an undrawn surface.
    CGpuTexture2D* drawn = r->multisampled ? r->multisampled : r->texture;
    GpuViewDesc targetView;
    targetView.format = desc.format;
    targetView.multisampled = r->multisampled != nullptr;
    if (drawn)
        GR_CHECK(device->CreateRenderTargetView(drawn, &targetView, &r->targetView),
                 "GR_D3D_Device->CreateRenderTargetView");
}

} // namespace

void SetupD3DTexture(GPUTexture* texture, int32_t mipMode, const void* pixels, int32_t width,
                     int32_t height) {
    if (!g_DisplayDevice.device) return;
    // The size is known before anything is decoded: an oversized image is never decoded.
    if (texture->width > TEXTURE_MAX_DIMENSION || texture->height > TEXTURE_MAX_DIMENSION) {
        Texture_ReportOversize(texture->width, texture->height);
        return;
    }
    SourcePixels source;
    ReadSource(texture, pixels, width, height, &source);
    // Checked again because the caller's pixels or the decoder may give a size other than the
    // texture's.
    if (source.width > TEXTURE_MAX_DIMENSION || source.height > TEXTURE_MAX_DIMENSION) {
        Texture_ReportOversize(source.width, source.height);
        return;
    }
    // An image that could not be decoded gets no resources: nothing is drawn from it.
    if (source.width <= 0 || source.height <= 0 || (texture->imageData && !source.pixels)) return;
    auto* r = new D3DTextureResources();
    GpuTexture2DDesc& desc = r->desc;
    // The source size is used because a scalable PNG may decode smaller than texture->width; the
    // rows uploaded must match the decoded pixels.
    desc.width = uint32_t(source.width);
    desc.height = uint32_t(source.height);
    desc.format = SurfaceFormat_ToGpu(texture->format);
    desc.bindFlags = GPU_BIND_SHADER_RESOURCE;
    // Set whether or not a chain is built now, so that a later call with another mip mode can tell
    // that one is possible.
    if (desc.format == GPU_FORMAT_R8G8B8A8_UNORM && source.pixels)
        r->flags |= TEXTURE_RESOURCES_MAY_MIPMAP;
    if ((r->flags & TEXTURE_RESOURCES_MAY_MIPMAP) &&
        (mipMode == MIP_MODE_ON ||
         (mipMode == MIP_MODE_MARKED && (texture->flags & GPU_TEXTURE_MIPMAPPED)))) {
        desc.mipLevels = FullChain(desc.width, desc.height);
        // maxMipLevel is the index of the last level, hence the + 1: a full chain of 9 with a
        // maximum of 3 is cut to 4 levels. Below 1, the full chain stays.
        if (texture->maxMipLevel >= 1)
            desc.mipLevels = std::min(desc.mipLevels, uint32_t(texture->maxMipLevel) + 1);
    }
    if (texture->flags & GPU_TEXTURE_DEPTH)
        MakeDepth(texture, r);
    else
        MakeColour(texture, r, source);
    // GR_Texture_EnsureD3D compares this with the device's generation and makes the resources
    // again once they differ.
    r->generation = g_DisplayDevice.generation;
    texture->resources = r;
    // While the flag is set, making the resources again does not report the texture or update its
    // group a second time.
    if (texture->flags & GPU_TEXTURE_RESIDENT) return;
    texture->flags |= GPU_TEXTURE_RESIDENT;
    Texture_ReportUnpacked(texture->textureId, texture->width, texture->height);
    GR_Texture_UpdateGroupStatus(texture->textureId);
}

void GR_Texture_EnsureD3D(GPUTexture* texture, bool resolve, int32_t mipMode, const void* pixels,
                          int32_t width, int32_t height) {
    if (!texture) return;
    D3DTextureResources* r = texture->resources;
    const bool stale = !r || r->generation != g_DisplayDevice.generation;
    bool mismatch = false;
    // MIP_MODE_NONE accepts the resources with or without a chain.
    if (r && mipMode != MIP_MODE_NONE) {
        const bool chain = r->flags & TEXTURE_RESOURCES_MIP_CHAIN;
        if (mipMode == MIP_MODE_ON)
            mismatch = (r->flags & TEXTURE_RESOURCES_MAY_MIPMAP) && !chain;
        else if (mipMode == MIP_MODE_OFF)
            mismatch = chain;
        else if (mipMode == MIP_MODE_MARKED)
            mismatch = bool(texture->flags & GPU_TEXTURE_MIPMAPPED) != chain;
    }
    if (stale || mismatch) {
        // The old resources must go first, since SetupD3DTexture replaces the pointer without
        // freeing them. If it then returns early, the texture has none and the next call tries
        // again.
        GR_Texture_ReleaseD3D(texture);
        SetupD3DTexture(texture, mipMode, pixels, width, height);
        return;
    }
    const uint32_t unresolved = TEXTURE_RESOURCES_UNRESOLVED | TEXTURE_RESOURCES_MULTISAMPLED;
    // Both flags have to be set: the target is multisampled and has drawing not yet copied to the
    // texture that shaders read.
    if (resolve && (r->flags & unresolved) == unresolved && r->multisampled && r->texture) {
        g_DisplayDevice.context->ResolveSubresource(r->texture, 0, r->multisampled, 0,
                                                    r->desc.format);
        // A target still bound for drawing (a clear or a read-back in the middle of it) takes
        // more drawing that must be resolved again.
        const RenderTargetLevel& level = GR_RenderTarget_Current();
        if (std::find(std::begin(level.colour), std::end(level.colour), texture) ==
            std::end(level.colour))
            r->flags &= ~TEXTURE_RESOURCES_UNRESOLVED;
    }
}

void GR_Texture_Prepare(GPUTexture* texture) {
    // The mip mode comes from the state already applied to sampler 0, so a change to it must be
    // applied before this call to have an effect.
    GR_Texture_EnsureD3D(texture, true,
                         int32_t(RenderStateManager::GetAppliedSamplerState(0, SS_MIPENABLE)));
}

void GR_Texture_PrepareWithData(GPUTexture* texture, const void* pixels, int32_t width,
                                int32_t height) {
    // The pixels matter only when the resources have to be made, and only for a texture with image
    // data; otherwise they are ignored.
    GR_Texture_EnsureD3D(texture, true,
                         int32_t(RenderStateManager::GetAppliedSamplerState(0, SS_MIPENABLE)),
                         pixels, width, height);
}

bool GR_Texture_UploadRect(GPUTexture* texture, int32_t x, int32_t y, int32_t width,
                           int32_t height) {
    if (!texture || !texture->pixels) return false;
    D3DTextureResources* r = texture->resources;
    // Nothing to update yet counts as success: a texture without image data is later made from the
    // whole pixel buffer, this change included.
    if (!r || !r->texture) return true;
    // Clipped to the texture, so the copy below stays inside the buffer: x -5 with width 20
    // becomes columns 0 to 15, the right one excluded.
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int32_t right = std::min(x + width, texture->width);
    const int32_t bottom = std::min(y + height, texture->height);
    if (right <= left || bottom <= top) return true;
    const uint32_t bpp = SurfaceFormat_BytesPerPixel(texture->format);
    const size_t rowBytes = size_t(right - left) * bpp;
    // The rows are packed without gaps, so the upload's pitch is rowBytes and not the width of the
    // texture.
    std::vector<uint8_t> rows(rowBytes * size_t(bottom - top));
    for (int32_t row = top; row < bottom; ++row)
        std::memcpy(rows.data() + size_t(row - top) * rowBytes,
                    texture->pixels + (size_t(row) * size_t(texture->width) + size_t(left)) * bpp,
                    rowBytes);
    GpuBox box;
    box.left = uint32_t(left);
    box.top = uint32_t(top);
    box.right = uint32_t(right);
    box.bottom = uint32_t(bottom);
    // The box's far sides are exclusive, so a back of 1 makes it one slice deep; an empty box
    // would copy nothing.
    box.back = 1;
    g_DisplayDevice.context->UpdateSubresource(r->texture, 0, &box, rows.data(), uint32_t(rowBytes),
                                               uint32_t(rows.size()));
    return true;
}
