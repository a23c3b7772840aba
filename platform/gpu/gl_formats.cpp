// The format table. The depth-stencil formats keep GL's packing (depth in the top 24 bits);
// transfers to and from the CPU rotate each word into Direct3D's (stencil in the top byte).
#include "platform/gpu/gl_formats.h"

namespace {

using K = GlFormatKind;

// Translates formats of the layer into the terms GL needs for storage, transfers and vertex
// attributes, by a search through one constant table. Both functions below read that table, so a
// format without a row here has no GL form and a size of 0. Several rows can share one storage:
// the three 24/8 depth formats all become GL_DEPTH24_STENCIL8, and B8G8R8A8 is stored as GL_RGBA8
// with only its transfer order swapped. Compressed rows have zero transfer fields, because their
// blocks are uploaded by the internal format alone.
constexpr GlFormat kFormats[] = {
    {GPU_FORMAT_R32G32B32A32_FLOAT, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, K::Colour, 4, GL_FLOAT,
     false},
    {GPU_FORMAT_R32G32B32_FLOAT, GL_RGB32F, GL_RGB, GL_FLOAT, 12, K::Colour, 3, GL_FLOAT, false},
    {GPU_FORMAT_R16G16B16A16_FLOAT, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, K::Colour, 4,
     GL_HALF_FLOAT, false},
    {GPU_FORMAT_R16G16B16A16_UNORM, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, K::Colour, 4,
     GL_UNSIGNED_SHORT, true},
    {GPU_FORMAT_R32G32_FLOAT, GL_RG32F, GL_RG, GL_FLOAT, 8, K::Colour, 2, GL_FLOAT, false},
    {GPU_FORMAT_R8G8B8A8_UNORM, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, K::Colour, 4,
     GL_UNSIGNED_BYTE, true},
    {GPU_FORMAT_R8G8B8A8_UINT, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, K::Integer, 4,
     GL_UNSIGNED_BYTE, false},
    {GPU_FORMAT_R16G16_FLOAT, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, K::Colour, 2, GL_HALF_FLOAT,
     false},
    {GPU_FORMAT_R32_FLOAT, GL_R32F, GL_RED, GL_FLOAT, 4, K::Colour, 1, GL_FLOAT, false},
    {GPU_FORMAT_R24G8_TYPELESS, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4,
     K::DepthStencil, 0, 0, false},
    {GPU_FORMAT_D24_UNORM_S8_UINT, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4,
     K::DepthStencil, 0, 0, false},
    {GPU_FORMAT_R24_UNORM_X8_TYPELESS, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
     4, K::DepthStencil, 0, 0, false},
    {GPU_FORMAT_R8G8_UNORM, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, K::Colour, 2, GL_UNSIGNED_BYTE,
     true},
    {GPU_FORMAT_R16_FLOAT, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, K::Colour, 1, GL_HALF_FLOAT, false},
    {GPU_FORMAT_R8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, K::Colour, 1, GL_UNSIGNED_BYTE, true},
    {GPU_FORMAT_BC1_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, K::Compressed, 0, 0, false},
    {GPU_FORMAT_BC2_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, K::Compressed, 0, 0, false},
    {GPU_FORMAT_BC3_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, K::Compressed, 0, 0, false},
    {GPU_FORMAT_B8G8R8A8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, K::Colour, GL_BGRA,
     GL_UNSIGNED_BYTE, true},
    {GPU_FORMAT_BC7_UNORM, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 16, K::Compressed, 0, 0, false},
    {GPU_FORMAT_B4G4R4A4_UNORM, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, K::Colour, 0,
     0, false},
};

} // namespace

// Scans in table order and returns a pointer into static storage, so callers may keep it and must
// not free it. Check for null before using it.
const GlFormat* GlFormat_Find(GpuFormat format) {
    for (const GlFormat& entry : kFormats)
        if (entry.format == format) return &entry;
    return nullptr;
}

// For compressed formats this is the size of a block: BC1 gives 8 for 16 pixels, so sizes must be
// worked out in blocks. A format without a row gives 0.
uint32_t Gpu_FormatBytes(GpuFormat format) {
    const GlFormat* entry = GlFormat_Find(format);
    return entry ? entry->bytes : 0;
}
