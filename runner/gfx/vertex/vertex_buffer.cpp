// The vertex-buffer table and the operations on one buffer: growth, placing values, filling
// from byte buffers, freezing and drawing.
#include "runner/gfx/vertex/vertex_buffer.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/buffers/buffer.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/gpu_vertex_buffer.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/vertex/vertex_format.h"

#include <algorithm>
#include <cstring>

// Keeps vertex buffers in a table of slots and moves their bytes from writer to screen. Values
// enter through the element lookups, through AppendValue or as a whole from a byte buffer, and
// they share one bookkeeping: used is the end of the finished bytes and vertexCount the finished
// vertices. Drawing copies the CPU bytes into the vertex batch, unless the buffer was frozen; then
// those bytes are gone and the GPU copy is drawn directly. A buffer can be drawn only once
// contentsFormat names a known format, as the stride comes from there.
VertexBuffer** g_VertexBuffers = nullptr;
int32_t g_VertexBufferCount = 0;

namespace {

// Marks the chosen element written and returns its address inside the vertex being built. A null
// choice reports one of two errors, and passed tells them apart: the format has the type but it is
// already filled, or it lacks it.
uint8_t* PlaceElement(VertexBuffer& vb, const VertexElement* chosen, bool passed,
                      const char* name) {
    if (!chosen) {
        Error_Report(passed ? "VERTEX BUILDER: element already written, must write the whole "
                              "vertex first\n\n"
                            : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return nullptr;
    }
    vb.writtenMask |= int32_t(chosen->bit);
    // Elements placed early only warn, since each has its own offset. With bits 1, 2 and 4,
    // writing 4 after 1 gives mask 5 and one warning, for bit 2.
    for (uint32_t bit = 1; bit < chosen->bit; bit <<= 1)
        if (!(uint32_t(vb.writtenMask) & bit))
            StartupConsole->Output("warning - %s - vertex buffer is being filled out of order, "
                                   "should be filled in same order as format declaration\n",
                                   name);
    // Taken before used moves on; otherwise the element completing a vertex would land in the next
    // one.
    uint8_t* at = vb.data + vb.used + chosen->offset;
    // The vertex is finished when the mask equals allElements, for instance 7 for bits 1, 2 and 4.
    // Clearing the mask lets the next vertex start and tells vertex_end that nothing is half
    // written.
    if (uint32_t(vb.writtenMask) == vb.writing->allElements) {
        vb.writtenMask = 0;
        ++vb.vertexCount;
        vb.used += vb.writing->stride;
    }
    return at;
}

uint8_t* FindElement(VertexBuffer& vb, int32_t usage, int32_t type, const char* name) {
    if (!vb.writing) {
        Error_Report("VERTEX BUILDER: vertex format invalid\n\n");
        return nullptr;
    }
    bool passed = false;
    for (const VertexElement& e : vb.writing->elements) {
        // Usage 0 matches elements of every usage, so ElementByType searches by type alone.
        if (e.type != type || (usage != 0 && e.usage != usage)) continue;
        // A filled element is passed over, not refused, so two elements of one type are filled in
        // declaration order by two calls.
        if (uint32_t(vb.writtenMask) & e.bit) {
            passed = true;
            continue;
        }
        return PlaceElement(vb, &e, passed, name);
    }
    return PlaceElement(vb, nullptr, passed, name);
}

} // namespace

void VertexBuffer::SetCapacity(uint32_t bytes) {
    // A request for 0 bytes still allocates one, while capacity records 0.
    data =
        static_cast<uint8_t*>(MemoryManager::ReAlloc(data, bytes ? bytes : 1, __FILE__, __LINE__));
    if (bytes > capacity) std::memset(data + capacity, 0, bytes - capacity);
    capacity = bytes;
}

uint8_t* VertexBuffer::ElementByUsage(int32_t usage, int32_t type, const char* name) {
    return FindElement(*this, usage, type, name);
}

uint8_t* VertexBuffer::ElementByType(int32_t type, const char* name) {
    return FindElement(*this, 0, type, name);
}

uint8_t* VertexBuffer::AppendValue(uint32_t size) {
    const uint32_t stride = writing ? writing->stride : 0;
    // Room is checked for a whole stride as well as for the value. With capacity 100, used 90,
    // stride 24 and size 12, 114 exceeds 100 and the buffer grows to 174, half as much again plus
    // one stride.
    if (capacity < used + stride || capacity < used + size)
        SetCapacity(std::max(capacity + capacity / 2 + stride, used + size));
    uint8_t* at = data + used;
    used += size;
    // Here a vertex is counted by calls, not by bytes or mask: with three elements, every third
    // value completes one. Unlike PlaceElement, used has already moved past each value.
    if (++elementCounter == elementsPerVertex) {
        ++vertexCount;
        elementCounter = 0;
    }
    return at;
}

int32_t VertexBuffer_Alloc(uint32_t capacity) {
    if (g_VertexBufferCount && !g_VertexBuffers)
        Error_Report("g_VertexBufferCount set without g_VertexBuffers\n");
    int32_t slot = -1;
    for (int32_t i = 0; i < g_VertexBufferCount && slot < 0; ++i)
        if (!g_VertexBuffers[i]) slot = i;
    if (slot < 0) {
        // The table starts at 32 slots and doubles when full. The new entries must be nulled,
        // because null is what marks a slot as free, and the first of them is at the old count.
        const int32_t grown = g_VertexBufferCount ? g_VertexBufferCount * 2 : 32;
        g_VertexBuffers = static_cast<VertexBuffer**>(MemoryManager::ReAlloc(
            g_VertexBuffers, sizeof(VertexBuffer*) * size_t(grown), __FILE__, __LINE__));
        for (int32_t i = g_VertexBufferCount; i < grown; ++i)
            g_VertexBuffers[i] = nullptr;
        slot = g_VertexBufferCount;
        g_VertexBufferCount = grown;
    }
    auto* vb = new VertexBuffer();
    vb->SetCapacity(capacity);
    g_VertexBuffers[slot] = vb;
    return slot;
}

VertexBuffer* VertexBuffer_Get(int32_t slot) {
    return slot >= 0 && slot < g_VertexBufferCount ? g_VertexBuffers[slot] : nullptr;
}

void VertexBuffer_Delete(int32_t slot) {
    VertexBuffer* vb = VertexBuffer_Get(slot);
    if (!vb) return;
    MemoryManager::Free(vb->data);
    // At most one of the two copies normally remains after a freeze, which nulls data. The slot is
    // then free, so a later allocation can give the same number to another buffer.
    delete vb->gpu;
    delete vb;
    g_VertexBuffers[slot] = nullptr;
}

void VertexBuffer_FillFromBuffer(VertexBuffer* vb, IBuffer* buffer, const VertexFormat* format,
                                 int32_t offset, int32_t count) {
    const uint32_t stride = format->stride;
    uint32_t size;
    // The whole used content is copied only for offset 0 with a negative count. A remainder is
    // kept in used but not counted: 100 bytes at stride 24 give 4 vertices.
    if (offset == 0 && count < 0) {
        size = uint32_t(std::max(buffer->usedSize, 0));
        vb->vertexCount = stride ? int32_t(size / stride) : 0;
        vb->SetCapacity(size);
        if (size) std::memcpy(vb->data, buffer->data, size);
    } else {
        count = std::max(count, 0);
        size = stride * uint32_t(count);
        vb->SetCapacity(size);
        // SetCapacity clears only newly added bytes, so older contents are cleared here. Vertices
        // the source cannot supply then read as zeros.
        std::memset(vb->data, 0, size);
        const auto total = uint32_t(std::max(buffer->size, 0));
        if (total > 0 && size > 0) {
            if (buffer->type == BUFFER_WRAP) {
                // Brings a negative offset into range and wraps as often as needed. With total
                // 100, offset -10 and size 250, copying starts at 90 and takes parts of 10, 100,
                // 100 and 40 bytes.
                uint32_t from = uint32_t(((offset % int64_t(total)) + total) % total);
                for (uint32_t done = 0; done < size;) {
                    const uint32_t part = std::min(size - done, total - from);
                    std::memcpy(vb->data + done, buffer->data + from, part);
                    done += part;
                    from = 0;
                }
            } else {
                // Other buffers are clamped: an offset of 120 in 100 bytes becomes 100 and copies
                // nothing.
                const auto from = uint32_t(std::clamp<int64_t>(offset, 0, total));
                const uint32_t part = std::min(size, total - from);
                std::memcpy(vb->data, buffer->data + from, part);
            }
        }
        vb->vertexCount = count;
    }
    vb->writtenMask = 0;
    vb->writingFormat = -1;
    vb->writing = nullptr;
    vb->contentsFormat = int32_t(format->id);
    vb->used = size;
    vb->elementCounter = 0;
    vb->elementsPerVertex = uint32_t(format->elements.size());
}

int32_t VertexBuffer_Freeze(VertexBuffer* vb) {
    delete vb->gpu;
    vb->gpu = nullptr;
    // An empty buffer, or one without a format, freezes with nothing to draw.
    if (vb->vertexCount > 0 && g_DisplayDevice.device &&
        VertexFormat_Find(uint32_t(vb->contentsFormat))) {
        vb->gpu = new GPUVertexBuffer();
        vb->gpu->Create(uint32_t(vb->contentsFormat), uint32_t(vb->vertexCount), 0);
        vb->gpu->Update(vb->data, vb->used);
    }
    // Set even when no GPU copy was made; drawing then finds no copy and returns without an error.
    vb->frozen = true;
    MemoryManager::Free(vb->data);
    vb->data = nullptr;
    return 0;
}

void VertexBuffer_Draw(int32_t slot, int32_t type, int64_t texture, int32_t first, int32_t count) {
    VertexBuffer* vb = VertexBuffer_Get(slot);
    if (!vb) {
        Error_Report("Vertex Submit being passed an invalid buffer index");
        return;
    }
    int32_t n = count < 0 ? vb->vertexCount : count;
    // The sum is 64-bit so that a large count cannot overflow. With 10 vertices, first 8 and count
    // -1, n starts as 10 and becomes 2. A start past the end makes n negative, and the draw ends
    // before the texture is looked at.
    if (int64_t(first) + n > vb->vertexCount) n = vb->vertexCount - first;
    if (n <= 0 || first < 0) return;
    int32_t textureId = -1;
    GPUTexture* gpuTexture = nullptr;
    if (!GR_Texture_ResolveHandle(texture, &textureId) ||
        (textureId != -1 && !GR_Texture_EnsureLoaded(textureId, false, false, false, false))) {
        Error_Report("vertex_submit: trying to use a texture that does not exist");
        return;
    }
    if (textureId != -1) {
        const TextureRecord* record = GR_Texture_Get(textureId, false, false, false, false);
        gpuTexture = record ? record->gpu : nullptr;
    }
    const VertexFormat* format = VertexFormat_Find(uint32_t(vb->contentsFormat));
    if (!format) {
        Error_Report("vertex_submit: vertex format invalid");
        return;
    }
    const uint32_t stride = format->stride;
    if (vb->frozen) {
        // A frozen buffer has no CPU bytes: only list and strip types are drawn from its copy.
        if (!VertexBuilder_CanDrawFromGPU(type) || !vb->gpu || !vb->gpu->buffer) return;
        // This draw bypasses the batch, so vertices reserved earlier must be submitted first to
        // keep the drawing order.
        VertexBuilder_Flush();
        VertexBuffer_SubmitGPU(type, uint32_t(n), uint32_t(first) * stride, format->id, gpuTexture,
                               vb->gpu);
        return;
    }
    if (!NativeShader_Current() && !VertexBuilder_FormatHasPositionColour(format->usageMask)) {
        Error_Report("vertex_submit: vertex format not supported by fixed function emulation "
                     "(at a minimum you need position and colour)");
        return;
    }
    if (stride == 0) return;
    // Never read past the bytes the buffer holds, whatever its vertex count says.
    const int64_t held = int64_t(vb->capacity / stride) - first;
    if (held <= 0) return;
    n = int32_t(std::min<int64_t>(n, held));
    const uint8_t* from = vb->data + size_t(first) * stride;
    if (uint64_t(n) * stride < VERTEX_BATCH_MAX_BYTES && uint32_t(n) < VERTEX_BATCH_MAX_VERTS) {
        void* to = VertexBuilder_Reserve(type, gpuTexture, format->id, uint32_t(n));
        std::memcpy(to, from, size_t(n) * stride);
        return;
    }
    // Only lists can be split, since their primitives share no vertices; cutting a strip or fan
    // would lose the primitives across the cut.
    uint32_t unit = 0;
    if (type == PRIMITIVE_POINTLIST) unit = 1;
    if (type == PRIMITIVE_LINELIST) unit = 2;
    if (type == PRIMITIVE_TRIANGLELIST) unit = 3;
    if (!unit) {
        RunnerConsole->Output("vertex_submit()::size exceeds maximum allowable size\n");
        return;
    }
    uint32_t chunk = std::min(VERTEX_BATCH_MAX_VERTS, VERTEX_BATCH_MAX_BYTES / stride);
    // Keeps each primitive within one chunk. At stride 24 the vertex limit of 16384 applies and
    // triangles lower it to 16383, so 40000 vertices go as 16383, 16383 and 7234.
    chunk -= chunk % unit;
    for (uint32_t done = 0; done < uint32_t(n);) {
        const uint32_t part = std::min(chunk, uint32_t(n) - done);
        void* to = VertexBuilder_Reserve(type, gpuTexture, format->id, part);
        std::memcpy(to, from + size_t(done) * stride, size_t(part) * stride);
        done += part;
    }
}

void VertexBuffer_ReleaseAllFrozen() {
    for (int32_t i = 0; i < g_VertexBufferCount; ++i)
        if (g_VertexBuffers[i] && g_VertexBuffers[i]->gpu) {
            // The table entry stays and remains frozen, so drawing it returns early for want of a
            // GPU copy.
            delete g_VertexBuffers[i]->gpu;
            g_VertexBuffers[i]->gpu = nullptr;
        }
}

void VertexBuffer_FreeAll() {
    for (int32_t i = 0; i < g_VertexBufferCount; ++i)
        VertexBuffer_Delete(i);
    MemoryManager::Free(g_VertexBuffers);
    // Pointer and count are reset together, as VertexBuffer_Alloc reports a count without a table.
    // The next allocation starts again at 32 slots.
    g_VertexBuffers = nullptr;
    g_VertexBufferCount = 0;
}
