// State objects: blend, depth-stencil and rasterizer states keep their description, which
// the context applies at draw time; samplers become GL sampler objects. Each is made once per
// description and handed out again, as Direct3D does.
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_state_tables.h"

#include <algorithm>
#include <bit>

namespace {

// Validates state descriptions and hands out shared state objects, one per distinct description
// while it is kept. The creators clear the result, check the values through the GL translation
// tables, where GL_INVALID_ENUM marks a value with no translation, and only then call Begin.
// Blend, depth-stencil and rasterizer states go through Keep, which searches a list; samplers are
// found in a map by the bits of their fields and are configured in GL when new. The device holds a
// reference to each kept object, and crowded collections are pruned of those that have no other
// holder.
bool Valid(GLenum value) {
    return value != GL_INVALID_ENUM;
}

// All six values must translate, whether or not the target has blending switched on.
bool ValidBlend(const GpuRenderTargetBlendDesc& target) {
    return Valid(GlBlendFactor(target.srcBlend)) && Valid(GlBlendFactor(target.destBlend)) &&
           Valid(GlBlendFactor(target.srcBlendAlpha)) &&
           Valid(GlBlendFactor(target.destBlendAlpha)) && Valid(GlBlendOp(target.blendOp)) &&
           Valid(GlBlendOp(target.blendOpAlpha));
}

bool ValidStencil(const GpuStencilOpDesc& face) {
    return Valid(GlStencilOp(face.failOp)) && Valid(GlStencilOp(face.depthFailOp)) &&
           Valid(GlStencilOp(face.passOp)) && Valid(GlComparison(face.func));
}

// GL's minification filter for Direct3D's filter bits.
GLenum MinFilter(uint32_t filter) {
    // Each bit is read by itself: linear minification without the mip bit gives
    // GL_LINEAR_MIPMAP_NEAREST. All four results are mipmap filters, under which GL treats a
    // texture as incomplete if levels within its range are missing.
    const bool linear = filter & GPU_FILTER_MIN_LINEAR;
    const bool mipLinear = filter & GPU_FILTER_MIP_LINEAR;
    if (linear) return mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    return mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

// Past this many kept samplers, those nobody else holds are let go.
constexpr size_t kKeptSamplers = 4096;

// Past this many kept states of one kind, those nobody else holds are let go.
constexpr size_t kKeptStates = 1024;

// The kept state of that description, else a new one that is kept from then on.
template <class State, class Interface, class Desc>
GpuResult Keep(std::vector<GpuRef<State>>& kept, const std::shared_ptr<GlCore>& core,
               const Desc& desc, Interface** out) {
    // A linear search, so its cost grows with the number of kept states; the size limit below
    // helps to bound it.
    for (const GpuRef<State>& state : kept) {
        if (!(state->desc == desc)) continue;
        // The caller receives a reference of its own, to be released like that of a new object.
        state->AddRef();
        *out = state.Get();
        return GPU_OK;
    }
    // A count of 1 is the list's own reference. With 1024 kept and 1000 of them held elsewhere, 24
    // go and the new one makes 1001; if all are in use, none go and the list grows past the limit.
    if (kept.size() >= kKeptStates)
        std::erase_if(kept, [](const GpuRef<State>& state) { return state->RefCount() == 1; });
    auto* state = new State(core, desc);
    kept.emplace_back(state);
    *out = state;
    return GPU_OK;
}

} // namespace

GpuResult GlDevice::CreateBlendState(const GpuBlendDesc& desc, CGpuBlendState** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    // Without independent blending only target 0 is checked, so the other seven may hold values
    // that do not translate.
    const int targets = desc.independentBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
        if (!ValidBlend(desc.renderTarget[i])) return GPU_E_INVALIDARG;
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    return Keep(blends_, SharedCore(), desc, out);
}

GpuResult GlDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                            CGpuDepthStencilState** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    // Both stencil faces and the depth comparison must translate, even in a description that
    // leaves those tests off.
    if (!Valid(GlComparison(desc.depthFunc)) || !ValidStencil(desc.frontFace) ||
        !ValidStencil(desc.backFace))
        return GPU_E_INVALIDARG;
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    return Keep(depthStencils_, SharedCore(), desc, out);
}

GpuResult GlDevice::CreateRasterizerState(const GpuRasterizerDesc& desc,
                                          CGpuRasterizerState** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    const bool fill = desc.fillMode == GPU_FILL_SOLID || desc.fillMode == GPU_FILL_WIREFRAME;
    // The range test relies on the cull modes being consecutive values from GPU_CULL_NONE to
    // GPU_CULL_BACK.
    if (!fill || desc.cullMode < GPU_CULL_NONE || desc.cullMode > GPU_CULL_BACK)
        return GPU_E_INVALIDARG;
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    return Keep(rasterizers_, SharedCore(), desc, out);
}

// Runs when the last reference goes, which may be during the pruning in CreateSamplerState or long
// after the device was released; the core is still there because the object shares it.
GlSamplerState::~GlSamplerState() {
    if (!name) return;
    Core().MakeCurrent();
    gl.DeleteSamplers(1, &name);
}

GpuResult GlDevice::CreateSamplerState(const GpuSamplerDesc& desc, CGpuSamplerState** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    const GLenum wrapS = GlAddress(desc.addressU);
    const GLenum wrapT = GlAddress(desc.addressV);
    const GLenum wrapR = GlAddress(desc.addressW);
    if (!Valid(wrapS) || !Valid(wrapT) || !Valid(wrapR) || desc.minLod > desc.maxLod)
        return GPU_E_INVALIDARG;
    const bool anisotropic = desc.filter == GPU_FILTER_ANISOTROPIC;
    // The anisotropy range matters only for the anisotropic filter; with other filters a value of
    // 0 passes.
    if (anisotropic && (desc.maxAnisotropy < 1 || desc.maxAnisotropy > 16)) return GPU_E_INVALIDARG;
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    // Floats enter the key as bits, which gives the map a strict order even for NaN. It also means
    // that 0.0 and -0.0 count as different descriptions. maxAnisotropy is part of the key even
    // when the filter ignores it.
    const SamplerKey key = {desc.filter,
                            desc.addressU,
                            desc.addressV,
                            desc.addressW,
                            std::bit_cast<uint32_t>(desc.mipLodBias),
                            desc.maxAnisotropy,
                            desc.comparison,
                            std::bit_cast<uint32_t>(desc.borderColour[0]),
                            std::bit_cast<uint32_t>(desc.borderColour[1]),
                            std::bit_cast<uint32_t>(desc.borderColour[2]),
                            std::bit_cast<uint32_t>(desc.borderColour[3]),
                            std::bit_cast<uint32_t>(desc.minLod),
                            std::bit_cast<uint32_t>(desc.maxLod)};
    if (const auto kept = samplers_.find(key); kept != samplers_.end()) {
        kept->second->AddRef();
        *out = kept->second.Get();
        return GPU_OK;
    }

    auto* sampler = new GlSamplerState(SharedCore());
    gl.GenSamplers(1, &sampler->name);
    const GLuint name = sampler->name;
    // The anisotropic filter is trilinear in GL terms, with the anisotropy set separately below,
    // so its filter bits are not consulted.
    gl.SamplerParameteri(
        name, GL_TEXTURE_MIN_FILTER,
        static_cast<GLint>(anisotropic ? GL_LINEAR_MIPMAP_LINEAR : MinFilter(desc.filter)));
    gl.SamplerParameteri(name, GL_TEXTURE_MAG_FILTER,
                         anisotropic || (desc.filter & GPU_FILTER_MAG_LINEAR) ? GL_LINEAR
                                                                              : GL_NEAREST);
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_R, static_cast<GLint>(wrapR));
    gl.SamplerParameterf(name, GL_TEXTURE_LOD_BIAS, desc.mipLodBias);
    gl.SamplerParameterf(name, GL_TEXTURE_MIN_LOD, desc.minLod);
    gl.SamplerParameterf(name, GL_TEXTURE_MAX_LOD, desc.maxLod);
    gl.SamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, desc.borderColour);
    const GLfloat most = Core().Caps().maxAnisotropy;
    // Without the extension the limit is 0 and the parameter is skipped, since GL would raise an
    // error for it and fail the whole creation. Otherwise the request is capped: 16 on a driver
    // that offers 8 becomes 8.
    if (anisotropic && most >= 1)
        gl.SamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY,
                             std::min(static_cast<GLfloat>(desc.maxAnisotropy), most));
    // One check covers all the calls since Begin cleared the flags. A failed sampler is released
    // before it reaches the map, so the next request for that description tries again.
    if (const GpuResult result = Core().TakeError(); result != GPU_OK) {
        sampler->Release();
        return result;
    }
    // Pruning comes before the insertion, so it looks only at older samplers; each one dropped
    // also deletes its GL name.
    if (samplers_.size() >= kKeptSamplers)
        std::erase_if(samplers_, [](const auto& kept) { return kept.second->RefCount() == 1; });
    samplers_.emplace(key, sampler);
    *out = sampler;
    return GPU_OK;
}
