// GPU vertex buffers.
#include "runner/gfx/vertex/gpu_vertex_buffer.h"

#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <algorithm>

// Makes a GPU vertex buffer sized in whole vertices of a format, fills it from its start and
// releases it on destruction. Create has to come before Update, which does nothing without a
// buffer.
bool GPUVertexBuffer::Create(uint32_t formatId, uint32_t vertexCount, uint32_t creationFlags) {
    format = formatId;
    flags = creationFlags;
    stride = VertexFormat_Stride(formatId);
    capacity = vertexCount * stride;
    GpuBufferDesc desc;
    desc.byteWidth = capacity;
    desc.bindFlags = GPU_BIND_VERTEX_BUFFER;
    if (creationFlags & GPU_VERTEX_BUFFER_DYNAMIC) {
        desc.usage = GPU_USAGE_DYNAMIC;
        desc.cpuAccessFlags = GPU_CPU_ACCESS_WRITE;
    }
    GR_CHECK(g_DisplayDevice.device->CreateBuffer(desc, nullptr, &buffer),
             "GR_D3D_Device->CreateBuffer");
    return true;
}

void GPUVertexBuffer::Update(const void* bytes, uint32_t length) {
    if (!buffer) return;
    GpuBox box;
    // The box is in bytes and is cut to the capacity, so 300 bytes for a capacity of 240 copy 240.
    box.right = std::min(length, capacity);
    box.bottom = 1;
    g_DisplayDevice.context->UpdateSubresource(buffer, 0, &box, bytes, 0, 0);
}

GPUVertexBuffer::~GPUVertexBuffer() {
    if (buffer) buffer->Release();
}
