// The vertex batch: every vertex the runner draws is reserved here, joined with the draws
// before it while type, texture, format and state stay the same, and submitted through a
// ring of dynamic vertex buffers. Quads take four vertices each and are drawn through one
// index buffer made once.
#pragma once

#include <cstdint>

class CGpuBuffer;
struct GPUTexture;
struct GPUVertexBuffer;

enum PrimitiveType : int32_t {
    PRIMITIVE_NONE = -1,
    PRIMITIVE_POINTLIST = 1,
    PRIMITIVE_LINELIST = 2,
    PRIMITIVE_LINESTRIP = 3,
    PRIMITIVE_TRIANGLELIST = 4,
    PRIMITIVE_TRIANGLESTRIP = 5,
    PRIMITIVE_TRIANGLEFAN = 6,
};

// Built-in vertex formats, named by their stride.
constexpr uint32_t VERTEX_FORMAT_COLOUR = 16;   // position, colour
constexpr uint32_t VERTEX_FORMAT_TEXTURED = 24; // uv, colour, position
constexpr uint32_t VERTEX_FORMAT_NORMAL = 36;   // position, normal, colour, uv
constexpr uint32_t VERTEX_FORMAT_CUSTOM_BIT = 0x1000000;

constexpr uint32_t VERTEX_BATCH_MAX_VERTS = 16384;
constexpr uint32_t VERTEX_BATCH_MAX_BYTES = 0x90000;
// The quads one draw of the shared index buffer covers (16-bit indices).
constexpr uint32_t VERTEX_BATCH_QUADS_PER_DRAW = 16384;

struct VertexBatch {
    uint8_t* staging = nullptr;
    uint32_t stagingSize = 0;
    uint32_t capacity = 0; // vertices
    uint32_t count = 0;
    int32_t type = PRIMITIVE_NONE;
    bool quads = false; // a triangle list of quads, four vertices each
    GPUTexture* texture = nullptr;
    uint32_t format = 0;
    uint32_t stride = 0;
    bool noAppend = false;
    GPUVertexBuffer* ringHead = nullptr;
    GPUVertexBuffer* ringCurrent = nullptr;
    int32_t ringCount = 0;
    CGpuBuffer* quadIndices = nullptr; // two triangles per quad: 0 1 2, 2 3 0
    bool quadIndicesTried = false;
    uint64_t frame = 1;
    int32_t batchesDrawn = 0; // this frame
    int32_t reserveCalls = 0; // this frame
};

extern VertexBatch g_VertexBatch;

// Room for n vertices of the format, valid until the next reserve or flush.
void* VertexBuilder_Reserve(int32_t type, GPUTexture* texture, uint32_t format, uint32_t n);
// Room for n quads of the format: four vertices each, top-left, top-right, bottom-right,
// bottom-left, drawn as the triangles 0 1 2 and 2 3 0.
void* VertexBuilder_ReserveQuads(GPUTexture* texture, uint32_t format, uint32_t n);
// Gives back the last n reserved vertices that were not written.
void VertexBuilder_Unreserve(uint32_t n);
uint32_t VertexBuilder_GetMaxVerts();
uint32_t VertexBuilder_GetMaxBytes();
// Submits the open batch, then hands the changed render states to the state cache.
void VertexBuilder_Flush();
// The batch becomes empty without drawing; the frame number advances.
void VertexBuilder_EndFrame();
// The batch stops drawing with a texture that is being released.
void VertexBuilder_ForgetTexture(const GPUTexture* texture);
// Binds and draws count vertices of a vertex buffer from a byte offset.
void VertexBuffer_Submit(int32_t type, uint32_t count, uint32_t offset, uint32_t format,
                         CGpuBuffer* buffer);
// Binds and draws quads of a vertex buffer from a byte offset through the quad index buffer.
void VertexBuffer_SubmitQuads(uint32_t quads, uint32_t offset, uint32_t format, CGpuBuffer* buffer,
                              CGpuBuffer* indices);
// Draws a frozen vertex buffer with a texture.
void VertexBuffer_SubmitGPU(int32_t type, uint32_t count, uint32_t offset, uint32_t format,
                            GPUTexture* texture, GPUVertexBuffer* buffer);
// The ring's buffers go; the next flush makes new ones.
void VertexBuilder_ReleaseRing();
// The stride of a format id; an unknown custom format logs and gives 1.
uint32_t VertexFormat_Stride(uint32_t format);
bool VertexBuilder_FormatHasPositionColour(uint32_t usageMask);
bool VertexBuilder_CanDrawFromGPU(int32_t type);
bool VertexBuilder_GPUCopyValid();
