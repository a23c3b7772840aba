// The built-in pairs' caches of custom-format input layouts.
#include "runner/gfx/shaders/builtin_custom_layouts.h"

#include "runner/gfx/shaders/builtin_shaders.h"
#include "runner/gfx/shaders/native_shader.h"

#include <vector>

namespace {

// Finds or makes the input layout that fits a vertex format to a built-in vertex shader. Each pair
// has its own cache and its own last index, because the pairs differ in inputs and shader.
const ShaderInput kNormalInputs[] = {{1, 0}, {3, 0}, {2, 0}, {4, 0}};
const ShaderInput kColourInputs[] = {{1, 0}, {2, 0}};
const ShaderInput kTexturedInputs[] = {{1, 0}, {2, 0}, {4, 0}};

struct PairInputs {
    const ShaderInput* inputs;
    int32_t count;
};

// Rows are indexed by BuiltInPair and must keep the order of the built-in vertex shader table,
// with input counts 4, 4, 2 and 3.
const PairInputs kPairInputs[BUILTIN_PAIR_COUNT] = {
    {kNormalInputs, 4}, {kNormalInputs, 4}, {kColourInputs, 2}, {kTexturedInputs, 3}};

std::vector<InputLayoutCacheEntry> g_caches[BUILTIN_PAIR_COUNT];
int32_t g_last[BUILTIN_PAIR_COUNT] = {-1, -1, -1, -1};

} // namespace

CGpuInputLayout* BuiltIn_CustomLayout(BuiltInPair pair, uint32_t format) {
    return InputLayout_GetOrCreate(format, &g_last[pair], &g_caches[pair], kPairInputs[pair].inputs,
                                   kPairInputs[pair].count, g_BuiltInShaders.vertex[pair]);
}

// The last index is reset together with its cache, so it cannot refer to an entry that is gone.
void BuiltIn_ReleaseCustomLayouts() {
    for (int pair = 0; pair < BUILTIN_PAIR_COUNT; ++pair) {
        for (InputLayoutCacheEntry& entry : g_caches[pair])
            if (entry.layout) entry.layout->Release();
        g_caches[pair].clear();
        g_last[pair] = -1;
    }
}
