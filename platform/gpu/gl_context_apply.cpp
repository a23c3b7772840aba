// Bringing GL up to date at draw time: program, framebuffer, fixed-function state, constant
// buffers, textures with their samplers, and vertex attributes.
#include "platform/gpu/gl_context.h"

#include "platform/gpu/gl_context_dirty.h"
#include "platform/gpu/gl_state_tables.h"

#include <bit>
#include <cmath>
#include <strings.h>

namespace {

// Brings GL in line with the context's state just before a draw, with dirty bits and remembered
// serials sparing repeated calls. ApplyProgram comes before the texture and vertex steps: it picks
// the program whose samplers they walk and raises their dirty bits. ApplyFramebuffer comes before
// ApplyViewport, since it works out the target scale and window height that the viewport needs and
// raises its bit. A false result from the program, framebuffer or vertex step means the current
// state cannot be drawn with. The blend, depth-stencil, rasterizer and viewport steps send their
// whole group on each call and leave the dirty bits alone.
void Toggle(GLenum capability, bool on) {
    if (on)
        gl.Enable(capability);
    else
        gl.Disable(capability);
}

GLint Round(float value) {
    return static_cast<GLint>(std::lround(value));
}

// Stored size over size of a view's level.
void StoredScale(const GlTexture& texture, uint32_t level, float& x, float& y) {
    // Both sides become float before the division; in integers a level 1024 wide stored at 512
    // would give 0 instead of 0.5.
    x = float(texture.StoredWidth(level)) / float(texture.LevelWidth(level));
    y = float(texture.StoredHeight(level)) / float(texture.LevelHeight(level));
}

} // namespace

// Fails without a vertex shader or when linking failed. The pixel shader may be null and is handed
// on as a pointer for that reason.
bool GlContext::ApplyProgram() {
    if (dirty_ & GL_DIRTY_PROGRAM) {
        program_ = nullptr;
        if (vertexShader_)
            program_ = &Core().programs.Get(*vertexShader_.Get(), pixelShader_.Get(),
                                            Core().NextSerial(), Core().shaderLog);
        // The bit is cleared even when no usable program came out, so a failed link is not
        // repeated on each draw; the test below keeps refusing until the bit is raised again.
        // Another program can have other samplers and inputs, hence the two bits added.
        dirty_ = (dirty_ & ~GL_DIRTY_PROGRAM) | GL_DIRTY_TEXTURES | GL_DIRTY_VERTICES;
    }
    if (!program_ || !program_->linked) return false;
    // Serials are compared rather than GL names, because GL may hand a deleted program's name out
    // again.
    if (program_->serial != usedProgram_) {
        gl.UseProgram(program_->name);
        usedProgram_ = program_->serial;
    }
    return true;
}

// On failure the dirty bit stays set, so the next draw tries again.
bool GlContext::ApplyFramebuffer() {
    if (!(dirty_ & GL_DIRTY_FRAMEBUFFER)) return true;
    GlFramebufferKey key;
    bool any = false;
    // Empty slots are skipped but not closed up: a target in slot 2 stays colour 2 even when slots
    // 0 and 1 are empty.
    for (int i = 0; i < 8; ++i) {
        if (!targets_[i]) continue;
        key.colour[i] = targets_[i]->texture->Attachment(targets_[i]->desc.mostDetailedMip);
        any = true;
    }
    if (depth_) {
        key.depth = depth_->texture->Attachment(depth_->desc.mostDetailedMip);
        any = true;
    }
    // Depth alone is enough to draw into; no output at all is refused.
    if (!any) return false;
    const GlFramebuffer framebuffer = Core().Framebuffer(key);
    if (!framebuffer.complete) return false;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer.name);
    dirty_ &= ~GL_DIRTY_FRAMEBUFFER;
    // A window's framebuffer keeps its bottom row first: the upper-left clip origin undoes
    // the vertex stage's y negation there, and viewports and scissors count from the bottom.
    const uint32_t windowRows = key.colour[0].window ? targets_[0]->texture->desc.height : 0;
    if (windowRows != windowRows_) {
        // The clip origin changes only on a move between a window and a texture. A window going
        // from 600 to 720 rows needs just a new viewport.
        if ((windowRows != 0) != (windowRows_ != 0))
            gl.ClipControl(windowRows ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        windowRows_ = windowRows;
        dirty_ |= GL_DIRTY_VIEWPORT;
    }
    float scaleX = 1;
    float scaleY = 1;
    const GlRenderTargetView* first = nullptr;
    // The first bound colour target sets the scale for the whole framebuffer. Depth is used only
    // when there is no colour target, and the test of any above guarantees that it exists then.
    for (int i = 0; i < 8 && !first; ++i)
        first = targets_[i].Get();
    if (first)
        StoredScale(*first->texture.Get(), first->desc.mostDetailedMip, scaleX, scaleY);
    else
        StoredScale(*depth_->texture.Get(), depth_->desc.mostDetailedMip, scaleX, scaleY);
    // Exact float comparison is enough here: the same sizes divide to the same value.
    if (scaleX != targetScaleX_ || scaleY != targetScaleY_) {
        targetScaleX_ = scaleX;
        targetScaleY_ = scaleY;
        dirty_ |= GL_DIRTY_VIEWPORT;
    }
    return true;
}

// Also sends the blend factor and the sample mask, so a change to either needs this step as well
// as a change of blend state.
void GlContext::ApplyBlend() {
    const GpuBlendDesc defaults;
    const GpuBlendDesc& desc = blend_ ? blend_->desc : defaults;
    const GpuRenderTargetBlendDesc& first = desc.renderTarget[0];
    for (GLuint i = 0; i < 8; ++i) {
        const GpuRenderTargetBlendDesc& target =
            desc.independentBlend ? desc.renderTarget[i] : first;
        if (target.blendEnable)
            gl.Enablei(GL_BLEND, i);
        else
            gl.Disablei(GL_BLEND, i);
        // Bits 0 to 3 of the mask stand for red, green, blue and alpha: 0x7 writes colour and
        // keeps the stored alpha.
        gl.ColorMaski(i, target.writeMask & 1, (target.writeMask >> 1) & 1,
                      (target.writeMask >> 2) & 1, (target.writeMask >> 3) & 1);
    }
    // GL 3.3 has one blend equation for all targets: the first target's.
    gl.BlendFuncSeparate(GlBlendFactor(first.srcBlend), GlBlendFactor(first.destBlend),
                         GlBlendFactor(first.srcBlendAlpha), GlBlendFactor(first.destBlendAlpha));
    gl.BlendEquationSeparate(GlBlendOp(first.blendOp), GlBlendOp(first.blendOpAlpha));
    gl.BlendColor(blendFactor_[0], blendFactor_[1], blendFactor_[2], blendFactor_[3]);
    Toggle(GL_SAMPLE_ALPHA_TO_COVERAGE, desc.alphaToCoverage);
    // A mask of all ones drops no sample, so the test can stay off.
    Toggle(GL_SAMPLE_MASK, sampleMask_ != 0xFFFFFFFF);
    gl.SampleMaski(0, sampleMask_);
}

void GlContext::ApplyDepthStencil() {
    const GpuDepthStencilDesc defaults;
    const GpuDepthStencilDesc& desc = depthStencil_ ? depthStencil_->desc : defaults;
    // GL writes no depth while the depth test is off, so depthWrite counts only together with
    // depthEnable.
    Toggle(GL_DEPTH_TEST, desc.depthEnable);
    gl.DepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
    gl.DepthFunc(GlComparison(desc.depthFunc));
    Toggle(GL_STENCIL_TEST, desc.stencilEnable);
    // Only the low eight bits of the reference count: 0x1FF is used as 0xFF.
    const auto reference = static_cast<GLint>(stencilRef_ & 0xFF);
    gl.StencilFuncSeparate(GL_FRONT, GlComparison(desc.frontFace.func), reference,
                           desc.stencilReadMask);
    gl.StencilFuncSeparate(GL_BACK, GlComparison(desc.backFace.func), reference,
                           desc.stencilReadMask);
    gl.StencilOpSeparate(GL_FRONT, GlStencilOp(desc.frontFace.failOp),
                         GlStencilOp(desc.frontFace.depthFailOp),
                         GlStencilOp(desc.frontFace.passOp));
    gl.StencilOpSeparate(GL_BACK, GlStencilOp(desc.backFace.failOp),
                         GlStencilOp(desc.backFace.depthFailOp), GlStencilOp(desc.backFace.passOp));
    // The write masks also govern clears. ClearDepthStencilView opens them and raises the
    // depth-stencil bit so that this step puts them back.
    gl.StencilMask(desc.stencilWriteMask);
}

void GlContext::ApplyRasterizer() {
    const GpuRasterizerDesc defaults;
    const GpuRasterizerDesc& desc = rasterizer_ ? rasterizer_->desc : defaults;
    gl.PolygonMode(GL_FRONT_AND_BACK, desc.fillMode == GPU_FILL_WIREFRAME ? GL_LINE : GL_FILL);
    Toggle(GL_CULL_FACE, desc.cullMode != GPU_CULL_NONE);
    // With culling off the face chosen here has no effect.
    gl.CullFace(desc.cullMode == GPU_CULL_FRONT ? GL_FRONT : GL_BACK);
    // Clip y is negated, which mirrors the winding: Direct3D's clockwise is GL's
    // counter-clockwise.
    gl.FrontFace(desc.frontCounterClockwise ? GL_CW : GL_CCW);
    // Either kind of bias switches the offset on, for fills and for lines, since wireframe
    // polygons take only the line offset.
    const bool bias = desc.depthBias != 0 || desc.slopeScaledDepthBias != 0;
    Toggle(GL_POLYGON_OFFSET_FILL, bias);
    Toggle(GL_POLYGON_OFFSET_LINE, bias);
    gl.PolygonOffset(desc.slopeScaledDepthBias, static_cast<GLfloat>(desc.depthBias));
    // GL clips at the near and far planes unless clamping is on, so the flag is inverted.
    Toggle(GL_DEPTH_CLAMP, !desc.depthClip);
    // Only the switch is set here; the rectangle belongs to ApplyViewport. Blits and clears that
    // turn the scissor off therefore raise the rasterizer bit.
    Toggle(GL_SCISSOR_TEST, desc.scissor);
}

void GlContext::ApplyViewport() {
    // Textures hold their top row first, so the top-left numbers stand as they are; a
    // window's framebuffer counts its rows from the bottom.
    // A target stored smaller takes them at its stored scale.
    const float x = targetScaleX_;
    const float y = targetScaleY_;
    // GL rejects a negative width or height with an error and keeps the old viewport, so both stop
    // at 0.
    const GLint width = std::max(Round(viewport_.width * x), 0);
    const GLint height = std::max(Round(viewport_.height * y), 0);
    const GLint top = Round(viewport_.y * y);
    const auto rows = static_cast<GLint>(windowRows_);
    // In a window of 720 rows, a viewport at y 20 with height 100 starts at 720 - 20 - 100 = 600
    // from the bottom.
    gl.Viewport(Round(viewport_.x * x), rows ? rows - top - height : top, width, height);
    gl.DepthRange(viewport_.minDepth, viewport_.maxDepth);
    const auto floor = [](int32_t value, float scale) {
        return scale == 1 ? value : GLint(std::floor(double(value) * scale));
    };
    const auto ceil = [](int32_t value, float scale) {
        return scale == 1 ? value : GLint(std::ceil(double(value) * scale));
    };
    // Left and top round down, right and bottom round up, so partly covered pixels stay inside. At
    // scale 0.5, edges 3 and 9 become 1 and 5, a width of 4.
    const GLint left = floor(scissor_.left, x);
    const GLint scissorTop = floor(scissor_.top, y);
    // A rectangle with its edges reversed becomes empty and lets nothing through.
    const GLint scissorHeight = std::max(ceil(scissor_.bottom, y) - scissorTop, 0);
    gl.Scissor(left, rows ? rows - scissorTop - scissorHeight : scissorTop,
               std::max(ceil(scissor_.right, x) - left, 0), scissorHeight);
}

void GlContext::ApplyConstants() {
    for (uint32_t stage = 0; stage < 2; ++stage)
        for (uint32_t slot = 0; slot < GL_CONSTANT_SLOTS; ++slot) {
            const GlBuffer* buffer = constants_[stage][slot].Get();
            // Serial 0 stands for an empty slot, so unbinding goes through the same comparison as
            // binding.
            const uint64_t serial = buffer ? buffer->Serial() : 0;
            if (boundConstants_[stage][slot] == serial) continue;
            boundConstants_[stage][slot] = serial;
            gl.BindBufferBase(GL_UNIFORM_BUFFER, slot + (stage ? GL_PIXEL_BINDING_BASE : 0),
                              buffer ? buffer->name : 0);
        }
}

// Compares whole textures, so a view of one level counts as a target even when another level is
// the one drawn to.
bool GlContext::IsTarget(const GlTexture* texture) const {
    for (const auto& target : targets_)
        if (target && target->texture.Get() == texture) return true;
    return depth_ && depth_->texture.Get() == texture;
}

// Reads program_ without a test, so it must follow a successful ApplyProgram. Units the program
// does not use keep what they had.
void GlContext::ApplyTextures() {
    for (const GlProgram::Sampler& sampler : program_->samplers) {
        Unit& unit = units_[sampler.unit];
        const GlShaderResourceView* view = resources_[sampler.textureSlot].Get();
        GlTexture* texture = view ? view->texture.Get() : nullptr;
        // Direct3D never samples a texture that is bound for output.
        if (texture && IsTarget(texture)) texture = nullptr;
        // Both the bind and the level parameters below act on the active unit, so it is selected
        // even when the texture is already bound.
        gl.ActiveTexture(GL_TEXTURE0 + sampler.unit);
        const uint64_t serial = texture ? texture->Serial() : 0;
        if (unit.texture != serial) {
            gl.BindTexture(texture ? texture->target : GL_TEXTURE_2D, texture ? texture->name : 0);
            unit.texture = serial;
        }
        if (texture && texture->target == GL_TEXTURE_2D) {
            const auto base = static_cast<GLint>(view->desc.mostDetailedMip);
            // A level count of 0 reaches to the texture's last level. Base 2 with 3 levels gives 2
            // to 4; base 2 with 0 in a texture of 10 levels gives 2 to 9.
            const GLint most = view->desc.mipLevels
                                   ? base + static_cast<GLint>(view->desc.mipLevels) - 1
                                   : static_cast<GLint>(texture->desc.mipLevels) - 1;
            // The level range belongs to the GL texture, not to the unit, so it is remembered on
            // the texture. Another view of the same texture can change it without a new bind.
            if (texture->baseLevel != base)
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
            if (texture->maxLevel != most)
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, most);
            texture->baseLevel = base;
            texture->maxLevel = most;
        }
        const GlSamplerState* state = samplers_[sampler.samplerSlot].Get();
        const uint64_t samplerSerial = state ? state->Serial() : 0;
        if (unit.samplerSerial != samplerSerial) {
            gl.BindSampler(sampler.unit, state ? state->name : Core().DefaultSampler());
            unit.samplerSerial = samplerSerial;
        }
    }
}

// Writes first only when a single slot with a stride feeds the shader; otherwise the caller's
// value stands. The vertex shader is used without a test, so ApplyProgram must have succeeded.
bool GlContext::ApplyVertices(uint32_t& first) {
    const GlVertexShader& shader = *vertexShader_.Get();
    const GlInputLayout* layout = layout_.Get();
    // A shader without inputs, such as one working from the vertex index, needs no layout.
    if (!layout && !shader.inputs.empty()) return false;
    if (dirty_ & GL_DIRTY_VERTICES) {
        // The layout element that feeds each input of the shader, and the slots they read.
        feedSlots_ = 0;
        for (size_t i = 0; i < shader.inputs.size(); ++i) {
            // An input with no matching element stays null, and its attribute array is switched
            // off further down.
            feeds_[i] = nullptr;
            for (const GlLayoutElement& element : layout->elements)
                if (element.semanticIndex == shader.inputs[i].semanticIndex &&
                    !strcasecmp(element.semantic.c_str(), shader.inputs[i].semantic.c_str())) {
                    // Names match without regard to case, and the first match wins. The pointer
                    // leads into the layout's own elements, so a change of layout must raise the
                    // vertex bit.
                    feeds_[i] = &element;
                    feedSlots_ |= 1u << element.slot;
                    break;
                }
        }
    }
    const uint32_t slots = feedSlots_;
    VertexSetup setup;
    setup.layout = layout ? layout->Serial() : 0;
    setup.shader = shader.Serial();
    // With one slot the whole vertices in the offset can move into the first vertex: offset 100
    // and stride 32 give first 3 and offset 4. Draws that step through one buffer then keep an
    // equal setup and skip the pointer calls. With several slots one first vertex could not serve
    // each slot's own offset.
    const bool single = std::popcount(slots) == 1;
    for (uint32_t slot = 0; slot < GL_VERTEX_SLOTS; ++slot) {
        if (!(slots & (1u << slot))) continue;
        const VertexSlot& source = vertices_[slot];
        if (!source.buffer) return false;
        setup.buffers[slot] = source.buffer->Serial();
        setup.strides[slot] = source.stride;
        setup.offsets[slot] = source.offset;
        if (single && source.stride) {
            first = source.offset / source.stride;
            setup.offsets[slot] = source.offset % source.stride;
        }
    }
    // The setup holds serials, strides and offsets, so equality means that the attribute pointers
    // in GL still fit.
    if (setup == vertexSetup_) return true;
    vertexSetup_ = setup;
    uint32_t enabled = 0;
    for (GLuint i = 0; i < shader.inputs.size(); ++i) {
        const GlLayoutElement* element = feeds_[i];
        if (!element) continue;
        const GlFormat& format = *element->format;
        const uint32_t slot = element->slot;
        // An attribute pointer captures the buffer bound at the time of the call, so the bind has
        // to come first.
        gl.BindBuffer(GL_ARRAY_BUFFER, vertices_[slot].buffer->name);
        const auto stride = static_cast<GLsizei>(setup.strides[slot]);
        const auto* pointer = reinterpret_cast<const void*>(
            static_cast<uintptr_t>(setup.offsets[slot] + element->offset));
        if (format.kind == GlFormatKind::Integer)
            gl.VertexAttribIPointer(i, format.attribSize, format.attribType, stride, pointer);
        else
            gl.VertexAttribPointer(i, format.attribSize, format.attribType,
                                   format.attribNormalized ? GL_TRUE : GL_FALSE, stride, pointer);
        enabled |= 1u << i;
    }
    // Touches only the arrays whose state differs from the last setup, including those the
    // previous shader used and this one does not.
    for (GLuint i = 0; i < 16; ++i) {
        const uint32_t bit = 1u << i;
        if ((enabled & bit) == (enabledAttributes_ & bit)) continue;
        if (enabled & bit)
            gl.EnableVertexAttribArray(i);
        else
            gl.DisableVertexAttribArray(i);
    }
    enabledAttributes_ = enabled;
    return true;
}
