// The eight built-in shaders as GLSL 330 source with the tables that bind their inputs,
// constant buffers and texture to the slots the draw path uses.
#pragma once

#include "platform/gpu/gpu.h"

enum BuiltInPair {
    PAIR_NORMAL_UNLIT = 0,
    PAIR_NORMAL_LIT = 1,
    PAIR_UNTEXTURED = 2,
    PAIR_TEXTURED = 3
};
constexpr int BUILTIN_PAIR_COUNT = 4;

// By pair: the vertex and the pixel stage.
extern const GpuShaderDesc g_BuiltInVertexShaders[BUILTIN_PAIR_COUNT];
extern const GpuShaderDesc g_BuiltInPixelShaders[BUILTIN_PAIR_COUNT];
// The pixel stages without the alpha test and fog, drawn while both are off.
extern const GpuShaderDesc g_BuiltInPlainPixelShaders[BUILTIN_PAIR_COUNT];
