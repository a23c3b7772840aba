// Direct3D's numbers for blend factors and operations, comparisons, stencil operations,
// addressing and topologies, in GL's terms. Each answers 0 for a number Direct3D does not
// define.
#pragma once

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gpu.h"

GLenum GlBlendFactor(GpuBlend blend);
GLenum GlBlendOp(GpuBlendOp op);
GLenum GlComparison(GpuComparison comparison);
GLenum GlStencilOp(GpuStencilOp op);
GLenum GlAddress(GpuAddress address);
GLenum GlTopology(GpuTopology topology);
