// Script-made vertex formats, found by their id (0x1000000 ORed with a running number): their
// elements packed without padding, their masks and the input elements a layout is made from.
#pragma once

#include "platform/gpu/gpu.h"

#include <cstdint>
#include <vector>

// Usage bits of a format's elements.
constexpr uint32_t VERTEX_USAGE_POSITION = 0x2;
constexpr uint32_t VERTEX_USAGE_COLOUR = 0x4;
constexpr uint32_t VERTEX_USAGE_NORMAL = 0x8;
constexpr uint32_t VERTEX_USAGE_TEXCOORD = 0x10;

enum VertexElementType : int32_t {
    VERTEX_TYPE_FLOAT1 = 1,
    VERTEX_TYPE_FLOAT2 = 2,
    VERTEX_TYPE_FLOAT3 = 3,
    VERTEX_TYPE_FLOAT4 = 4,
    VERTEX_TYPE_COLOUR = 5,
    VERTEX_TYPE_UBYTE4 = 6,
};

enum VertexUsage : int32_t {
    VERTEX_USAGE_ID_POSITION = 1,
    VERTEX_USAGE_ID_COLOUR = 2,
    VERTEX_USAGE_ID_NORMAL = 3,
    VERTEX_USAGE_ID_TEXCOORD = 4,
};

int32_t VertexElementType_Size(int32_t type);
int32_t VertexElementType_ComponentCount(int32_t type);
int32_t VertexElementType_ComponentSize(int32_t type);

struct VertexElement {
    int32_t offset = 0;
    int32_t type = 0;
    int32_t usage = 0;
    uint32_t bit = 0;
};

struct VertexInputElement {
    int32_t usage = 0;
    uint32_t semanticIndex = 0;
    GpuFormat format = GPU_FORMAT_UNKNOWN;
    uint32_t offset = 0;
};

struct VertexFormat {
    uint32_t id = 0;
    std::vector<VertexElement> elements;
    std::vector<VertexInputElement> inputElements;
    uint32_t allElements = 0;
    uint32_t stride = 0;
    uint32_t usageMask = 0;

    void AddElement(int32_t type, int32_t usage, uint32_t bit);
    bool Equals(const VertexFormat& other) const;
    void BuildInputElements();
};

// The format with that id, or null; the last one found is remembered.
const VertexFormat* VertexFormat_Find(uint32_t id);
// Gives the format its id and puts it in the table; the id.
uint32_t VertexFormat_Finish(VertexFormat* format);
// Flushes the batch and removes the format; nothing for an unknown id.
void VertexFormat_Delete(uint32_t id);
void VertexFormat_FreeAll();
