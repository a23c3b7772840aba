// Shaders and input layouts: GLSL compiled with the device's log kept, the name tables
// copied, and layouts checked against the vertex shader's inputs.
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_shader_source.h"

#include <strings.h>

namespace {

// Compiles GLSL stages into shader objects, matches input elements to a vertex shader's inputs and
// links stage pairs through the core's program cache. Both shader creators call Begin and then
// share MakeShader, which copies the description's tables into the new object, adapts the source
// to the stage and compiles it. The inputs copied there are what CreateInputLayout later checks
// against. Compile logs and failed link logs land in the core's one shaderLog, so a later compile
// overwrites what was there.
constexpr uint32_t kMaxInputs = 16;
constexpr uint32_t kTextureSlots = 32;
constexpr uint32_t kSamplerSlots = 16;

bool CopyBindings(const GpuShaderBinding* from, uint32_t count, uint32_t slots,
                  uint32_t samplerSlots, std::vector<GlShaderBinding>& to) {
    // A table may be absent only when its count is 0. On a bad entry the ones before it are
    // already in `to`, so the caller has to drop the whole shader.
    if (count && !from) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!from[i].name || from[i].slot >= slots || from[i].samplerSlot >= samplerSlots)
            return false;
        to.push_back({from[i].name, from[i].slot, from[i].samplerSlot});
    }
    return true;
}

// Compiles the stage; the log goes to the core whatever the outcome.
GLuint Compile(GlCore& core, GLenum stage, const std::string& source) {
    const GLuint shader = gl.CreateShader(stage);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating zero and is 0 when there is no log; the single zeroed
    // byte then still makes log.data() a valid empty string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    core.shaderLog = log.data();
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    gl.DeleteShader(shader);
    return 0;
}

template <class Shader, class Interface>
GpuResult MakeShader(GlCore& core, const std::shared_ptr<GlCore>& shared, const GpuShaderDesc& desc,
                     GLenum stage, Interface** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    if (!desc.source || desc.inputCount > kMaxInputs || (desc.inputCount && !desc.inputs))
        return GPU_E_INVALIDARG;
    auto* shader = new Shader(shared);
    for (uint32_t i = 0; i < desc.inputCount; ++i) {
        const GpuShaderInput& input = desc.inputs[i];
        if (!input.semantic || !input.attribute) {
            shader->Release();
            return GPU_E_INVALIDARG;
        }
        shader->inputs.push_back({input.semantic, input.semanticIndex, input.attribute});
    }
    // Constant buffers have no sampler, so a limit of 1 admits only samplerSlot 0. Textures may
    // use slots 0 to 31 and sampler slots 0 to 15.
    if (!CopyBindings(desc.constantBuffers, desc.constantBufferCount, GL_CONSTANT_SLOTS, 1,
                      shader->constantBuffers) ||
        !CopyBindings(desc.textures, desc.textureCount, kTextureSlots, kSamplerSlots,
                      shader->textures)) {
        shader->Release();
        return GPU_E_INVALIDARG;
    }
    const std::string source = stage == GL_VERTEX_SHADER ? GlShaderSource_Vertex(desc.source)
                                                         : GlShaderSource_Pixel(desc.source);
    shader->name = Compile(core, stage, source);
    // Compile has already deleted the GL shader and returned 0, so the destructor finds no name
    // and makes no GL call. The log stays in the core for the caller to read.
    if (!shader->name) {
        shader->Release();
        return GPU_E_FAIL;
    }
    *out = shader;
    return GPU_OK;
}

} // namespace

template <class Interface> GlShader<Interface>::~GlShader() {
    if (!name) return;
    this->Core().MakeCurrent();
    // Programs are forgotten by serial and not by GL name, because GL may give the name to a later
    // shader once this one is deleted.
    this->Core().programs.Forget(this->Serial());
    gl.DeleteShader(name);
}

// The destructor's body is in this source file alone, so both interfaces are instantiated here for
// other files to link against.
template class GlShader<CGpuVertexShader>;
template class GlShader<CGpuPixelShader>;

GpuResult GlDevice::CreateVertexShader(const GpuShaderDesc& desc, CGpuVertexShader** out) {
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    return MakeShader<GlVertexShader>(Core(), SharedCore(), desc, GL_VERTEX_SHADER, out);
}

GpuResult GlDevice::CreatePixelShader(const GpuShaderDesc& desc, CGpuPixelShader** out) {
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    return MakeShader<GlPixelShader>(Core(), SharedCore(), desc, GL_FRAGMENT_SHADER, out);
}

GpuResult GlDevice::CreateInputLayout(const GpuInputElement* elements, uint32_t count,
                                      CGpuVertexShader* shader, CGpuInputLayout** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    if (!shader || (count && !elements)) return GPU_E_INVALIDARG;
    std::vector<GlLayoutElement> layout;
    for (uint32_t i = 0; i < count; ++i) {
        const GpuInputElement& element = elements[i];
        const GlFormat* format = GlFormat_Find(element.format);
        // A format whose attribSize is 0 is refused as vertex data, and input slots run from 0 to
        // 15.
        if (!element.semantic || !format || format->attribSize == 0 || element.inputSlot >= 16)
            return GPU_E_INVALIDARG;
        layout.push_back({element.semantic, element.semanticIndex, format, element.inputSlot,
                          element.byteOffset});
    }
    // Each shader input needs an element with the same index and the same name, ignoring case:
    // TEXCOORD 1 is met by texcoord 1 but not by TEXCOORD 0. Elements the shader does not read are
    // allowed and kept.
    for (const GlShaderInput& input : static_cast<GlVertexShader*>(shader)->inputs) {
        bool found = false;
        for (const GlLayoutElement& element : layout)
            found = found || (element.semanticIndex == input.semanticIndex &&
                              !strcasecmp(element.semantic.c_str(), input.semantic.c_str()));
        if (!found) return GPU_E_INVALIDARG;
    }
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    auto* made = new GlInputLayout(SharedCore());
    made->elements = std::move(layout);
    *out = made;
    return GPU_OK;
}

GpuResult GlDevice::LinkShaders(CGpuVertexShader* vertex, CGpuPixelShader* pixel) {
    if (!vertex) return GPU_E_INVALIDARG;
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;
    std::string log;
    // A null pixel shader stays null through the cast and is passed on as such. The log reaches
    // the core only on failure, so a good link leaves the last compile's log in place.
    const GlProgram& program =
        Core().programs.Get(*static_cast<GlVertexShader*>(vertex),
                            static_cast<GlPixelShader*>(pixel), Core().NextSerial(), log);
    if (program.linked) return GPU_OK;
    Core().shaderLog = log;
    return GPU_E_FAIL;
}
