// The shader assets of the game data file (the SHDR chunk), the pending and current shader
// that drawing uses, and the upload of the built-in uniforms when a shader becomes current.
#pragma once

#include <cstdint>

struct ShaderRecord {
    int32_t index = -1;
    const char* name = nullptr;
    int32_t kind = 0;
    const uint8_t* sources[6] = {};
    const uint8_t* vertex = nullptr; // compiled vertex record, or an error text
    const uint8_t* pixel = nullptr;  // compiled pixel record, or an error text
    const uint8_t* extraBlobs[4] = {};
    int32_t extraSizes[4] = {};
    // Bytes of the image from each record on (the reflection reads no further).
    uint32_t vertexAvailable = 0;
    uint32_t pixelAvailable = 0;
    const char* errorText = nullptr; // owned copy, or the constant "Invalid shader"
    uint8_t errorStage = 0;          // 0 vertex, 1 pixel
    bool errorOwned = false;
    int32_t attributeCount = 0;
    const char** attributeNames = nullptr;
    int32_t nativeShader = -1;
    int32_t baseTextureSlot = -1;
    int32_t matricesHandle = -1;
    int32_t lightDirectionHandle = -1;
    int32_t lightPositionHandle = -1;
    int32_t lightColourHandle = -1;
    int32_t ambientHandle = -1;
    int32_t lightingHandle = -1;
};

// Reads the chunk body (bounds checked against the image); false when it does not fit.
bool Shader_Load(const uint8_t* body, uint32_t size, const uint8_t* image, uint32_t imageSize);
// Frees the table (a new load, shut-down).
void Shader_FreeAll();
ShaderRecord* Shader_Get(int32_t index);
int32_t Shader_Count();
bool Shader_Exists(int32_t index);
const char* Shader_GetName(int32_t index);
int32_t Shader_FindByName(const char* name);

// The shader drawing should use next (null: the built-in shaders), and the one whose
// uniforms were last uploaded.
void Shader_SetPending(ShaderRecord* shader);
void Shader_CommitPending();
ShaderRecord* Shader_GetPending();
ShaderRecord* Shader_GetCurrent();
bool Shader_IsDirty();
// No shader pending or current, without drawing or uploading (the table is going away).
void Shader_ResetSelection();
// Uploads the five matrices to the current shader (whenever a matrix changes).
void Shader_UploadMatrices();

// The "Shaders.." group: the shader and texture-stage built-ins.
void InitShaderFunctions();
