// Reserving vertices, joining draws into batches and submitting them through the ring of
// dynamic vertex buffers.
#include "runner/gfx/vertex/vertex_batch.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/gpu_vertex_buffer.h"
#include "runner/gfx/vertex/vertex_format.h"
#include "runner/run/profiler/profiler.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Collects vertices in CPU memory and draws them in as few batches as it can. Callers reserve room
// and write their vertices there; a reservation that matches the open batch joins it, and any
// other flushes it first. Submitting copies the vertices into a ring of dynamic GPU buffers,
// turning fans into lists and using a shared index buffer for quads. All the functions work on
// this one object, and a frame must be flushed before VertexBuilder_EndFrame, which drops what is
// left.
VertexBatch g_VertexBatch;

namespace {

// Gives the smallest power of two not below n: 100 gives 128, and 0 gives 1.
uint32_t NextPowerOfTwo(uint64_t n) {
    uint64_t power = 1;
    while (power < n)
        power <<= 1;
    return uint32_t(power);
}

// The ring buffer the batch's b bytes go into: the current one when they fit after its
// offset, else the first free and large enough one after it, else a new one.
GPUVertexBuffer* ChooseRingBuffer(uint32_t bytes) {
    VertexBatch& b = g_VertexBatch;
    GPUVertexBuffer* current = b.ringCurrent;
    if (current) {
        const uint32_t stride = b.stride ? b.stride : 1;
        // Rounds the offset up to a whole vertex of this batch, as the last one may have had
        // another stride: offset 100 at stride 24 becomes 120.
        current->writeOffset = (current->writeOffset + stride - 1) / stride * stride;
        if (uint64_t(current->writeOffset) + bytes <= current->capacity) return current;
        GPUVertexBuffer* candidate = current;
        do {
            candidate = candidate->next ? candidate->next : b.ringHead;
            // A buffer written this frame is passed over, since restarting it at 0 would overwrite
            // vertices that earlier draws of the frame use. The walk ends after trying the current
            // buffer itself.
            if (candidate->capacity >= bytes && candidate->lastFrame < b.frame) {
                candidate->writeOffset = 0;
                b.ringCurrent = candidate;
                return candidate;
            }
        } while (candidate != current);
    }
    const uint32_t stride = b.stride ? b.stride : 1;
    // Small batches still get a buffer of about the maximum size, so later ones can share it; the
    // size is cut to whole vertices.
    const uint32_t capacity = std::max(bytes, VERTEX_BATCH_MAX_BYTES) / stride * stride;
    GPUVertexBuffer* buffer = new GPUVertexBuffer();
    buffer->Create(b.format, capacity / stride, GPU_VERTEX_BUFFER_DYNAMIC);
    buffer->stride = stride;
    GPUVertexBuffer** link = &b.ringHead;
    while (*link)
        link = &(*link)->next;
    *link = buffer;
    ++b.ringCount;
    b.ringCurrent = buffer;
    return buffer;
}

// The index buffer of the batch's quads, made at the first use; null when the device cannot
// make it, and quads are then written as lists.
CGpuBuffer* QuadIndices() {
    VertexBatch& b = g_VertexBatch;
    // A failed creation is not tried again until the ring is released, but a missing device does
    // not count as a try.
    if (b.quadIndicesTried || !g_DisplayDevice.device) return b.quadIndices;
    b.quadIndicesTried = true;
    constexpr uint16_t kCorners[6] = {0, 1, 2, 2, 3, 0};
    std::vector<uint16_t> indices(size_t(VERTEX_BATCH_QUADS_PER_DRAW) * 6);
    // Four vertices make two triangles: the second quad gets 4, 5, 6, 6, 7, 4. Indices are 16 bits
    // wide, so VERTEX_BATCH_QUADS_PER_DRAW must not exceed 16384.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i / 6 * 4 + kCorners[i % 6]);
    GpuBufferDesc desc;
    desc.byteWidth = uint32_t(indices.size() * sizeof(uint16_t));
    desc.usage = GPU_USAGE_IMMUTABLE;
    desc.bindFlags = GPU_BIND_INDEX_BUFFER;
    GpuSubresourceData data;
    data.data = indices.data();
    if (Gpu_Failed(g_DisplayDevice.device->CreateBuffer(desc, &data, &b.quadIndices)))
        b.quadIndices = nullptr;
    return b.quadIndices;
}

// Copies the batch into the ring buffer at its offset; a fan is written as a list, and so
// are quads when they are not indexed.
void Copy(GPUVertexBuffer* buffer, uint32_t bytes, bool fan, bool quadsAsList) {
    VertexBatch& b = g_VertexBatch;
    // Kept between calls so that its memory is reused.
    static std::vector<uint8_t> expanded;
    const uint8_t* source = b.staging;
    if (fan || quadsAsList) {
        expanded.resize(bytes);
        uint8_t* out = expanded.data();
        const size_t stride = b.stride;
        if (fan) {
            // Each triangle is the first vertex plus two neighbours: five vertices give 0 1 2, 0 2
            // 3 and 0 3 4.
            for (uint32_t i = 1; i + 1 < b.count; ++i) {
                std::memcpy(out, b.staging, stride);
                std::memcpy(out + stride, b.staging + i * stride, 2 * stride);
                out += 3 * stride;
            }
        } else {
            for (uint32_t i = 0; i + 3 < b.count; i += 4) {
                const uint8_t* quad = b.staging + i * stride;
                // Writes corners 0, 1, 2, 2, 3, 0, the same order as the index buffer, so both
                // ways draw the same triangles.
                std::memcpy(out, quad, 3 * stride);
                std::memcpy(out + 3 * stride, quad + 2 * stride, 2 * stride);
                std::memcpy(out + 5 * stride, quad, stride);
                out += 6 * stride;
            }
        }
        source = expanded.data();
    }
    // Marks the buffer as used in this frame, which keeps ChooseRingBuffer from restarting it.
    buffer->lastFrame = b.frame;
    GpuBox box;
    box.left = buffer->writeOffset;
    box.right = buffer->writeOffset + bytes;
    box.bottom = 1;
    g_DisplayDevice.context->UpdateSubresource(buffer->buffer, 0, &box, source, 0, 0);
}

// Draws the quads written at a ring buffer's offset, as many per draw as the indices cover.
void SubmitQuads(GPUVertexBuffer* buffer, uint32_t quads, CGpuBuffer* indices) {
    VertexBatch& b = g_VertexBatch;
    for (uint32_t done = 0; done < quads; done += VERTEX_BATCH_QUADS_PER_DRAW) {
        // The indices begin at 0 in each draw, so the byte offset moves on by four vertices for
        // each quad already drawn.
        const uint32_t offset = buffer->writeOffset + done * 4 * b.stride;
        VertexBuffer_SubmitQuads(std::min(quads - done, VERTEX_BATCH_QUADS_PER_DRAW), offset,
                                 b.format, buffer->buffer, indices);
    }
}

void Submit() {
    VertexBatch& b = g_VertexBatch;
    const bool fan = b.type == PRIMITIVE_TRIANGLEFAN;
    CGpuBuffer* indices = b.quads && g_DisplayDevice.context ? QuadIndices() : nullptr;
    const bool quadsAsList = b.quads && !indices;
    const uint32_t quads = b.quads ? b.count / 4 : 0;
    // The number of vertices written to the ring: a fan of 5 becomes 9, while 8 quad vertices
    // become 12 as a list or stay 8 when indexed.
    const uint32_t count = fan           ? (b.count >= 3 ? (b.count - 2) * 3 : 0)
                           : quadsAsList ? quads * 6
                           : b.quads     ? quads * 4
                                         : b.count;
    const int32_t type = fan ? PRIMITIVE_TRIANGLELIST : b.type;
    const uint32_t bytes = count * b.stride;
    if (count > 0 && g_DisplayDevice.context) {
        GPUVertexBuffer* buffer = ChooseRingBuffer(bytes);
        // Without a GPU buffer the batch is dropped, yet the reset below still happens, so the
        // next reservation starts fresh.
        if (buffer->buffer) {
            Copy(buffer, bytes, fan, quadsAsList);
            GR_Texture_SetStage(g_BaseTextureStage, b.texture);
            if (indices)
                SubmitQuads(buffer, quads, indices);
            else
                VertexBuffer_Submit(type, count, buffer->writeOffset, b.format, buffer->buffer);
            buffer->writeOffset += bytes;
            ++b.batchesDrawn;
        }
    }
    b.count = 0;
    b.type = PRIMITIVE_NONE;
    b.quads = false;
    // Makes the next reservation open a new batch even if its texture and format match this one.
    b.noAppend = true;
}

void* Reserve(int32_t type, bool quads, GPUTexture* texture, uint32_t format, uint32_t n) {
    VertexBatch& b = g_VertexBatch;
    ++b.reserveCalls;
    uint32_t start = b.count;
    uint64_t needed;
    // Joining also needs clean render states, because the waiting vertices belong to the states
    // before the change.
    if (texture == b.texture && type == b.type && quads == b.quads && format == b.format &&
        RenderStateManager::AnyDirty() == 0 && !b.noAppend && uint64_t(b.count) + n <= b.capacity) {
        needed = uint64_t(start + n) * b.stride;
    } else {
        const uint32_t previous = b.count;
        // Must come before the fields change, as submitting reads the old type, texture and
        // stride.
        VertexBuilder_Flush();
        b.type = type;
        b.quads = quads;
        b.texture = texture;
        b.format = format;
        b.stride = VertexFormat_Stride(format);
        // Strips and fans depend on their neighbours, so a second one appended would be connected
        // to the first.
        b.noAppend = type == PRIMITIVE_LINESTRIP || type == PRIMITIVE_TRIANGLESTRIP ||
                     type == PRIMITIVE_TRIANGLEFAN;
        const uint64_t joined = uint64_t(previous) + n;
        // When a batch was too big to join, room for both is asked for, so the same pattern fits
        // next time: with a capacity of 1000, 900 waiting and 200 new vertices, space for 1100 is
        // reserved.
        const uint32_t hint =
            joined > b.capacity && joined <= VERTEX_BATCH_MAX_VERTS ? previous : 0;
        start = 0;
        needed = uint64_t(hint + n) * b.stride;
    }
    // A joining call fits the capacity and cannot get here, so the memory moves only when no
    // waiting vertices are in it.
    if (needed > b.stagingSize) {
        b.stagingSize = NextPowerOfTwo(needed);
        b.staging = static_cast<uint8_t*>(
            MemoryManager::ReAlloc(b.staging, b.stagingSize, __FILE__, __LINE__));
    }
    b.capacity = b.stride ? b.stagingSize / b.stride : 0;
    // The vertices count as part of the batch at once, so the caller must write them before the
    // next flush or give them back.
    b.count = start + n;
    return b.staging + size_t(start) * b.stride;
}

} // namespace

uint32_t VertexFormat_Stride(uint32_t format) {
    // Without the custom bit the format number is itself the stride in bytes.
    if (!(format & VERTEX_FORMAT_CUSTOM_BIT)) return format;
    if (const VertexFormat* custom = VertexFormat_Find(format)) return custom->stride;
    RunnerConsole->Output("Invalid vertex format: 0x%x\n", format);
    // A stride of 1 keeps divisions by the stride valid for an unknown format.
    return 1;
}

void* VertexBuilder_Reserve(int32_t type, GPUTexture* texture, uint32_t format, uint32_t n) {
    return Reserve(type, false, texture, format, n);
}

// Here n counts quads, so 3 reserves 12 vertices.
void* VertexBuilder_ReserveQuads(GPUTexture* texture, uint32_t format, uint32_t n) {
    return Reserve(PRIMITIVE_TRIANGLELIST, true, texture, format, n * 4);
}

// Gives back vertices from the end of the batch, four for a quad, stopping at zero.
void VertexBuilder_Unreserve(uint32_t n) {
    VertexBatch& b = g_VertexBatch;
    b.count = n < b.count ? b.count - n : 0;
}

uint32_t VertexBuilder_GetMaxVerts() {
    return VERTEX_BATCH_MAX_VERTS;
}

uint32_t VertexBuilder_GetMaxBytes() {
    return VERTEX_BATCH_MAX_BYTES;
}

void VertexBuilder_Flush() {
    if (g_VertexBatch.type != PRIMITIVE_NONE) {
        const ProfilerScope profiled(PROFILER_RUNNER, PROFILE_GRAPHICS_FLUSH);
        Submit();
    }
    // Pending states go out after the batch, so its vertices are drawn with the states they were
    // reserved under. This happens even when no batch is open.
    RenderStateManager::FlushToCache();
}

void VertexBuilder_EndFrame() {
    VertexBatch& b = g_VertexBatch;
    // Advancing the frame makes the ring buffers written so far available again to
    // ChooseRingBuffer.
    ++b.frame;
    // Every frame writes the ring from its start, so a frame that repeats the last one
    // repeats its uploads too.
    if (b.ringCurrent) b.ringCurrent->writeOffset = 0;
    b.type = PRIMITIVE_NONE;
    b.quads = false;
    b.count = 0;
}

// Call this when a texture goes away: otherwise a flush would use its old pointer, or a new
// texture at the same address could join the batch.
void VertexBuilder_ForgetTexture(const GPUTexture* texture) {
    if (g_VertexBatch.texture == texture) g_VertexBatch.texture = nullptr;
}

void VertexBuilder_ReleaseRing() {
    VertexBatch& b = g_VertexBatch;
    for (GPUVertexBuffer* buffer = b.ringHead; buffer;) {
        GPUVertexBuffer* next = buffer->next;
        delete buffer;
        buffer = next;
    }
    b.ringHead = b.ringCurrent = nullptr;
    b.ringCount = 0;
    if (b.quadIndices) b.quadIndices->Release();
    b.quadIndices = nullptr;
    // Lets the index buffer be made again at the next use, even if it failed before.
    b.quadIndicesTried = false;
    b.batchesDrawn = 0;
    b.reserveCalls = 0;
}

bool VertexBuilder_FormatHasPositionColour(uint32_t usageMask) {
    const uint32_t both = VERTEX_USAGE_POSITION | VERTEX_USAGE_COLOUR;
    return (usageMask & both) == both;
}

// Fans are turned into lists on the CPU as the batch is copied, a step that a draw straight from a
// GPU buffer does not have.
bool VertexBuilder_CanDrawFromGPU(int32_t type) {
    return type != PRIMITIVE_TRIANGLEFAN;
}

bool VertexBuilder_GPUCopyValid() {
    return true;
}
