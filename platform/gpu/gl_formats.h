// The formats of gpu.h in GL terms: texture storage, pixel transfer and vertex attributes.
#pragma once

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gpu.h"

#include <cstdint>

enum class GlFormatKind : uint8_t { Colour, Integer, Compressed, DepthStencil };

struct GlFormat {
    GpuFormat format;
    GLenum internal;    // texture storage, 0 when the format is for vertices only
    GLenum pixelFormat; // transfer format and type
    GLenum pixelType;
    uint32_t bytes; // one pixel, or one 4 x 4 block
    GlFormatKind kind;
    GLint attribSize; // vertex attribute components (GL_BGRA for B8G8R8A8), 0 when none
    GLenum attribType;
    bool attribNormalized;
};

// The entry of a format; null for GPU_FORMAT_UNKNOWN and numbers gpu.h does not name.
const GlFormat* GlFormat_Find(GpuFormat format);
