// Making and releasing the built-in shaders and layouts.
#include "runner/gfx/shaders/builtin_shaders.h"

#include "runner/gfx/shaders/builtin_custom_layouts.h"

#include "runner/core/system/console.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/vertex/vertex_batch.h"

// Fills one global set with the built-in shader objects and the input layouts for vertices of 16,
// 24 and 36 bytes, and empties it again. Creation starts with a full release, then makes the
// shaders and only after them the layouts, because a layout is made against a vertex shader
// already in the set. The release puts null in each slot of the set, so creation can be repeated
// on a set that is already filled.
BuiltInShaders g_BuiltInShaders;

namespace {

const GpuInputElement kLayout16[] = {
    {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0},
    {"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM, 0, 12},
};
// The texture coordinates lead here: TEXCOORD takes bytes 0 to 7, COLOR 8 to 11 and POSITION 12 to
// 23. Row order does not matter, since each row carries its own offset.
const GpuInputElement kLayout24[] = {
    {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 12},
    {"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM, 0, 8},
    {"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT, 0, 0},
};
const GpuInputElement kLayout36[] = {
    {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0},
    {"NORMAL", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 12},
    {"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM, 0, 24},
    {"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT, 0, 28},
};

// Nulling the caller's pointer turns a second release of the same slot into a no-op.
template <typename T> void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// A failed compile also leaves the layer's log on the console.
void CheckShader(GpuResult result) {
    if (Gpu_Failed(result)) RunnerConsole->Output("%s\n", g_DisplayDevice.device->GetShaderLog());
    GR_CHECK(result, "");
}

void MakeLayout(const GpuInputElement* elements, uint32_t count, BuiltInPair pair,
                CGpuInputLayout** out) {
    CGpuVertexShader* shader = g_BuiltInShaders.vertex[pair];
    // Without a vertex shader for the pair, the slot keeps the null that the release put there.
    if (!shader) return;
    GR_CHECK(g_DisplayDevice.device->CreateInputLayout(elements, count, shader, out),
             "GR_D3D_Device->CreateInputLayout");
}

} // namespace

void VertexBuilder_CreateBuiltInShaders() {
    VertexBuilder_ReleaseAll();
    CGpuDevice* device = g_DisplayDevice.device;
    // The release has already run, so without a device the whole set stays null.
    if (!device) return;
    BuiltInShaders& s = g_BuiltInShaders;
    for (int pair = 0; pair < BUILTIN_PAIR_COUNT; ++pair)
        CheckShader(device->CreateVertexShader(g_BuiltInVertexShaders[pair], &s.vertex[pair]));
    for (int pair = 0; pair < BUILTIN_PAIR_COUNT; ++pair)
        CheckShader(device->CreatePixelShader(g_BuiltInPixelShaders[pair], &s.pixel[pair]));
    for (int pair = 0; pair < BUILTIN_PAIR_COUNT; ++pair)
        CheckShader(
            device->CreatePixelShader(g_BuiltInPlainPixelShaders[pair], &s.plainPixel[pair]));
    // The counts 2, 3 and 4 are the row counts of the tables, written by hand, so a row added to a
    // table needs its count raised here.
    MakeLayout(kLayout16, 2, PAIR_UNTEXTURED, &s.layout16);
    MakeLayout(kLayout24, 3, PAIR_TEXTURED, &s.layout24);
    MakeLayout(kLayout36, 4, PAIR_NORMAL_UNLIT, &s.layout36);
}

void VertexBuilder_ReleaseAll() {
    VertexBuilder_ReleaseRing();
    BuiltInShaders& s = g_BuiltInShaders;
    Release(s.layout16);
    Release(s.layout24);
    Release(s.layout36);
    BuiltIn_ReleaseCustomLayouts();
    for (int pair = 0; pair < BUILTIN_PAIR_COUNT; ++pair) {
        Release(s.vertex[pair]);
        Release(s.pixel[pair]);
        Release(s.plainPixel[pair]);
    }
}
