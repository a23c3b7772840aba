// A vertex buffer on the GPU: the ring buffers of the batch and the copies of frozen vertex
// buffers.
#pragma once

#include <cstdint>

class CGpuBuffer;

constexpr uint32_t GPU_VERTEX_BUFFER_DYNAMIC = 0x2;

struct GPUVertexBuffer {
    GPUVertexBuffer* next = nullptr; // ring link
    uint32_t flags = 0;
    CGpuBuffer* buffer = nullptr;
    uint32_t format = 0;
    uint32_t stride = 0;
    uint32_t writeOffset = 0; // bytes, ring only
    uint32_t capacity = 0;    // bytes
    uint64_t lastFrame = 0;   // ring only

    // Makes a buffer for the vertices; dynamic ones take CPU writes.
    bool Create(uint32_t formatId, uint32_t vertexCount, uint32_t creationFlags);
    // Copies the bytes in (at most the capacity).
    void Update(const void* bytes, uint32_t length);
    ~GPUVertexBuffer();
};
