// The render-state vocabulary turned into the GPU layer's values; unknown values take the
// last entry of each table.
#pragma once

#include "platform/gpu/gpu.h"

#include <cstdint>

GpuBlend StateTranslate_ColourBlend(uint32_t factor);
GpuBlend StateTranslate_AlphaBlend(uint32_t factor);
GpuBlendOp StateTranslate_BlendOp(uint32_t op);
GpuComparison StateTranslate_Comparison(uint32_t func);
GpuStencilOp StateTranslate_StencilOp(uint32_t op);
GpuCullMode StateTranslate_CullMode(uint32_t mode);
GpuFillMode StateTranslate_FillMode(uint32_t mode);
GpuAddress StateTranslate_Address(uint32_t mode);
uint32_t StateTranslate_Filter(uint32_t mag, uint32_t min, uint32_t mip);
