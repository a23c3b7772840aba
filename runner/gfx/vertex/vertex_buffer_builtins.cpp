// The vertex-buffer built-ins: creating, deleting, opening and closing buffers, their sizes,
// and filling them from byte buffers and from other vertex buffers.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/gfx/vertex/vertex_buffer.h"
#include "runner/gfx/vertex/vertex_builtin_args.h"
#include "runner/gfx/vertex/vertex_builtins.h"
#include "runner/gfx/vertex/vertex_format.h"

#include <algorithm>
#include <cstring>

namespace {

// Checks script arguments for the vertex buffer built-ins and turns them into operations on the
// buffer table. Begin opens a buffer with a format, the writers fill it, and end closes it by
// making that format the one its contents are read with. The functions that create or update from
// existing data skip this sequence and leave the buffer closed, with its counts already set.
// Errors are reported and followed by a return, so each check must come before the first change it
// protects. The registration at the end publishes the functions together with the writers' own
// rows.
bool AnyIndex(int32_t) {
    return true;
}

// The index test passed along accepts everything, so whether the buffer exists is decided by the
// lookup, and callers must test for null.
IBuffer* ByteBufferArg(RValue* args, int32_t position) {
    return Buffer_Get(
        Arg_GetHandleValidated(args, position, REF_TAG_BUFFER, AnyIndex, true, false));
}

// Works like ByteBufferArg: an unknown format comes back as null and the caller words the error.
const VertexFormat* FormatArg(RValue* args, int32_t position) {
    return VertexFormat_Find(uint32_t(
        Arg_GetHandleValidated(args, position, REF_TAG_VERTEX_FORMAT, AnyIndex, true, false)));
}

void F_Create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    // Set first so that the error return leaves -1 instead of a buffer reference.
    RealResult(result, -1);
    if (argc != 0) {
        Error_Report("vertex_create_buffer: Illegal argument count");
        return;
    }
    VertexResult_Ref(result, REF_TAG_VERTEX_BUFFER, VertexBuffer_Alloc(32768));
}

void F_CreateExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Small requests are raised to 256 bytes, so asking for 10 gives 256.
    const uint32_t size = std::max(Arg_GetUInt32(args, 0), 256u);
    VertexResult_Ref(result, REF_TAG_VERTEX_BUFFER, VertexBuffer_Alloc(size));
}

void F_Delete(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // Nothing overwrites this later, so the script gets -1 after a successful delete too.
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("vertex_delete_buffer: Illegal argument count");
        return;
    }
    const int32_t slot = VertexArg_Slot(args, 0);
    if (!VertexBuffer_Get(slot)) {
        Error_Report("vertex_delete_buffer: Invalid vertex buffer specified");
        return;
    }
    VertexBuffer_Delete(slot);
}

void F_Begin(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const VertexFormat* format = FormatArg(args, 1);
    VertexBuffer* vb = VertexArg_Buffer(VertexArg_Slot(args, 0), true);
    if (!vb) {
        Error_Report("Illegal vertex buffer specified");
        return;
    }
    if (!format) {
        Error_Report("Illegal vertex format specified");
        return;
    }
    // Rewinds the buffer without releasing memory: capacity and old bytes stay, and new vertices
    // overwrite them from the start. Both write paths are reset here, the mask for the element
    // lookups and the counter with elementsPerVertex for AppendValue.
    vb->writtenMask = 0;
    vb->writingFormat = int32_t(format->id);
    vb->writing = format;
    vb->used = 0;
    vb->vertexCount = 0;
    vb->elementCounter = 0;
    vb->elementsPerVertex = uint32_t(format->elements.size());
}

void F_End(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    VertexBuffer* vb = VertexArg_Buffer(VertexArg_Slot(args, 0), true);
    if (!vb) {
        Error_Report("Illegal vertex buffer specified.");
        return;
    }
    // A nonzero mask means a vertex was begun but lacks elements. The buffer stays open after the
    // error, so the missing elements can still be written.
    if (vb->writtenMask != 0) {
        Error_Report("Must finish writing vertex before end.");
        return;
    }
    // Must come before writingFormat is cleared. Drawing, freezing and updating look the format up
    // through contentsFormat.
    vb->contentsFormat = vb->writingFormat;
    vb->writingFormat = -1;
    vb->writing = nullptr;
    vb->writtenMask = 0;
}

void F_GetNumber(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, 0);
    if (argc != 1) {
        Error_Report("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBuffer* vb = VertexBuffer_Get(VertexArg_Slot(args, 0));
    if (!vb) {
        Error_Report("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    // Counts finished vertices only; one that still lacks elements is not included.
    RealResult(result, vb->vertexCount);
}

void F_GetBufferSize(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const VertexBuffer* vb = VertexBuffer_Get(VertexArg_Slot(args, 0));
    if (!vb) {
        RealResult(result, -1);
        Error_Report("Vertex Buffer index is out of range");
        return;
    }
    // Gives the allocated bytes, not those written: a buffer fresh from vertex_create_buffer
    // reports 32768.
    RealResult(result, vb->capacity);
}

// Serves both built-ins, with ext adding the offset and count arguments. The result stays -1 until
// the copy is done, so no failure hands out a reference.
void CreateFromBuffer(RValue* result, int32_t argc, RValue* args, bool ext) {
    const char* name =
        ext ? "vertex_create_buffer_from_buffer_ext" : "vertex_create_buffer_from_buffer";
    RealResult(result, -1);
    if (argc != (ext ? 4 : 2)) {
        Error_Report("%s: Illegal argument count", name);
        return;
    }
    IBuffer* buffer = ByteBufferArg(args, 0);
    if (!buffer) {
        Error_Report("%s: specified buffer doesn't exists", name);
        return;
    }
    const VertexFormat* format = FormatArg(args, 1);
    if (!format) {
        Error_Report("%s: specified vertex format doesn't exist", name);
        return;
    }
    const int32_t offset = ext ? Arg_GetInt32(args, 2) : 0;
    // The plain form passes offset 0 and count -1, which VertexBuffer_FillFromBuffer takes as a
    // copy of all used bytes. A script passing the same pair to the ext form gets the same copy;
    // size is then 0 here, and the fill enlarges the buffer.
    const int32_t count = ext ? Arg_GetInt32(args, 3) : -1;
    // Multiplied in 64 bits so that the test below sees the true size: stride 24 with 200000000
    // vertices is 4800000000 bytes, more than 32 bits hold. The 256-byte minimum of the plain form
    // is only a starting size, as the fill sets the capacity to the exact number of bytes.
    const uint64_t size = ext ? uint64_t(format->stride) * uint64_t(std::max(count, 0))
                              : std::max(uint64_t(std::max(buffer->usedSize, 0)), uint64_t(256));
    // A buffer's capacity is 32 bits wide: a larger request would wrap to a small buffer.
    if (size > UINT32_MAX) {
        Error_Report("%s: could not create vertex buffer", name);
        return;
    }
    const int32_t slot = VertexBuffer_Alloc(uint32_t(size));
    VertexBuffer* vb = VertexArg_Buffer(slot, true);
    if (!vb) {
        Error_Report("%s: could not create vertex buffer", name);
        return;
    }
    VertexBuffer_FillFromBuffer(vb, buffer, format, offset, count);
    VertexResult_Ref(result, REF_TAG_VERTEX_BUFFER, slot);
}

void F_CreateFromBuffer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CreateFromBuffer(result, argc, args, false);
}

void F_CreateFromBufferExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    CreateFromBuffer(result, argc, args, true);
}

// Whether the position within a vertex falls on a whole component of one of its elements.
bool Aligned(const VertexFormat* format, uint32_t position) {
    // Avoids a remainder by zero, and also keeps a format without a stride away from the division
    // in FinishCopy.
    if (format->stride == 0) return false;
    const uint32_t p = position % format->stride;
    for (const VertexElement& e : format->elements) {
        const auto offset = uint32_t(e.offset);
        // Components are 4 bytes wide here. With an 8-byte element at 0, a 4-byte one at 8 and
        // stride 12, position 20 becomes 8 and passes, while 18 becomes 6 and fails, being 6 bytes
        // into the first element.
        if (p >= offset && p < offset + uint32_t(VertexElementType_Size(e.type)) &&
            (p - offset) % 4 == 0)
            return true;
    }
    return false;
}

// Leaves the buffer ended after a copy that reached `end` bytes.
void FinishCopy(VertexBuffer* vb, const VertexFormat* format, uint32_t end) {
    // Drops any writing in progress, so the buffer must be begun again before more vertices are
    // written.
    vb->writtenMask = 0;
    vb->writingFormat = -1;
    vb->writing = nullptr;
    // The larger value is kept so that overwriting the middle does not shorten the buffer. With 10
    // vertices of 24 bytes, a copy ending at byte 72 reaches vertex 3 and the count stays 10. The
    // stride must not be 0, which both callers rule out beforehand.
    vb->used = std::max(vb->used, end);
    vb->elementCounter = 0;
    vb->vertexCount = std::max(vb->vertexCount, int32_t(end / format->stride));
    vb->elementsPerVertex = uint32_t(format->elements.size());
}

void F_UpdateFromBuffer(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const char* prefix = "vertex_update_buffer_from_buffer: ";
    if (argc < 3 || argc > 5) {
        Error_Report("%sIllegal argument count", prefix);
        return;
    }
    VertexBuffer* vb = VertexBuffer_Get(VertexArg_Slot(args, 0));
    if (!vb) {
        Error_Report("%sVertex Buffer index is out of range", prefix);
        return;
    }
    const int32_t destination = Arg_GetInt32(args, 1);
    if (destination < 0) {
        Error_Report("%sdestination offset must be a positive number", prefix);
        return;
    }
    IBuffer* buffer = ByteBufferArg(args, 2);
    if (!buffer) {
        Error_Report("%sspecified buffer doesn't exists", prefix);
        return;
    }
    const int32_t source = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    if (source < 0) {
        Error_Report("%ssource offset must be a positive number", prefix);
        return;
    }
    // Freezing frees the CPU bytes and nulls the pointer, so there is nothing left to copy into.
    if (vb->frozen) {
        Error_Report("%scannot update a frozen vertex buffer", prefix);
        return;
    }
    const VertexFormat* format = VertexFormat_Find(uint32_t(vb->contentsFormat));
    if (!format) {
        Error_Report("%sunknown vertex buffer format", prefix);
        return;
    }
    const int32_t given = argc >= 5 ? Arg_GetInt32(args, 4) : -1;
    const int64_t size = given >= 0 ? given : buffer->usedSize;
    // Limits the copy to the used bytes after the source offset. With 100 used bytes, source 80
    // and size 50, n is 20; a source at or past the end gives 0 or less, and the call returns
    // without an error, before the alignment checks.
    const int64_t n = std::min<int64_t>(size, int64_t(buffer->usedSize) - source);
    if (n <= 0) return;
    if (!Aligned(format, uint32_t(destination))) {
        Error_Report("%sdestination offset must be aligned to a vertex element", prefix);
        return;
    }
    // Added in 64 bits so that an end past the 32-bit capacity is refused and not wrapped. The end
    // may fall inside a vertex, as long as it is on a component boundary.
    const uint64_t end = uint64_t(destination) + uint64_t(n);
    if (end > UINT32_MAX || !Aligned(format, uint32_t(end))) {
        Error_Report("%sdestination size must be aligned to a vertex element", prefix);
        return;
    }
    // Grows to exactly the end of the copy. If the destination lies past the old capacity, the gap
    // reads as zeros because SetCapacity clears new bytes.
    if (vb->capacity < end) vb->SetCapacity(uint32_t(end));
    std::memcpy(vb->data + destination, buffer->data + source, size_t(n));
    FinishCopy(vb, format, uint32_t(end));
}

void F_UpdateFromVertex(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const char* prefix = "vertex_update_buffer_from_vertex: ";
    if (argc < 3 || argc > 5) {
        Error_Report("%sIllegal argument count", prefix);
        return;
    }
    const int32_t destinationSlot = VertexArg_Slot(args, 0);
    VertexBuffer* to = VertexBuffer_Get(destinationSlot);
    if (!to) {
        Error_Report("%sdestination vertex buffer index is out of range", prefix);
        return;
    }
    const int32_t destination = Arg_GetInt32(args, 1);
    if (destination < 0) {
        Error_Report(
            "vertex_update_buffer_from_buffer: destination vertex must be a positive number");
        return;
    }
    const int32_t sourceSlot = VertexArg_Slot(args, 2);
    VertexBuffer* from = VertexBuffer_Get(sourceSlot);
    if (!from) {
        Error_Report("%ssource vertex buffer index is out of range", prefix);
        return;
    }
    // Growing the destination may move its memory, and memcpy does not allow overlapping ranges,
    // so a buffer cannot be copied onto itself.
    if (from == to) {
        Error_Report("%ssource and destination cannot be the same vertex buffer", prefix);
        return;
    }
    if (to->frozen) {
        Error_Report("%sdestination vertex buffer cannot be frozen", prefix);
        return;
    }
    if (from->frozen) {
        Error_Report("%ssource vertex buffer cannot be frozen", prefix);
        return;
    }
    const VertexFormat* format = VertexFormat_Find(uint32_t(from->contentsFormat));
    if (!format) {
        Error_Report("%sunknown source vertex buffer format", prefix);
        return;
    }
    if (const VertexFormat* own = VertexFormat_Find(uint32_t(to->contentsFormat))) {
        if (!own->Equals(*format)) {
            Error_Report("%ssource and destination vertex buffers must use the same vertex format",
                         prefix);
            return;
        }
    } else {
        // A destination without a known format takes over the source's. This happens before the
        // count is worked out, so the format stays even when nothing is copied in the end.
        to->contentsFormat = from->contentsFormat;
    }
    const int32_t first = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    if (first < 0) {
        Error_Report("vertex_update_buffer_from_buffer: source vertex must be a positive number");
        return;
    }
    const int32_t given = argc >= 5 ? Arg_GetInt32(args, 4) : -1;
    // Offsets and count are in vertices here, unlike in vertex_update_buffer_from_buffer, which
    // takes bytes. An omitted or negative count stands for all the source's vertices and is cut
    // down below.
    const int64_t count = given >= 0 ? given : from->vertexCount;
    // Held as 64 bits so that the products with vertex numbers below do not overflow.
    const int64_t s = format->stride;
    // Never past the bytes the source holds.
    const int64_t held = std::min<int64_t>(int64_t(from->vertexCount) * s, from->capacity);
    // With 10 source vertices, stride 24, first 8 and no count, this is the smaller of 240 and 240
    // - 192, so 48 bytes or 2 vertices are copied. A stride of 0 gives 0 and returns before
    // FinishCopy would divide by it.
    const int64_t n = std::min(count * s, held - first * s);
    if (n <= 0) return;
    const int64_t end = destination * s + n;
    // Too large an end is dropped without an error, since the cast to the 32-bit capacity would
    // wrap.
    if (end > UINT32_MAX) return;
    if (to->capacity < end) to->SetCapacity(uint32_t(end));
    std::memcpy(to->data + destination * s, from->data + first * s, size_t(n));
    FinishCopy(to, format, uint32_t(end));
}

void AddRows(const BuiltinFunction* rows, int32_t count) {
    Function_AddRows(rows, count);
}

const BuiltinFunction kBefore[] = {
    {"vertex_create_buffer", F_Create, 0},
    {"vertex_create_buffer_ext", F_CreateExt, 1},
    {"vertex_delete_buffer", F_Delete, 1},
    {"vertex_begin", F_Begin, 2},
    {"vertex_end", F_End, 1},
};

// The last number is the argument count. The two update functions use -1 because they take three
// to five arguments and check argc themselves.
const BuiltinFunction kAfter[] = {
    {"vertex_get_number", F_GetNumber, 1},
    {"vertex_get_buffer_size", F_GetBufferSize, 1},
    {"vertex_create_buffer_from_buffer", F_CreateFromBuffer, 2},
    {"vertex_create_buffer_from_buffer_ext", F_CreateFromBufferExt, 4},
    {"vertex_update_buffer_from_buffer", F_UpdateFromBuffer, -1},
    {"vertex_update_buffer_from_vertex", F_UpdateFromVertex, -1},
};

} // namespace

void Vertex_RegisterFunctions() {
    AddRows(kBefore, int32_t(sizeof kBefore / sizeof kBefore[0]));
    // The tables are split in two so that the writers' rows go in between, after vertex_end and
    // before vertex_get_number.
    VertexWrite_AddRows();
    AddRows(kAfter, int32_t(sizeof kAfter / sizeof kAfter[0]));
}
