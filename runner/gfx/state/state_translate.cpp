// The translation tables of the state cache.
#include "runner/gfx/state/state_translate.h"

namespace {

// Alpha factors: colour factors become their alpha counterparts; 0 marks "anything else".
constexpr uint8_t kAlphaBlend[16] = {0, 0, 2, 5, 6, 5, 6, 7, 8, 7, 8, 11, 0, 0, 14, 15};

} // namespace

// Passes 2 to 11, 14 and 15 through unchanged; 0, 1, 12, 13 and anything above 15 become zero.
GpuBlend StateTranslate_ColourBlend(uint32_t factor) {
    if ((factor >= 2 && factor <= 11) || factor == 14 || factor == 15) return GpuBlend(factor);
    return GPU_BLEND_ZERO;
}

// Looks the factor up after a bounds check: 3 becomes 5 and 9 becomes 7, while a table entry of 0
// falls through to zero.
GpuBlend StateTranslate_AlphaBlend(uint32_t factor) {
    if (factor < 16 && kAlphaBlend[factor] != 0) return GpuBlend(kAlphaBlend[factor]);
    return GPU_BLEND_ZERO;
}

GpuBlendOp StateTranslate_BlendOp(uint32_t op) {
    switch (op) {
    case 1:
        return GPU_BLEND_OP_REV_SUBTRACT;
    case 2:
        return GPU_BLEND_OP_SUBTRACT;
    case 3:
        return GPU_BLEND_OP_MIN;
    case 4:
        return GPU_BLEND_OP_MAX;
    default:
        return GPU_BLEND_OP_ADD;
    }
}

// Both 0 and values from 8 up compare as always.
GpuComparison StateTranslate_Comparison(uint32_t func) {
    return func >= 1 && func <= 7 ? GpuComparison(func) : GPU_COMPARISON_ALWAYS;
}

// Values outside 2 to 8 leave the stencil value as it is.
GpuStencilOp StateTranslate_StencilOp(uint32_t op) {
    return op >= 2 && op <= 8 ? GpuStencilOp(op) : GPU_STENCIL_OP_KEEP;
}

GpuCullMode StateTranslate_CullMode(uint32_t mode) {
    if (mode == 1) return GPU_CULL_FRONT;
    if (mode == 2) return GPU_CULL_BACK;
    return GPU_CULL_NONE;
}

GpuFillMode StateTranslate_FillMode(uint32_t mode) {
    return mode == 1 || mode == 2 ? GPU_FILL_WIREFRAME : GPU_FILL_SOLID;
}

GpuAddress StateTranslate_Address(uint32_t mode) {
    return mode == 0 ? GPU_ADDRESS_WRAP : GPU_ADDRESS_CLAMP;
}

// A mip value of 2 selects anisotropic filtering whatever mag and min say. Otherwise the linear
// bits add up: mag 1, min 0, mip 1 sets the magnification and mip bits only.
uint32_t StateTranslate_Filter(uint32_t mag, uint32_t min, uint32_t mip) {
    if (mip == 2) return GPU_FILTER_ANISOTROPIC;
    uint32_t filter = 0;
    if (mag == 1) filter |= GPU_FILTER_MAG_LINEAR;
    if (min == 1) filter |= GPU_FILTER_MIN_LINEAR;
    if (mip == 1) filter |= GPU_FILTER_MIP_LINEAR;
    return filter;
}
