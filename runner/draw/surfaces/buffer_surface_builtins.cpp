// The buffer built-ins that move pixels and depth values between buffers and surfaces.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_arguments.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"

namespace {

// Copies the pixels or depth values of whole surfaces into buffers and back. The handlers begin
// with Arguments, which resolves buffer, surface and byte offset, and then look up the GPU
// texture. Reads seek to the offset, write row by row and free the read-back memory; writes first
// check that the buffer holds the full image, then pass a pointer into it. AnyId accepts every id
// during handle validation, which leaves the existence test and its error to Arguments.
bool AnyId(int32_t) {
    return true;
}

// Complete only when Arguments returns true. The handlers borrow both pointers and free neither.
struct Target {
    IBuffer* buffer;
    const SurfaceRecord* surface;
    int32_t offset;
};

bool Arguments(RValue* args, Target* t) {
    t->buffer = BufferArgument(args, 0);
    if (!t->buffer) return false;
    const int32_t id = Arg_GetHandleValidated(args, 1, REF_TAG_SURFACE, AnyId, true, false);
    t->surface = GR_Surface_Get(id);
    if (!t->surface) {
        Error_Report("surface does not exist %d", id);
        return false;
    }
    // The offset is stored unchecked here; the two write handlers refuse a negative one
    // themselves.
    t->offset = Arg_GetInt32(args, 2);
    return true;
}

// Appends the rows at the position; a row that does not fit is skipped.
void AppendRows(IBuffer* buffer, const uint8_t* bytes, int32_t rows, int32_t rowBytes) {
    // The row start is computed in 64 bits, as the product can pass the 32-bit range on a large
    // image.
    for (int32_t r = 0; r < rows; ++r)
        buffer->WriteArray(BUFFER_U8, bytes + int64_t(r) * rowBytes, rowBytes);
}

void F_BufferGetSurface(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Target t;
    if (!Arguments(args, &t)) return;
    // AppendRows writes at the buffer's position, so the offset is applied by seeking. This
    // happens before the read-back, which can still fail.
    t.buffer->Seek(0, t.offset);
    GPUTexture* texture = GR_Texture_GetGPU(t.surface->colourTexture);
    if (!texture) return;
    // The returned block is this function's to release, through MemoryManager, once the rows are
    // written.
    uint8_t* pixels = GR_Texture_ReadPixelsEx(texture, 0, 0, t.surface->width, t.surface->height);
    if (!pixels) return;
    // A 64 x 32 surface at 4 bytes per pixel goes out as 32 rows of 256 bytes.
    AppendRows(t.buffer, pixels, t.surface->height,
               t.surface->width * int32_t(SurfaceFormat_BytesPerPixel(texture->format)));
    MemoryManager::Free(pixels);
}

void F_BufferGetSurfaceDepth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // False stands until the values are written, so each early return answers false.
    BoolResult(result, false);
    Target t;
    if (!Arguments(args, &t)) return;
    t.buffer->Seek(0, t.offset);
    GPUTexture* depth = GR_Texture_GetGPU(t.surface->depthTexture);
    float* values = depth ? GR_Texture_ReadDepth(depth) : nullptr;
    if (!values) return;
    AppendRows(t.buffer, reinterpret_cast<const uint8_t*>(values), t.surface->height,
               t.surface->width * 4);
    MemoryManager::Free(values);
    BoolResult(result, true);
}

void F_BufferSetSurface(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Target t;
    if (!Arguments(args, &t)) return;
    GPUTexture* texture = GR_Texture_GetGPU(t.surface->colourTexture);
    // A negative offset would make the source pointer start before the buffer's data.
    if (!texture || t.offset < 0) return;
    // 64-bit arithmetic is needed: 16384 x 16384 at 16 bytes per pixel is 4294967296 bytes, beyond
    // 32 bits.
    const int64_t bytes = int64_t(t.surface->width) * t.surface->height *
                          SurfaceFormat_BytesPerPixel(texture->format);
    // A buffer that is too short leaves the surface untouched, whereas the read direction skips
    // just the rows that do not fit.
    if (t.buffer->size < t.offset + bytes) return;
    GR_Texture_WritePixels(t.buffer->data + t.offset, texture, 0, 0, t.surface->width,
                           t.surface->height);
}

void F_BufferSetSurfaceDepth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    BoolResult(result, false);
    Target t;
    if (!Arguments(args, &t)) return;
    GPUTexture* depth = GR_Texture_GetGPU(t.surface->depthTexture);
    if (!depth || t.offset < 0) return;
    // A depth value is a 4-byte float, so a 100 x 50 surface at offset 16 needs a buffer of at
    // least 20016 bytes.
    if (t.buffer->size < t.offset + int64_t(t.surface->width) * t.surface->height * 4) return;
    BoolResult(result, GR_Texture_WriteDepth(
                           reinterpret_cast<const float*>(t.buffer->data + t.offset), depth));
}

const BuiltinFunction kRows[] = {
    {"buffer_get_surface", F_BufferGetSurface, 3},
    {"buffer_get_surface_depth", F_BufferGetSurfaceDepth, 3},
    {"buffer_set_surface", F_BufferSetSurface, 3},
    {"buffer_set_surface_depth", F_BufferSetSurfaceDepth, 3},
};

} // namespace

void BufferSurfaceBuiltins_AddRows() {
    Function_AddRows(kRows);
}
