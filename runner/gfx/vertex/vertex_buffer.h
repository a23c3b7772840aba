// Script vertex buffers: CPU bytes written vertex by vertex in a vertex format, drawn through
// the vertex batch, or frozen into a GPU buffer that is drawn without copying.
#pragma once

#include <cstdint>

class IBuffer;
struct GPUVertexBuffer;
struct VertexFormat;

constexpr uint32_t REF_TAG_VERTEX_BUFFER = 0x08000002;
constexpr uint32_t REF_TAG_VERTEX_FORMAT = 0x08000003;

struct VertexBuffer {
    uint8_t* data = nullptr;
    uint32_t capacity = 0;
    uint32_t used = 0;
    uint32_t elementCounter = 0;
    uint32_t elementsPerVertex = 0;
    int32_t writtenMask = 0;
    int32_t vertexCount = 0;
    bool frozen = false;
    int32_t writingFormat = -1;
    int32_t contentsFormat = -1;
    const VertexFormat* writing = nullptr;
    GPUVertexBuffer* gpu = nullptr;

    // Reallocates to exactly that many bytes, zero-filling what is new.
    void SetCapacity(uint32_t bytes);
    // Where a validating writer's value goes, the element marked written; null after an error.
    uint8_t* ElementByUsage(int32_t usage, int32_t type, const char* name);
    uint8_t* ElementByType(int32_t type, const char* name);
    // Where a release-mode writer's value of that size goes (the buffer grown as needed).
    uint8_t* AppendValue(uint32_t size);
};

extern VertexBuffer** g_VertexBuffers;
extern int32_t g_VertexBufferCount;

int32_t VertexBuffer_Alloc(uint32_t capacity);
// The buffer of the slot, or null.
VertexBuffer* VertexBuffer_Get(int32_t slot);
void VertexBuffer_Delete(int32_t slot);
// Copies the byte buffer in as the whole contents; stride × count must fit in 32 bits.
void VertexBuffer_FillFromBuffer(VertexBuffer* vb, IBuffer* buffer, const VertexFormat* format,
                                 int32_t offset, int32_t count);
int32_t VertexBuffer_Freeze(VertexBuffer* vb);
// Draws count vertices (-1: to the end) from the first; the texture is a texture value.
void VertexBuffer_Draw(int32_t slot, int32_t type, int64_t texture, int32_t first, int32_t count);
void VertexBuffer_ReleaseAllFrozen();
// Frees every buffer (shut-down, tests).
void VertexBuffer_FreeAll();
