// Script-made vertex formats, found by their id (0x1000000 ORed with a running number).
#pragma once

#include <cstdint>

// Usage bits of a format's elements.
constexpr uint32_t VERTEX_USAGE_POSITION = 0x2;
constexpr uint32_t VERTEX_USAGE_COLOUR = 0x4;
constexpr uint32_t VERTEX_USAGE_NORMAL = 0x8;
constexpr uint32_t VERTEX_USAGE_TEXCOORD = 0x10;

struct VertexFormat {
    uint32_t id = 0;
    uint32_t stride = 0;
    uint32_t usageMask = 0;
};

// The format with that id, or null.
const VertexFormat* VertexFormat_Find(uint32_t id);
