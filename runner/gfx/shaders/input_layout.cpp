// Input layouts for a shader's inputs from a vertex format: the format's matching elements for
// a custom format, fixed offsets for the built-in ones. A failed combination is cached too.
#include "runner/core/system/console.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/vertex/vertex_format.h"

namespace {

// Finds or makes the input layout that feeds a shader's inputs from one vertex format, with a
// per-shader cache in front. On a miss each shader input is turned into a layout element, from the
// registered format when the custom bit is set and from the fixed tables below otherwise, and the
// device builds a layout from those that matched. The usage numbers index SemanticNames, so 1 is
// POSITION, 2 COLOR, 3 NORMAL and 4 TEXCOORD. The result goes into the caller's cache, whose owner
// releases the layouts.
struct BuiltInElement {
    int32_t usage;
    GpuFormat format;
    uint32_t offset;
};

const BuiltInElement kFormat16[] = {{1, GPU_FORMAT_R32G32B32_FLOAT, 0},
                                    {2, GPU_FORMAT_R8G8B8A8_UNORM, 12}};
const BuiltInElement kFormat24[] = {{4, GPU_FORMAT_R32G32_FLOAT, 0},
                                    {2, GPU_FORMAT_R8G8B8A8_UNORM, 8},
                                    {1, GPU_FORMAT_R32G32B32_FLOAT, 12}};
const BuiltInElement kFormat36[] = {{1, GPU_FORMAT_R32G32B32_FLOAT, 0},
                                    {3, GPU_FORMAT_R32G32B32_FLOAT, 12},
                                    {2, GPU_FORMAT_R8G8B8A8_UNORM, 24},
                                    {4, GPU_FORMAT_R32G32_FLOAT, 28}};

// Matches on usage alone and passes the input's own semantic index through. With kFormat24, an
// input of usage 4 and index 1 becomes TEXCOORD1 at offset 0, the same bytes that TEXCOORD0 reads.
template <size_t N>
bool FromBuiltIn(const BuiltInElement (&table)[N], const ShaderInput& input, GpuInputElement& out) {
    for (const BuiltInElement& e : table)
        if (e.usage == input.usage) {
            out = {SemanticNames[e.usage], uint32_t(input.index), e.format, 0, e.offset};
            return true;
        }
    return false;
}

bool Describe(uint32_t format, const ShaderInput& input, GpuInputElement& out) {
    if (format & VERTEX_FORMAT_CUSTOM_BIT) {
        const VertexFormat* custom = VertexFormat_Find(format);
        if (!custom) return false;
        // A custom element must match in both usage and semantic index, unlike the fixed tables.
        // The range test keeps the lookup inside the 15 entries of SemanticNames.
        for (const VertexInputElement& e : custom->inputElements)
            if (e.usage == input.usage && e.semanticIndex == uint32_t(input.index) &&
                e.usage >= 0 && e.usage < 15) {
                out = {SemanticNames[e.usage], e.semanticIndex, e.format, 0, e.offset};
                return true;
            }
        return false;
    }
    switch (format) {
    case VERTEX_FORMAT_COLOUR:
        return FromBuiltIn(kFormat16, input, out);
    case VERTEX_FORMAT_TEXTURED:
        return FromBuiltIn(kFormat24, input, out);
    case VERTEX_FORMAT_NORMAL:
        return FromBuiltIn(kFormat36, input, out);
    default:
        return false;
    }
}

} // namespace

CGpuInputLayout* InputLayout_GetOrCreate(uint32_t format, int32_t* lastUsed,
                                         std::vector<InputLayoutCacheEntry>* cache,
                                         const ShaderInput* inputs, int32_t inputCount,
                                         CGpuVertexShader* shader) {
    if (!lastUsed || !cache || !inputs || !shader) return nullptr;
    // The last used entry is tried first, which spares the search when the same format is drawn
    // repeatedly; -1 means nothing has been used yet.
    if (*lastUsed != -1 && (*cache)[size_t(*lastUsed)].format == format)
        return (*cache)[size_t(*lastUsed)].layout;
    for (size_t i = 0; i < cache->size(); ++i)
        if ((*cache)[i].format == format) {
            *lastUsed = int32_t(i);
            return (*cache)[i].layout;
        }
    std::vector<GpuInputElement> elements;
    for (int32_t i = 0; i < inputCount; ++i) {
        GpuInputElement element;
        // An input the format does not supply is left out, and it is up to the device to accept or
        // refuse the shorter list.
        if (Describe(format, inputs[i], element)) elements.push_back(element);
    }
    CGpuInputLayout* layout = nullptr;
    // With no matching element the device is not asked and nothing is printed; the layout is
    // simply null.
    if (!elements.empty() && g_DisplayDevice.device &&
        Gpu_Failed(g_DisplayDevice.device->CreateInputLayout(
            elements.data(), uint32_t(elements.size()), shader, &layout))) {
        layout = nullptr;
        RunnerConsole->Output("Could not generate input layout (is there a mismatch between your "
                              "shader and vertex format?)\n");
    }
    // A null layout is stored as well, so the failed creation and its message are not repeated on
    // later requests for this format.
    cache->push_back({format, layout});
    *lastUsed = int32_t(cache->size() - 1);
    return layout;
}
