// A shader asset's native shader: made from its two blobs at load, with the built-in names
// looked up; a stage refused by the device keeps the device's log in the error text.
#include "runner/core/memory/memory_manager.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/shaders/shader_compile_error.h"

#include <cstring>
#include <string>

namespace {

// Copies the text, terminator included, into a memory-manager block, because the record keeps the
// pointer after the string passed in is gone. Stage 0 stands for the vertex shader and 1 for the
// pixel shader, which the report further down tests.
void SetError(ShaderRecord* shader, const std::string& text, uint8_t stage) {
    char* copy =
        static_cast<char*>(MemoryManager::Alloc(text.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    shader->errorText = copy;
    shader->errorOwned = true;
    shader->errorStage = stage;
}

// The stage's text, with the device's log after it when there is one.
std::string Refusal(const char* text) {
    // Without a device the log counts as empty; a null or empty log adds no newline, so the text
    // then stands alone.
    const char* log = g_DisplayDevice.device ? g_DisplayDevice.device->GetShaderLog() : "";
    return log && *log ? std::string(text) + "\n" + log : std::string(text);
}

// The NUL-terminated text at the pointer, read no further than the bytes available.
std::string TextAt(const uint8_t* at, uint32_t available) {
    // The text need not hold a NUL: without one, the whole available length is taken. The bytes a,
    // b, NUL, c with 4 available give "ab".
    const void* end = std::memchr(at, 0, available);
    return std::string(reinterpret_cast<const char*>(at),
                       end ? static_cast<const uint8_t*>(end) - at : available);
}

} // namespace

// With both blobs present a native shader is tried; a blob that comes alone is read as error text
// instead. The record ends with a usable index and true, or with nativeShader -1 and false.
bool Shader_CreateNative(ShaderRecord* shader) {
    if (shader->vertex && shader->pixel) {
        const int32_t index = NativeShader_Create(shader->vertex, shader->vertexAvailable,
                                                  shader->pixel, shader->pixelAvailable);
        if (index < 0) {
            // Result -1 blames the vertex stage and -2 the pixel stage; another negative result
            // still fails but leaves the error text as it was.
            if (index == -1)
                SetError(shader, Refusal("Vertex shader not compatible with this device"), 0);
            else if (index == -2)
                SetError(shader, Refusal("Pixel shader not compatible with this device"), 1);
            shader->nativeShader = -1;
            return false;
        }
        // The index must be stored before the lookups, since they reach the uniforms and samplers
        // through shader->nativeShader. A name that isn't found gives -1, which the uniform
        // setters turn down as a handle.
        shader->nativeShader = index;
        shader->baseTextureSlot = Shader_GetSamplerIndex(shader, "lf_BaseTexture");
        shader->matricesHandle = Shader_GetUniform(shader, "lf_Matrices");
        shader->lightDirectionHandle = Shader_GetUniform(shader, "lf_Lights_Direction");
        shader->lightPositionHandle = Shader_GetUniform(shader, "lf_Lights_PosRange");
        shader->lightColourHandle = Shader_GetUniform(shader, "lf_Lights_Colour");
        shader->ambientHandle = Shader_GetUniform(shader, "lf_AmbientColour");
        shader->lightingHandle = Shader_GetUniform(shader, "lf_LightingEnabled");
        return true;
    }
    // At most one blob is present here; with neither, the error text stays as it was.
    if (shader->vertex)
        SetError(shader, TextAt(shader->vertex, shader->vertexAvailable), 0);
    else if (shader->pixel)
        SetError(shader, TextAt(shader->pixel, shader->pixelAvailable), 1);
    shader->nativeShader = -1;
    return false;
}

// The handle is the position in the native shader's uniform list, which the setters use as an
// index. The first match wins, and one leading underscore in the stored name may be left out:
// "tint" finds "tint" or "_tint".
int32_t Shader_GetUniform(const ShaderRecord* shader, const char* name) {
    if (!shader || !name) return -1;
    const NativeShader* native = NativeShader_Get(shader->nativeShader);
    if (!native) return -1;
    for (size_t i = 0; i < native->uniforms.size(); ++i) {
        const char* u = native->uniforms[i].name;
        if (!std::strcmp(u, name) || (u[0] == '_' && !std::strcmp(u + 1, name))) return int32_t(i);
    }
    return -1;
}

// Gives the sampler's slot, not its position in the list. A stored name matches whole or after the
// 9 characters of "sampler__", so "mask" finds "sampler__mask".
int32_t Shader_GetSamplerIndex(const ShaderRecord* shader, const char* name) {
    if (!shader || !name) return -1;
    const NativeShader* native = NativeShader_Get(shader->nativeShader);
    if (!native) return -1;
    for (const ShaderSampler& s : native->samplers)
        if (!std::strcmp(s.name, name) ||
            (!std::strncmp(s.name, "sampler__", 9) && !std::strcmp(s.name + 9, name)))
            return s.slot;
    return -1;
}

// Does nothing without an error text; otherwise stage 1 becomes the fragment flag of the overload
// that raises the error.
void Shader_ReportCompileError(const ShaderRecord* shader) {
    if (!shader || !shader->errorText) return;
    Shader_ReportCompileError(shader->name, shader->errorStage == 1, shader->errorText);
}

NativeShader* NativeShader_Current() {
    const ShaderRecord* current = Shader_GetCurrent();
    return current ? NativeShader_Get(current->nativeShader) : nullptr;
}
