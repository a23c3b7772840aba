// The built-in shader pairs and the input layouts of the built-in vertex formats.
#pragma once

#include "runner/gfx/shaders/builtin_shader_source.h"

class CGpuInputLayout;
class CGpuPixelShader;
class CGpuVertexShader;

struct BuiltInShaders {
    CGpuVertexShader* vertex[BUILTIN_PAIR_COUNT] = {};
    CGpuPixelShader* pixel[BUILTIN_PAIR_COUNT] = {};
    CGpuPixelShader* plainPixel[BUILTIN_PAIR_COUNT] = {}; // alpha test and fog off
    CGpuInputLayout* layout16 = nullptr;
    CGpuInputLayout* layout24 = nullptr;
    CGpuInputLayout* layout36 = nullptr;
};

extern BuiltInShaders g_BuiltInShaders;

// Releases what exists, then makes the eight shaders, their plain pixel stages and the three
// layouts.
void VertexBuilder_CreateBuiltInShaders();
// Releases the ring, the shaders and the layouts.
void VertexBuilder_ReleaseAll();
