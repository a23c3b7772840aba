// Textures and their views: GL storage for each mip level (multisampled storage when asked),
// CPU memory for staging textures, and the checks Direct3D makes on both.
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_pixels.h"
#include "platform/gpu/gpu_testing.h"

#include <algorithm>

namespace {

// Limit on either side in Validate. At this size a full mip chain has 15 levels.
constexpr uint32_t kLargestSide = 16384;

// Divisor for the stored size of render and depth targets. Each texture copies it when created, so
// a change affects only later ones. It must stay at least 1, because StoredWidth and StoredHeight
// divide by the copy.
uint32_t g_targetScale = 1;

// Counts the halvings of the longer side down to 1, plus the base: 256 x 64 gives 9 levels, 5 x 3
// gives 3 (5, 2, 1). A size of 0 gives 1 and is left for Validate to refuse.
uint32_t FullChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++levels;
    return levels;
}

// An internal format of 0 marks an entry that cannot be a texture. Compressed formats also depend
// on what the driver offers, BC7 separately from the others.
bool FormatSupported(const GlCore& core, const GlFormat& format) {
    if (format.internal == 0) return false;
    if (format.kind != GlFormatKind::Compressed) return true;
    return format.format == GPU_FORMAT_BC7_UNORM ? core.Caps().bptc : core.Caps().s3tc;
}

// Runs before any object or GL name exists, so a refusal needs no cleanup. The null test on the
// format must come first, as later checks read its kind. The caller must already have replaced a
// mipLevels of 0, which would pass here.
GpuResult Validate(const GlCore& core, const GpuTexture2DDesc& desc, const GlFormat* format) {
    if (!format || !FormatSupported(core, *format)) return GPU_E_INVALIDARG;
    if (desc.width == 0 || desc.height == 0 || desc.width > kLargestSide ||
        desc.height > kLargestSide)
        return GPU_E_INVALIDARG;
    if (desc.mipLevels > FullChain(desc.width, desc.height) || desc.sampleCount == 0)
        return GPU_E_INVALIDARG;
    const bool staging = desc.usage == GPU_USAGE_STAGING;
    if (staging && (desc.bindFlags != 0 || desc.sampleCount != 1)) return GPU_E_INVALIDARG;
    if (!staging && desc.cpuAccessFlags != 0) return GPU_E_INVALIDARG;
    const bool depth = format->kind == GlFormatKind::DepthStencil;
    if ((desc.bindFlags & GPU_BIND_DEPTH_STENCIL) && !depth) return GPU_E_INVALIDARG;
    if ((desc.bindFlags & GPU_BIND_RENDER_TARGET) &&
        (depth || format->kind == GlFormatKind::Compressed))
        return GPU_E_INVALIDARG;
    // The sample limit depends on the kind of format. A kind without a limit of its own, such as
    // Compressed, gets 0, so any multisampling of it is refused. GL's multisampled textures have
    // no mip chain, hence the single level.
    if (desc.sampleCount > 1) {
        const GLint most = depth                                   ? core.Caps().maxDepthSamples
                           : format->kind == GlFormatKind::Integer ? core.Caps().maxIntegerSamples
                           : format->kind == GlFormatKind::Colour  ? core.Caps().maxColourSamples
                                                                   : 0;
        if (static_cast<GLint>(desc.sampleCount) > most || desc.mipLevels > 1)
            return GPU_E_INVALIDARG;
    }
    return GPU_OK;
}

// 8-bit colour targets are kept in the window's channel order: an unsized format given
// BGRA bytes lets the driver store them so, and copies between them and the back buffer
// then move rows instead of shading pixels.
bool WindowOrder(const GlTexture& texture) {
    return texture.format.internal == GL_RGBA8 &&
           (texture.desc.bindFlags & GPU_BIND_RENDER_TARGET) != 0;
}

// Reserves storage without filling it. The texture must already be bound to the active unit, with
// its target, scale and maxLevel set, as GlTexture_Create does.
void AllocateLevels(GlTexture& texture) {
    const GlFormat& format = texture.format;
    const auto count = static_cast<GLsizei>(texture.desc.sampleCount);
    if (count > 1) {
        // GL_TRUE asks for the same sample positions in every texel. The early return matters
        // because the rest addresses GL_TEXTURE_2D, which is not the target this texture is bound
        // to.
        gl.TexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, count, format.internal,
                                 texture.StoredWidth(0), texture.StoredHeight(0), GL_TRUE);
        return;
    }
    for (uint32_t level = 0; level < texture.desc.mipLevels; ++level) {
        const auto glLevel = static_cast<GLint>(level);
        const auto width = static_cast<GLsizei>(texture.StoredWidth(level));
        const auto height = static_cast<GLsizei>(texture.StoredHeight(level));
        // GL wants the exact byte count for compressed data. RowPitch and Rows work from the
        // unscaled size, which fits because Validate keeps compressed formats from being targets,
        // the only textures that take the divisor.
        if (format.kind == GlFormatKind::Compressed)
            gl.CompressedTexImage2D(
                GL_TEXTURE_2D, glLevel, format.internal, width, height, 0,
                static_cast<GLsizei>(texture.RowPitch(level) * texture.Rows(level)), nullptr);
        else if (WindowOrder(texture))
            gl.TexImage2D(GL_TEXTURE_2D, glLevel, GL_RGBA, width, height, 0, GL_BGRA,
                          GL_UNSIGNED_BYTE, nullptr);
        else
            gl.TexImage2D(GL_TEXTURE_2D, glLevel, static_cast<GLint>(format.internal), width,
                          height, 0, format.pixelFormat, format.pixelType, nullptr);
    }
    // GL's default range reaches far past the levels made here, and a mipmapping filter would then
    // find the texture incomplete. With one level, both ends are 0.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture.maxLevel);
}

} // namespace

// The size callers see, before any target divisor. The floor of 1 serves chains of oblong
// textures: a height of 64 shifted by 7 is 0, yet level 7 of 256 x 64 is 2 x 1.
uint32_t GlTexture::LevelWidth(uint32_t level) const {
    return std::max(desc.width >> level, 1u);
}

uint32_t GlTexture::LevelHeight(uint32_t level) const {
    return std::max(desc.height >> level, 1u);
}

// The stored levels halve the stored base level, as GL's own chain does.
uint32_t GlTexture::StoredWidth(uint32_t level) const {
    // The division rounds up and happens before the shift. A width of 1922 at scale 2 stores 961,
    // then 480 at level 1; dividing level 1's own 961 would give 481, which does not fit GL's
    // chain.
    return std::max((desc.width + scale - 1) / scale >> level, 1u);
}

uint32_t GlTexture::StoredHeight(uint32_t level) const {
    return std::max((desc.height + scale - 1) / scale >> level, 1u);
}

// Bytes from one row to the next with no padding. For compressed formats a row is a row of 4 x 4
// blocks, partial ones counted whole: 10 texels take (10 + 3) / 4 = 3 blocks.
uint32_t GlTexture::RowPitch(uint32_t level) const {
    const uint32_t width = LevelWidth(level);
    return format.kind == GlFormatKind::Compressed ? (width + 3) / 4 * format.bytes
                                                   : width * format.bytes;
}

uint32_t GlTexture::Rows(uint32_t level) const {
    const uint32_t height = LevelHeight(level);
    return format.kind == GlFormatKind::Compressed ? (height + 3) / 4 : height;
}

// Levels lie one after another, largest first. With 4-byte texels a 4 x 4 texture has level 1 at
// byte 64 and level 2 at 80. Passing the level count gives the end of the last level, which
// GlTexture_Create uses to size the memory.
uint8_t* GlTexture::StagingLevel(uint32_t level) {
    size_t offset = 0;
    // The product is widened first: 16384 rows of 16384 texels at 16 bytes are 2^32 bytes, which
    // would wrap to 0 in 32 bits.
    for (uint32_t i = 0; i < level; ++i)
        offset += size_t{RowPitch(i)} * Rows(i);
    return staging.data() + offset;
}

// The serial goes with the name because GL may hand out a deleted name again; the destructor drops
// cached framebuffers by that serial.
GlAttachment GlTexture::Attachment(uint32_t level) const {
    return {Serial(), name, target, static_cast<GLint>(level), window};
}

// Staging and window textures have no GL name and leave at once. Otherwise the context must be
// current before GL is called, and the cached framebuffers go before the name they refer to.
GlTexture::~GlTexture() {
    if (!name) return;
    Core().MakeCurrent();
    Core().framebuffers.Forget(Serial());
    gl.DeleteTextures(1, &name);
}

// On success the caller owns the one reference; on failure `out` stays null. The context must be
// current for anything but a staging texture.
GpuResult GlTexture_Create(const std::shared_ptr<GlCore>& core, const GpuTexture2DDesc& asked,
                           const GpuSubresourceData* initial, GlTexture** out) {
    *out = nullptr;
    GpuTexture2DDesc desc = asked;
    if (desc.mipLevels == 0) desc.mipLevels = FullChain(desc.width, desc.height);
    const GlFormat* format = GlFormat_Find(desc.format);
    if (const GpuResult invalid = Validate(*core, desc, format); invalid != GPU_OK) return invalid;
    if (desc.sampleCount > 1 && initial) return GPU_E_INVALIDARG;
    // An immutable texture cannot be written later, so it would never get any contents.
    if (desc.usage == GPU_USAGE_IMMUTABLE && !initial) return GPU_E_INVALIDARG;

    auto* texture = new GlTexture(core, desc, *format);
    // Staging textures live in CPU memory alone: they return before the GL part and keep no name,
    // target or divisor from it.
    if (texture->Staging()) {
        texture->staging.resize(texture->StagingLevel(desc.mipLevels) - texture->staging.data());
        // When given, `initial` must hold one entry for each level, counted after a mipLevels of 0
        // was expanded.
        for (uint32_t level = 0; initial && level < desc.mipLevels; ++level)
            GlPixels_CopyRows(
                *format, {0, 0, texture->LevelWidth(level), texture->LevelHeight(level)},
                static_cast<const uint8_t*>(initial[level].data), initial[level].rowPitch,
                texture->StagingLevel(level), texture->RowPitch(level));
        *out = texture;
        return GPU_OK;
    }
    texture->target = desc.sampleCount > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    if (desc.bindFlags & (GPU_BIND_RENDER_TARGET | GPU_BIND_DEPTH_STENCIL))
        texture->scale = g_targetScale;
    texture->maxLevel = static_cast<GLint>(desc.mipLevels) - 1;
    gl.GenTextures(1, &texture->name);
    // Binding replaces what the active unit holds, so creation uses one fixed unit and leaves the
    // textures on the others in place.
    gl.ActiveTexture(GL_TEXTURE0 + GL_SCRATCH_UNIT);
    gl.BindTexture(texture->target, texture->name);
    AllocateLevels(*texture);
    for (uint32_t level = 0; initial && level < desc.mipLevels; ++level)
        GlPixels_Write(*texture, level,
                       {0, 0, texture->LevelWidth(level), texture->LevelHeight(level)},
                       initial[level].data, initial[level].rowPitch);
    // GL reports a failed allocation or upload through its error state rather than a return value.
    // Release then runs the destructor, which deletes the name.
    if (const GpuResult result = core->TakeError(); result != GPU_OK) {
        texture->Release();
        return result;
    }
    *out = texture;
    return GPU_OK;
}

uint32_t GlTexture_TargetScale() {
    return g_targetScale;
}

void GpuTest_SetTargetScale(uint32_t divisor) {
    g_targetScale = std::max(divisor, 1u);
}

// Stands for the window's own framebuffer: no GL texture is made, and the window id identifies it
// in attachments. The format must be one GlFormat_Find knows, since its result is used unchecked;
// GlSwapChain admits only two.
GlTexture* GlTexture_CreateWindow(const std::shared_ptr<GlCore>& core, uint32_t windowId,
                                  uint32_t width, uint32_t height, GpuFormat format) {
    GpuTexture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.bindFlags = GPU_BIND_RENDER_TARGET;
    auto* texture = new GlTexture(core, desc, *GlFormat_Find(format));
    texture->window = windowId;
    return texture;
}

GpuResult GlDevice::CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initial,
                                    CGpuTexture2D** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    GlTexture* texture = nullptr;
    // GlTexture_Create sets `texture` only on success, so a failure passes null on to the caller.
    const GpuResult result = GlTexture_Create(SharedCore(), desc, initial, &texture);
    *out = texture;
    return result;
}

namespace {

// The view's format must be the texture's own, or name the same storage.
bool ViewFormatFits(const GlTexture& texture, GpuFormat format) {
    if (format == GPU_FORMAT_UNKNOWN || format == texture.desc.format) return true;
    const GlFormat* entry = GlFormat_Find(format);
    // Equal internal formats are not enough: the pixel format must agree too, so channel order
    // cannot change between texture and view.
    return entry && entry->internal == texture.format.internal &&
           entry->pixelFormat == texture.format.pixelFormat;
}

// Creation made sure that only colour textures are render targets and only depth-stencil
// textures depth targets, so the bind flag decides what a texture may be viewed as.
GpuResult CheckView(CGpuTexture2D* texture, const GpuViewDesc& desc, uint32_t bindFlag) {
    if (!texture) return GPU_E_INVALIDARG;
    const auto& own = static_cast<GlTexture&>(*texture);
    if (!(own.desc.bindFlags & bindFlag) || !ViewFormatFits(own, desc.format))
        return GPU_E_INVALIDARG;
    if (desc.multisampled != (own.desc.sampleCount > 1)) return GPU_E_INVALIDARG;
    // A mipLevels of 0 counts as 1, so the first level must exist. With 4 levels, mostDetailedMip
    // 3 passes (3 + 1 = 4) and 4 is refused.
    if (desc.mostDetailedMip + std::max(desc.mipLevels, 1u) > own.desc.mipLevels)
        return GPU_E_INVALIDARG;
    return GPU_OK;
}

// Shared by the three view calls. Without a description the multisampled flag is taken from the
// texture, because CheckView insists that the two agree; a null texture is left for CheckView to
// refuse.
template <class View, class Interface>
GpuResult MakeView(CGpuTexture2D* texture, const GpuViewDesc* asked, uint32_t bindFlag,
                   Interface** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    GpuViewDesc desc;
    if (asked)
        desc = *asked;
    else if (texture)
        desc.multisampled = texture->GetDesc().sampleCount > 1;
    if (const GpuResult invalid = CheckView(texture, desc, bindFlag); invalid != GPU_OK)
        return invalid;
    *out = new View(static_cast<GlTexture*>(texture), desc);
    return GPU_OK;
}

} // namespace

// A lost device returns before MakeView clears `out`, so the caller's pointer then keeps its old
// value. The other two view calls do the same.
GpuResult GlDevice::CreateRenderTargetView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                           CGpuRenderTargetView** out) {
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    return MakeView<GlRenderTargetView>(texture, desc, GPU_BIND_RENDER_TARGET, out);
}

GpuResult GlDevice::CreateDepthStencilView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                           CGpuDepthStencilView** out) {
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    return MakeView<GlDepthStencilView>(texture, desc, GPU_BIND_DEPTH_STENCIL, out);
}

// Validate ties this bind flag to no kind of format, so a depth texture created with it can be
// viewed here too.
GpuResult GlDevice::CreateShaderResourceView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                             CGpuShaderResourceView** out) {
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    return MakeView<GlShaderResourceView>(texture, desc, GPU_BIND_SHADER_RESOURCE, out);
}
