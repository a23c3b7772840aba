// The translation tables, indexed by Direct3D's numbers.
#include "platform/gpu/gl_state_tables.h"

#include <iterator>

namespace {

// Taking the array by reference lets the compiler supply its length, so the bound moves with the
// table: kBlendOps has 6 entries, so 5 answers GL_MAX and 6 answers 0. GL_ZERO and GL_POINTS are 0
// as well, so for blend factors, stencil operations and topologies a 0 does not by itself mean an
// undefined number.
template <size_t N> GLenum Lookup(const GLenum (&table)[N], unsigned index) {
    return index < std::size(table) ? table[index] : 0;
}

// The two zeros at 12 and 13 hold the gap in the numbering open; without them
// GPU_BLEND_BLEND_FACTOR, 14, would no longer land on GL_CONSTANT_COLOR.
constexpr GLenum kBlendFactors[] = {0,
                                    GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA_SATURATE,
                                    0,
                                    0,
                                    GL_CONSTANT_COLOR,
                                    GL_ONE_MINUS_CONSTANT_COLOR};

constexpr GLenum kBlendOps[] = {0,      GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                GL_MIN, GL_MAX};

constexpr GLenum kComparisons[] = {0,          GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// The names cross over here: GPU_STENCIL_OP_INCR_SAT (4) clamps, as plain GL_INCR does, while
// GPU_STENCIL_OP_INCR (7) wraps and needs GL_INCR_WRAP. The decrements, 5 and 8, pair up likewise.
constexpr GLenum kStencilOps[] = {0,       GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

constexpr GLenum kAddresses[] = {0, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE};

constexpr GLenum kTopologies[] = {
    0, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP};

} // namespace

GLenum GlBlendFactor(GpuBlend blend) {
    return Lookup(kBlendFactors, blend);
}

GLenum GlBlendOp(GpuBlendOp op) {
    return Lookup(kBlendOps, op);
}

GLenum GlComparison(GpuComparison comparison) {
    return Lookup(kComparisons, comparison);
}

GLenum GlStencilOp(GpuStencilOp op) {
    return Lookup(kStencilOps, op);
}

GLenum GlAddress(GpuAddress address) {
    return Lookup(kAddresses, address);
}

GLenum GlTopology(GpuTopology topology) {
    return Lookup(kTopologies, topology);
}
