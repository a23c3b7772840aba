// Resource operations of the context: maps, updates, copies, resolves and clears. Dynamic
// buffers map their GL storage (a discard invalidates it, a no-overwrite map is
// unsynchronised); staging textures map their CPU memory.
#include "platform/gpu/gl_context.h"

#include "platform/gpu/gl_context_dirty.h"
#include "platform/gpu/gl_pixels.h"

#include <algorithm>
#include <cstring>

namespace {

// Moves data between CPU memory, buffers and textures, and clears render targets. Each public
// operation casts its resources to a buffer or a texture, checks ranges and needs Begin() to
// succeed before it touches GL. Copies narrow down from CopyResource through CopySubresourceRegion
// to CopyBox, which chooses between a memory copy, a read, a write and a blit. Blits and clears
// disturb the framebuffer binding, scissor or write masks, and record that in dirty_ so that the
// next draw sets them again. Only Map reports errors; the other operations return without effect
// when their arguments do not fit.
GlBuffer* AsBuffer(CGpuResource* resource) {
    return dynamic_cast<GlBuffer*>(resource);
}

// A null resource gives null as well, so callers can cast first and test the result once.
GlTexture* AsTexture(CGpuResource* resource) {
    return dynamic_cast<GlTexture*>(resource);
}

// The whole of a texture's level as a box.
GpuBox LevelBox(const GlTexture& texture, uint32_t level) {
    // Right and bottom are exclusive, so the level's size serves directly as its far edges.
    return {0, 0, 0, texture.LevelWidth(level), texture.LevelHeight(level), 1};
}

// Checks the box in its own place and again moved to x, y, both against the same level. The order
// of the edges is tested first, because the unsigned subtractions would wrap on a reversed box. In
// a level 256 wide, a box 56 wide fits at x 200 and one 57 wide does not.
bool BoxFits(const GlTexture& texture, uint32_t level, uint32_t x, uint32_t y, const GpuBox& box) {
    return box.right > box.left && box.bottom > box.top && box.right <= texture.LevelWidth(level) &&
           box.bottom <= texture.LevelHeight(level) &&
           x + (box.right - box.left) <= texture.LevelWidth(level) &&
           y + (box.bottom - box.top) <= texture.LevelHeight(level);
}

// Expects a box whose edges are in order, as BoxFits makes sure; a reversed one would wrap to a
// huge size.
GlPixelBox PixelBox(uint32_t x, uint32_t y, const GpuBox& box) {
    return {x, y, box.right - box.left, box.bottom - box.top};
}

// GL's bounds of the rows top to bottom of a texture: a window's framebuffer counts them from
// the bottom, so a blit between it and a texture turns them over.
struct RowSpan {
    // These are edges between rows, not row numbers. In a window first is greater than last, and
    // the reversed order is what makes the blit turn the rows over.
    GLint first;
    GLint last;
};

RowSpan RowSpanOf(const GlTexture& texture, uint32_t top, uint32_t bottom) {
    if (!texture.window) return {GLint(top), GLint(bottom)};
    const auto height = static_cast<GLint>(texture.desc.height);
    // In a window of 720 rows, rows 10 to 110 from the top become 710 and 610.
    return {height - GLint(top), height - GLint(bottom)};
}

// The byte where the box starts in rows of this format.
size_t BoxOffset(const GlFormat& format, const GpuBox& box, uint32_t rowPitch) {
    // Compressed formats count in blocks of 4 by 4 pixels: bytes is the size of a block and the
    // pitch that of a row of blocks. With 16-byte blocks and a pitch of 256, left 8 and top 4 give
    // 1 * 256 + 2 * 16 = 288.
    if (format.kind == GlFormatKind::Compressed)
        return size_t{box.top / 4} * rowPitch + size_t{box.left / 4} * format.bytes;
    return size_t{box.top} * rowPitch + size_t{box.left} * format.bytes;
}

} // namespace

GpuResult GlContext::Map(CGpuResource* resource, uint32_t subresource, GpuMap kind,
                         GpuMappedSubresource* out) {
    // Once the pointers pass, the result is zeroed, so later failures leave a null data pointer
    // behind.
    if (!out || !resource) return GPU_E_INVALIDARG;
    *out = {};
    if (!Begin()) return GPU_ERROR_DEVICE_REMOVED;
    if (GlBuffer* buffer = AsBuffer(resource)) {
        const bool write = kind == GPU_MAP_WRITE_DISCARD || kind == GPU_MAP_WRITE_NO_OVERWRITE;
        // Buffers must be dynamic, take only the two write kinds, have only subresource 0 and can
        // be mapped once at a time.
        if (buffer->desc.usage != GPU_USAGE_DYNAMIC || !write || buffer->mapped || subresource)
            return GPU_E_INVALIDARG;
        // Takes any error already pending, so that the one read after a failed map belongs to the
        // map.
        Core().TakeError();
        // The copy targets serve as working bindings here, which leaves the vertex and uniform
        // buffer bindings as draws set them.
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
        const auto size = static_cast<GLsizeiptr>(buffer->desc.byteWidth);
        // A discard lets GL give the buffer new storage when the old one is still in use;
        // no-overwrite promises not to touch what draws may still read.
        const GLbitfield access = kind == GPU_MAP_WRITE_DISCARD
                                      ? GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT
                                      : GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        void* data = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, 0, size, access);
        // When GL gives no reason, the result is still a failure, so a null pointer never comes
        // back with GPU_OK.
        if (!data) {
            const GpuResult error = Core().TakeError();
            return error != GPU_OK ? error : GPU_E_FAIL;
        }
        // Until Unmap clears this flag, updates and copies of the buffer are refused.
        buffer->mapped = true;
        *out = {data, buffer->desc.byteWidth, buffer->desc.byteWidth};
        return GPU_OK;
    }
    GlTexture* texture = AsTexture(resource);
    if (!texture || !texture->Staging() || subresource >= texture->desc.mipLevels)
        return GPU_E_INVALIDARG;
    const bool reads = kind == GPU_MAP_READ || kind == GPU_MAP_READ_WRITE;
    // Each kind other than a plain read counts as writing, so GPU_MAP_READ_WRITE needs both access
    // flags.
    const bool writes = kind != GPU_MAP_READ;
    if ((reads && !(texture->desc.cpuAccessFlags & GPU_CPU_ACCESS_READ)) ||
        (writes && !(texture->desc.cpuAccessFlags & GPU_CPU_ACCESS_WRITE)))
        return GPU_E_INVALIDARG;
    // The pointer leads straight into the level's staging memory. The last value is the size of
    // the whole level, its pitch times its rows.
    const uint32_t pitch = texture->RowPitch(subresource);
    *out = {texture->StagingLevel(subresource), pitch, pitch * texture->Rows(subresource)};
    return GPU_OK;
}

// Staging textures were never mapped in GL, so for them the cast gives null and there is nothing
// to do.
void GlContext::Unmap(CGpuResource* resource, uint32_t) {
    GlBuffer* buffer = AsBuffer(resource);
    if (!buffer || !buffer->mapped || !Begin()) return;
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    gl.UnmapBuffer(GL_COPY_WRITE_BUFFER);
    buffer->mapped = false;
}

void GlContext::UpdateSubresource(CGpuResource* resource, uint32_t subresource, const GpuBox* box,
                                  const void* data, uint32_t rowPitch, uint32_t) {
    if (!resource || !data || !Begin()) return;
    if (GlBuffer* buffer = AsBuffer(resource)) {
        // For a buffer only left and right count, in bytes: a box from 64 to 96 writes 32 bytes at
        // offset 64. No box means the whole buffer.
        const uint32_t left = box ? box->left : 0;
        const uint32_t right = box ? box->right : buffer->desc.byteWidth;
        // An empty or reversed range is dropped before the subtraction below could wrap.
        if (right <= left || right > buffer->desc.byteWidth || buffer->mapped) return;
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
        gl.BufferSubData(GL_COPY_WRITE_BUFFER, left, right - left, data);
        return;
    }
    GlTexture* texture = AsTexture(resource);
    // Multisampled textures take no upload from memory; GL fills them by drawing, clearing or
    // blitting.
    if (!texture || subresource >= texture->desc.mipLevels || texture->desc.sampleCount > 1) return;
    const GpuBox whole = LevelBox(*texture, subresource);
    const GpuBox& target = box ? *box : whole;
    // The box lands where it is cut out, so its own corner is passed as the position.
    if (!BoxFits(*texture, subresource, target.left, target.top, target)) return;
    if (texture->Staging()) {
        const uint32_t pitch = texture->RowPitch(subresource);
        // The caller's data begins with the first pixel of the box, so the offset applies to the
        // staging side alone.
        GlPixels_CopyRows(
            texture->format, PixelBox(0, 0, target), static_cast<const uint8_t*>(data), rowPitch,
            texture->StagingLevel(subresource) + BoxOffset(texture->format, target, pitch), pitch);
        return;
    }
    GlPixels_Write(*texture, subresource, PixelBox(target.left, target.top, target), data,
                   rowPitch);
}

void GlContext::CopyResource(CGpuResource* destination, CGpuResource* source) {
    GlBuffer* toBuffer = AsBuffer(destination);
    GlBuffer* fromBuffer = AsBuffer(source);
    if (toBuffer && fromBuffer) {
        // Whole copies need equal sizes; a partial one goes through CopySubresourceRegion.
        if (toBuffer->desc.byteWidth != fromBuffer->desc.byteWidth) return;
        const GpuBox all{0, 0, 0, fromBuffer->desc.byteWidth, 1, 1};
        CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, &all);
        return;
    }
    GlTexture* to = AsTexture(destination);
    GlTexture* from = AsTexture(source);
    // Size and level count are compared here; format and sample count are left to
    // CopySubresourceRegion, which tests them for each level.
    if (!to || !from || to->desc.width != from->desc.width ||
        to->desc.height != from->desc.height || to->desc.mipLevels != from->desc.mipLevels)
        return;
    for (uint32_t level = 0; level < to->desc.mipLevels; ++level)
        CopySubresourceRegion(destination, level, 0, 0, 0, source, level, nullptr);
}

void GlContext::CopySubresourceRegion(CGpuResource* destination, uint32_t destSubresource,
                                      uint32_t x, uint32_t y, uint32_t, CGpuResource* source,
                                      uint32_t sourceSubresource, const GpuBox* box) {
    if (!destination || !source || !Begin()) return;
    GlBuffer* toBuffer = AsBuffer(destination);
    GlBuffer* fromBuffer = AsBuffer(source);
    if (toBuffer || fromBuffer) {
        // A buffer and a texture cannot be mixed, and neither buffer may be mapped during the
        // copy.
        if (!toBuffer || !fromBuffer || toBuffer->mapped || fromBuffer->mapped) return;
        const uint32_t left = box ? box->left : 0;
        const uint32_t right = box ? box->right : fromBuffer->desc.byteWidth;
        // The source range is tested first, so the length is known to be positive when it is added
        // to x.
        if (right <= left || right > fromBuffer->desc.byteWidth ||
            x + (right - left) > toBuffer->desc.byteWidth)
            return;
        gl.BindBuffer(GL_COPY_READ_BUFFER, fromBuffer->name);
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, toBuffer->name);
        gl.CopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, left, x, right - left);
        return;
    }
    GlTexture* to = AsTexture(destination);
    GlTexture* from = AsTexture(source);
    // The internal formats must be equal, as no path in CopyBox converts between formats.
    if (!to || !from || to->format.internal != from->format.internal ||
        destSubresource >= to->desc.mipLevels || sourceSubresource >= from->desc.mipLevels ||
        to->desc.sampleCount != from->desc.sampleCount)
        return;
    const GpuBox whole = LevelBox(*from, sourceSubresource);
    const GpuBox& region = box ? *box : whole;
    // The box is checked in the source where it lies, then a box of the same size is checked at x,
    // y in the destination level.
    if (!BoxFits(*from, sourceSubresource, 0, 0, region) ||
        !BoxFits(*to, destSubresource, x, y,
                 {0, 0, 0, region.right - region.left, region.bottom - region.top, 1}))
        return;
    CopyBox(*to, destSubresource, x, y, *from, sourceSubresource, region);
}

// Relies on the caller for the checks of levels, formats and boxes. Staging textures live in CPU
// memory, so the path depends on which side is staging.
void GlContext::CopyBox(GlTexture& to, uint32_t toLevel, uint32_t x, uint32_t y, GlTexture& from,
                        uint32_t fromLevel, const GpuBox& box) {
    const GlFormat& format = from.format;
    if (from.Staging() && to.Staging()) {
        const uint32_t fromPitch = from.RowPitch(fromLevel);
        const uint32_t toPitch = to.RowPitch(toLevel);
        // BoxOffset reads only the left and top edges, so a box of one pixel is enough to carry
        // the position.
        const GpuBox at{x, y, 0, x + 1, y + 1, 1};
        GlPixels_CopyRows(format, PixelBox(0, 0, box),
                          from.StagingLevel(fromLevel) + BoxOffset(format, box, fromPitch),
                          fromPitch, to.StagingLevel(toLevel) + BoxOffset(format, at, toPitch),
                          toPitch);
    } else if (to.Staging()) {
        const uint32_t pitch = to.RowPitch(toLevel);
        const GpuBox at{x, y, 0, x + 1, y + 1, 1};
        // Pixels come back from GL straight into their place in the staging level, with no buffer
        // in between here.
        GlPixels_Read(from, fromLevel, PixelBox(box.left, box.top, box),
                      to.StagingLevel(toLevel) + BoxOffset(format, at, pitch), pitch);
    } else if (from.Staging()) {
        const uint32_t pitch = from.RowPitch(fromLevel);
        GlPixels_Write(to, toLevel, PixelBox(x, y, box),
                       from.StagingLevel(fromLevel) + BoxOffset(format, box, pitch), pitch);
    } else if (format.kind != GlFormatKind::Compressed && !(from.window && to.window)) {
        GlFramebufferKey read;
        GlFramebufferKey draw;
        // Depth formats cannot be attached as colour, so the format decides the attachment point
        // here and the blit mask below.
        const bool depth = format.kind == GlFormatKind::DepthStencil;
        (depth ? read.depth : read.colour[0]) = from.Attachment(fromLevel);
        (depth ? draw.depth : draw.colour[0]) = to.Attachment(toLevel);
        const GlFramebuffer source = Core().Framebuffer(read);
        const GlFramebuffer target = Core().Framebuffer(draw);
        if (!source.complete || !target.complete) return;
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source.name);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.name);
        // A blit is cut by the scissor of the draw framebuffer, which could hold any rectangle
        // from the last draw.
        gl.Disable(GL_SCISSOR_TEST);
        // The boxes count in pixels of the level, while a texture may be stored at another size.
        // Each side is converted for its own texture, and the blit scales if the results differ.
        const GlPixelBox fromBox =
            GlPixels_Stored(from, fromLevel, PixelBox(box.left, box.top, box));
        const GlPixelBox toBox = GlPixels_Stored(to, toLevel, PixelBox(x, y, box));
        // A full window of 720 rows gives 720 to 0 against 0 to 720 in a texture, so the top row
        // stays on top.
        const RowSpan sourceRows = RowSpanOf(from, fromBox.y, fromBox.y + fromBox.height);
        const RowSpan targetRows = RowSpanOf(to, toBox.y, toBox.y + toBox.height);
        gl.BlitFramebuffer(
            GLint(fromBox.x), sourceRows.first, GLint(fromBox.x + fromBox.width), sourceRows.last,
            GLint(toBox.x), targetRows.first, GLint(toBox.x + toBox.width), targetRows.last,
            depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The memory paths come through here too; for them it costs the next draw a repeated apply and
    // nothing more.
    dirty_ |= GL_DIRTY_FRAMEBUFFER | GL_DIRTY_RASTERIZER;
}

// Resolves a whole colour level. The stored sizes must agree as well as the nominal ones, because
// GL cannot scale a multisampled blit.
void GlContext::ResolveSubresource(CGpuResource* destination, uint32_t destSubresource,
                                   CGpuResource* source, uint32_t sourceSubresource, GpuFormat) {
    GlTexture* to = AsTexture(destination);
    GlTexture* from = AsTexture(source);
    // A multisampled blit cannot turn rows over, so a window's framebuffer takes no resolve.
    if (!to || !from || !Begin() || from->desc.sampleCount < 2 || to->desc.sampleCount != 1 ||
        to->Staging() || to->window || sourceSubresource != 0 ||
        destSubresource >= to->desc.mipLevels ||
        to->LevelWidth(destSubresource) != from->desc.width ||
        to->LevelHeight(destSubresource) != from->desc.height ||
        to->StoredWidth(destSubresource) != from->StoredWidth(0) ||
        to->StoredHeight(destSubresource) != from->StoredHeight(0))
        return;
    GlFramebufferKey read;
    GlFramebufferKey draw;
    read.colour[0] = from->Attachment(0);
    draw.colour[0] = to->Attachment(destSubresource);
    const GlFramebuffer many = Core().Framebuffer(read);
    const GlFramebuffer single = Core().Framebuffer(draw);
    // Raised before the completeness test, so the early return below also makes the next draw bind
    // its framebuffer again.
    dirty_ |= GL_DIRTY_FRAMEBUFFER | GL_DIRTY_RASTERIZER;
    if (!many.complete || !single.complete) return;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, many.name);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, single.name);
    // A scissor left on would resolve only part of the level.
    gl.Disable(GL_SCISSOR_TEST);
    const auto width = static_cast<GLint>(from->StoredWidth(0));
    const auto height = static_cast<GLint>(from->StoredHeight(0));
    gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Returns the slot where the view's level is bound, which serves as the draw buffer number for the
// clear, or -1 when it is not bound or the framebuffer is incomplete.
int GlContext::BoundDrawBuffer(const GlRenderTargetView& view) {
    const GlAttachment wanted = view.texture->Attachment(view.desc.mostDetailedMip);
    for (int i = 0; i < 8; ++i) {
        const GlRenderTargetView* target = targets_[i].Get();
        if (!target) continue;
        const GlAttachment bound = target->texture->Attachment(target->desc.mostDetailedMip);
        // Serial and level are compared, not view pointers, so two views of one level match.
        // ApplyFramebuffer then binds targets still waiting to be applied; without it the clear
        // would hit the previous framebuffer.
        if (bound.serial == wanted.serial && bound.level == wanted.level)
            return ApplyFramebuffer() ? i : -1;
    }
    return -1;
}

bool GlContext::BoundDepth(const GlDepthStencilView& view) {
    const GlDepthStencilView* depth = depth_.Get();
    if (!depth) return false;
    const GlAttachment wanted = view.texture->Attachment(view.desc.mostDetailedMip);
    const GlAttachment bound = depth->texture->Attachment(depth->desc.mostDetailedMip);
    // ApplyFramebuffer stands last so that it runs only on a match; a view that is not bound has
    // no use for it.
    return bound.serial == wanted.serial && bound.level == wanted.level && ApplyFramebuffer();
}

void GlContext::ClearRenderTargetView(CGpuRenderTargetView* target, const float colour[4]) {
    if (!target || !colour || !Begin()) return;
    const auto* view = static_cast<GlRenderTargetView*>(target);
    // A bound target is cleared in its framebuffer, which keeps the driver's pass whole.
    int drawBuffer = view->texture->window ? -1 : BoundDrawBuffer(*view);
    // The view gets a framebuffer of its own, with itself as draw buffer 0. A window comes here
    // even when bound, since gl.Clear below acts on all enabled draw buffers rather than on one.
    if (drawBuffer < 0) {
        GlFramebufferKey key;
        key.colour[0] = view->texture->Attachment(view->desc.mostDetailedMip);
        const GlFramebuffer framebuffer = Core().Framebuffer(key);
        dirty_ |= GL_DIRTY_FRAMEBUFFER;
        if (!framebuffer.complete) return;
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer.name);
        drawBuffer = 0;
    }
    // The rasterizer step brings the scissor back and the blend step the colour mask opened below.
    dirty_ |= GL_DIRTY_RASTERIZER | GL_DIRTY_BLEND;
    // Direct3D clears ignore the scissor and the write mask.
    gl.Disable(GL_SCISSOR_TEST);
    const auto index = static_cast<GLuint>(drawBuffer);
    // Only this draw buffer's mask is opened; those of the other targets stay as they are.
    gl.ColorMaski(index, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (view->texture->window) {
        // ClearBuffer leaves a window's framebuffer as it was on some drivers (llvmpipe).
        gl.ClearColor(colour[0], colour[1], colour[2], colour[3]);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    } else if (view->texture->format.kind == GlFormatKind::Integer) {
        // GL leaves a float clear of an integer target undefined, so the colour is converted first
        // and loses its fraction: 3.7 clears to 3.
        const GLuint values[4] = {static_cast<GLuint>(colour[0]), static_cast<GLuint>(colour[1]),
                                  static_cast<GLuint>(colour[2]), static_cast<GLuint>(colour[3])};
        gl.ClearBufferuiv(GL_COLOR, drawBuffer, values);
    } else {
        gl.ClearBufferfv(GL_COLOR, drawBuffer, colour);
    }
}

void GlContext::ClearDepthStencilView(CGpuDepthStencilView* depth, uint32_t flags, float value,
                                      uint8_t stencil) {
    // With neither flag set there is nothing to clear, and GL is left alone.
    if (!depth || !(flags & (GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL)) || !Begin()) return;
    const auto* view = static_cast<GlDepthStencilView*>(depth);
    // When the view's level is the bound depth, BoundDepth has already made that framebuffer
    // current. Otherwise a framebuffer with depth alone is bound, and the next draw must bind its
    // own again.
    if (!BoundDepth(*view)) {
        GlFramebufferKey key;
        key.depth = view->texture->Attachment(view->desc.mostDetailedMip);
        const GlFramebuffer framebuffer = Core().Framebuffer(key);
        dirty_ |= GL_DIRTY_FRAMEBUFFER;
        if (!framebuffer.complete) return;
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer.name);
    }
    dirty_ |= GL_DIRTY_RASTERIZER | GL_DIRTY_DEPTH_STENCIL;
    gl.Disable(GL_SCISSOR_TEST);
    // GL clears obey the depth and stencil write masks, so a state that had writes off would turn
    // the clear into nothing. Both are opened whatever the flags say, as the call below picks the
    // parts it clears.
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(0xFF);
    // The clear call reads the value through a GLint pointer, so the byte is widened into a
    // variable of that type.
    const GLint stencilValue = stencil;
    // Clearing both parts takes one combined call. With one flag, the separate calls leave the
    // other part's contents untouched.
    if ((flags & GPU_CLEAR_DEPTH) && (flags & GPU_CLEAR_STENCIL))
        gl.ClearBufferfi(GL_DEPTH_STENCIL, 0, value, stencilValue);
    else if (flags & GPU_CLEAR_DEPTH)
        gl.ClearBufferfv(GL_DEPTH, 0, &value);
    else
        gl.ClearBufferiv(GL_STENCIL, 0, &stencilValue);
}
