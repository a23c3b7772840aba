// Native shaders: the device's vertex and pixel shader of a shader asset with the constant
// buffers (and their CPU copies) its blobs reflect, its uniforms, samplers and vertex inputs,
// and a cache of input layouts by vertex format.
#pragma once

#include "platform/gpu/gpu.h"

#include <cstdint>
#include <vector>

struct ShaderRecord;

struct ShaderReflection {
    struct ConstantBuffer {
        char* name;
        int32_t slot, unused0, unused1, size;
    };
    struct Variable {
        char* name;
        int32_t buffer, offset, size, type, columns, rows, elements;
    };
    struct Sampler {
        char* name;
        int32_t slot, unused;
    };
    struct Input {
        char* name;
        int32_t index;
        char* attribute;
        int32_t unused0, unused1;
    };
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<Variable> variables;
    std::vector<Sampler> samplers;
    std::vector<Input> inputs;
    int32_t textureCount = 0;
    char* bytecode = nullptr; // the GLSL text, NUL-terminated
    int32_t bytecodeSize = 0;

    ~ShaderReflection();
};

struct ShaderConstantBuffer {
    int32_t slot = 0;
    int32_t size = 0;
    int32_t stage = 0; // 0 vertex, 1 pixel
    uint8_t* data = nullptr;
    CGpuBuffer* buffer = nullptr;
    bool dirty = true;
};

struct ShaderSampler {
    const char* name = nullptr;
    int32_t slot = 0;
    int32_t stage = 0;
};

struct ShaderUniform {
    const char* name = nullptr;
    uint8_t* data = nullptr;
    int32_t buffer = 0;
    int32_t offset = 0;
    int32_t size = 0;
    int32_t type = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t elements = 0;
};

struct ShaderInput {
    int32_t usage = 0;
    int32_t index = 0;
};

struct InputLayoutCacheEntry {
    uint32_t format = 0;
    CGpuInputLayout* layout = nullptr;
};

struct NativeShader {
    CGpuVertexShader* vertexShader = nullptr;
    CGpuPixelShader* pixelShader = nullptr;
    ShaderReflection vertex;
    ShaderReflection pixel;
    std::vector<ShaderConstantBuffer> constantBuffers;
    std::vector<ShaderSampler> samplers;
    std::vector<ShaderUniform> uniforms;
    std::vector<ShaderInput> inputs;
    std::vector<InputLayoutCacheEntry> layouts;
    int32_t lastLayout = -1;

    // Uploads the dirty constant buffers and binds them all.
    void CommitConstantBuffers();
    // The layout for the vertex format, made on first use; null when none can be made.
    CGpuInputLayout* GetInputLayout(uint32_t format);
    ~NativeShader();
};

// Semantic names by VertexUsage.
extern const char* const SemanticNames[15];

// Copies a blob's tables (every offset checked against `available` bytes); false when they do
// not fit.
bool ShaderBlob_Reflect(const uint8_t* blob, uint32_t available, ShaderReflection& out);
// The new table index; -1 or -2 when the device refused the vertex or pixel shader, -3 for a
// blob that cannot be read.
int32_t NativeShader_Create(const uint8_t* vertexBlob, uint32_t vertexAvailable,
                            const uint8_t* pixelBlob, uint32_t pixelAvailable);
NativeShader* NativeShader_Get(int32_t index);
int32_t NativeShader_Count();
void NativeShader_ReleaseAll();
void NativeShader_RecreateAll();
// Deletes every native shader (a new load).
void NativeShader_FreeAll();

// Makes the record's native shader and looks up the built-in names (Shader_CreateNative).
bool Shader_CreateNative(ShaderRecord* shader);
int32_t Shader_GetUniform(const ShaderRecord* shader, const char* name);
int32_t Shader_GetSamplerIndex(const ShaderRecord* shader, const char* name);
// Raises the record's stored error, when it has one.
void Shader_ReportCompileError(const ShaderRecord* shader);

// The setters act on the current shader; false when nothing was written.
bool Shader_SetUniformF(int32_t handle, int32_t count, double x, double y, double z, double w);
bool Shader_SetUniformI(int32_t handle, int32_t count, double x, double y, double z, double w);
bool Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values);
bool Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values);
bool Shader_SetUniformMatrix(int32_t handle, int32_t count, const float* matrices);
void Shader_WriteUniform(NativeShader* shader, int32_t handle, const void* data, int32_t bytes);

CGpuInputLayout* InputLayout_GetOrCreate(uint32_t format, int32_t* lastUsed,
                                         std::vector<InputLayoutCacheEntry>* cache,
                                         const ShaderInput* inputs, int32_t inputCount,
                                         CGpuVertexShader* shader);

// The stage the texture of each draw is bound at (the current shader's lf_BaseTexture slot).
extern int32_t g_BaseTextureStage;
// The native shader drawing uses now, or null for the built-in shaders.
NativeShader* NativeShader_Current();
