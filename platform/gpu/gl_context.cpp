// The context's setters, which only record, and Draw, which applies what changed.
#include "platform/gpu/gl_context.h"

#include "platform/gpu/gl_context_dirty.h"
#include "platform/gpu/gl_state_tables.h"

namespace {

// Records bindings and postpones the OpenGL work until a draw. Most setters go through this
// helper, which marks a part dirty only if the object differs from the one in the slot; its
// downcast is unchecked, so objects must come from this backend. ApplyForDraw then updates the
// marked parts and clears the marks. Vertex buffers, index buffer and topology carry no mark,
// since they are looked at again in each draw that uses them.
template <class T, class Interface>
void Assign(GpuRef<T>& slot, Interface* object, uint32_t& dirty, uint32_t bit) {
    if (slot.Get() == object) return;
    slot.Reset(static_cast<T*>(object));
    dirty |= bit;
}

} // namespace

GlContext::GlContext(std::shared_ptr<GlCore> core) : GlObject(std::move(core)) {
    Core().MakeCurrent();
    gl.GenVertexArrays(1, &vao_);
    // The core profile cannot draw without a vertex array bound. This one stays bound for the
    // context's life.
    gl.BindVertexArray(vao_);
}

GlContext::~GlContext() {
    // Deletion acts on the current context, so this one has to be current first.
    Core().MakeCurrent();
    gl.DeleteVertexArrays(1, &vao_);
}

bool GlContext::Begin() {
    if (Core().removedReason != GPU_OK) return false;
    Core().MakeCurrent();
    return true;
}

void GlContext::IASetVertexBuffers(uint32_t slot, CGpuBuffer* buffer, uint32_t stride,
                                   uint32_t offset) {
    // Slots past the last are ignored. No dirty bit is needed below, because ApplyVertices runs
    // for every draw.
    if (slot >= GL_VERTEX_SLOTS) return;
    VertexSlot& entry = vertices_[slot];
    entry.buffer.Reset(static_cast<GlBuffer*>(buffer));
    entry.stride = stride;
    entry.offset = offset;
}

void GlContext::IASetPrimitiveTopology(GpuTopology topology) {
    topology_ = topology;
}

void GlContext::IASetIndexBuffer(CGpuBuffer* buffer, GpuFormat format, uint32_t offset) {
    indexBuffer_.Reset(static_cast<GlBuffer*>(buffer));
    indexFormat_ = format;
    indexOffset_ = offset;
}

void GlContext::IASetInputLayout(CGpuInputLayout* layout) {
    Assign(layout_, layout, dirty_, GL_DIRTY_VERTICES);
}

void GlContext::VSSetShader(CGpuVertexShader* shader) {
    // The vertex shader also decides which layout elements feed its inputs, so the vertices are
    // marked along with the program.
    Assign(vertexShader_, shader, dirty_, GL_DIRTY_PROGRAM | GL_DIRTY_VERTICES);
}

void GlContext::PSSetShader(CGpuPixelShader* shader) {
    Assign(pixelShader_, shader, dirty_, GL_DIRTY_PROGRAM);
}

void GlContext::VSSetConstantBuffers(uint32_t slot, uint32_t count, CGpuBuffer* const* buffers) {
    // A null array clears the slots in the range, and slots past the end are skipped.
    for (uint32_t i = 0; i < count && slot + i < GL_CONSTANT_SLOTS; ++i)
        Assign(constants_[0][slot + i], buffers ? buffers[i] : nullptr, dirty_, GL_DIRTY_CONSTANTS);
}

void GlContext::PSSetConstantBuffers(uint32_t slot, uint32_t count, CGpuBuffer* const* buffers) {
    for (uint32_t i = 0; i < count && slot + i < GL_CONSTANT_SLOTS; ++i)
        Assign(constants_[1][slot + i], buffers ? buffers[i] : nullptr, dirty_, GL_DIRTY_CONSTANTS);
}

void GlContext::PSSetShaderResources(uint32_t slot, uint32_t count,
                                     CGpuShaderResourceView* const* views) {
    // With 32 slots, a call for slot 30 and count 4 sets 30 and 31 and drops the other two.
    for (uint32_t i = 0; i < count && slot + i < GL_RESOURCE_SLOTS; ++i)
        Assign(resources_[slot + i], views ? views[i] : nullptr, dirty_, GL_DIRTY_TEXTURES);
}

void GlContext::PSSetSamplers(uint32_t slot, uint32_t count, CGpuSamplerState* const* samplers) {
    for (uint32_t i = 0; i < count && slot + i < GL_SAMPLER_SLOTS; ++i)
        Assign(samplers_[slot + i], samplers ? samplers[i] : nullptr, dirty_, GL_DIRTY_TEXTURES);
}

void GlContext::OMSetRenderTargets(uint32_t count, CGpuRenderTargetView* const* targets,
                                   CGpuDepthStencilView* depth) {
    // The call replaces the whole set: with a count of 2, targets 2 to 7 are cleared.
    for (uint32_t i = 0; i < 8; ++i)
        Assign(targets_[i], i < count && targets ? targets[i] : nullptr, dirty_,
               GL_DIRTY_FRAMEBUFFER | GL_DIRTY_TEXTURES);
    Assign(depth_, depth, dirty_, GL_DIRTY_FRAMEBUFFER | GL_DIRTY_TEXTURES);
}

void GlContext::OMSetBlendState(CGpuBlendState* state, const float blendFactor[4],
                                uint32_t sampleMask) {
    // Marked dirty even for the same state object, since the factor or the mask may have changed
    // alone.
    blend_.Reset(static_cast<GlBlendState*>(state));
    for (int i = 0; i < 4; ++i)
        blendFactor_[i] = blendFactor ? blendFactor[i] : 1.0f;
    sampleMask_ = sampleMask;
    dirty_ |= GL_DIRTY_BLEND;
}

void GlContext::OMSetDepthStencilState(CGpuDepthStencilState* state, uint32_t stencilRef) {
    depthStencil_.Reset(static_cast<GlDepthStencilState*>(state));
    stencilRef_ = stencilRef;
    dirty_ |= GL_DIRTY_DEPTH_STENCIL;
}

void GlContext::RSSetState(CGpuRasterizerState* state) {
    Assign(rasterizer_, state, dirty_, GL_DIRTY_RASTERIZER);
}

void GlContext::RSSetViewports(uint32_t count, const GpuViewport* viewports) {
    // Only the first viewport is used; none at all stores a default one.
    viewport_ = count && viewports ? viewports[0] : GpuViewport{};
    dirty_ |= GL_DIRTY_VIEWPORT;
}

void GlContext::RSSetScissorRects(uint32_t count, const GpuRect* rects) {
    scissor_ = count && rects ? rects[0] : GpuRect{};
    dirty_ |= GL_DIRTY_VIEWPORT;
}

bool GlContext::ApplyForDraw(uint32_t& first) {
    if (!Begin()) return false;
    // The touched flags report GL state changed outside these setters. They become dirty bits
    // here, so the matching parts are set again although no binding changed.
    if (Core().touched & GL_TOUCHED_FRAMEBUFFER) dirty_ |= GL_DIRTY_FRAMEBUFFER;
    if (Core().touched & GL_TOUCHED_RASTER) dirty_ |= GL_DIRTY_RASTERIZER | GL_DIRTY_VIEWPORT;
    Core().touched = 0;
    // On failure the dirty bits stay set, including those just taken over from touched, so the
    // next draw tries the same work again.
    if (!ApplyProgram() || !ApplyFramebuffer()) return false;
    if (dirty_ & GL_DIRTY_BLEND) ApplyBlend();
    if (dirty_ & GL_DIRTY_DEPTH_STENCIL) ApplyDepthStencil();
    if (dirty_ & GL_DIRTY_RASTERIZER) ApplyRasterizer();
    if (dirty_ & GL_DIRTY_VIEWPORT) ApplyViewport();
    if (dirty_ & GL_DIRTY_CONSTANTS) ApplyConstants();
    if (dirty_ & GL_DIRTY_TEXTURES) ApplyTextures();
    first = 0;
    // Runs without a dirty test, as a new vertex buffer, stride or offset leaves no mark.
    if (!ApplyVertices(first)) return false;
    dirty_ = 0;
    return true;
}

void GlContext::Draw(uint32_t vertexCount, uint32_t startVertex) {
    const GLenum mode = GlTopology(topology_);
    uint32_t first = 0;
    // The cheap tests come first, so a draw that cannot happen leaves the pending state alone.
    if (vertexCount == 0 || mode == GL_INVALID_ENUM || !ApplyForDraw(first)) return;
    gl.DrawArrays(mode, static_cast<GLint>(first + startVertex), static_cast<GLsizei>(vertexCount));
}

void GlContext::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) {
    const GLenum mode = GlTopology(topology_);
    const GlBuffer* indices = indexBuffer_.Get();
    const bool wide = indexFormat_ == GPU_FORMAT_R32_UINT;
    // Only 16-bit and 32-bit indices can be drawn; another format, or no index buffer, skips the
    // draw.
    if (indexCount == 0 || mode == GL_INVALID_ENUM || !indices ||
        (!wide && indexFormat_ != GPU_FORMAT_R16_UINT))
        return;
    uint32_t first = 0;
    if (!ApplyForDraw(first)) return;
    // The element buffer belongs to the vertex array, which only this context binds.
    if (boundIndices_ != indices->Serial()) {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name);
        boundIndices_ = indices->Serial();
    }
    // OpenGL takes the start as a byte offset: buffer offset 100 and start index 6 give 112 with
    // 16-bit indices and 124 with 32-bit ones. Widening before the multiplication keeps a large
    // start index from wrapping at 32 bits on 64-bit machines.
    const uintptr_t start = indexOffset_ + uintptr_t(startIndex) * (wide ? 4 : 2);
    // Indices count from the base vertex, so the shift from ApplyVertices is added there and not
    // to the index start.
    gl.DrawElementsBaseVertex(
        mode, static_cast<GLsizei>(indexCount), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(start), static_cast<GLint>(first) + baseVertex);
}

void GlContext::Flush() {
    // Sends queued commands without applying pending state; on a lost device it does nothing.
    if (Begin()) gl.Flush();
}
