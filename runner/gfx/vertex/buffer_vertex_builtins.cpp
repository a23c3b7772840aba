// The buffer built-ins that copy a vertex buffer's bytes into buffers.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_arguments.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/gfx/vertex/vertex_buffer.h"
#include "runner/gfx/vertex/vertex_builtin_args.h"
#include "runner/gfx/vertex/vertex_builtins.h"
#include "runner/gfx/vertex/vertex_format.h"

#include <algorithm>
#include <string>

namespace {

// The vertex buffer of argument 0 with the first checks; null after their error.
VertexBuffer* Source(RValue* args, const std::string& prefix, const char* missing,
                     const char* frozen, const char* empty) {
    // The checks run from existence to contents, since the later ones read the buffer's fields.
    // The prefix names the calling built-in in each message.
    VertexBuffer* vb = VertexBuffer_Get(VertexArg_Slot(args, 0));
    if (!vb) {
        Error_Report("%s%s", prefix.c_str(), missing);
        return nullptr;
    }
    if (vb->frozen) {
        Error_Report("%s%s", prefix.c_str(), frozen);
        return nullptr;
    }
    // A buffer without a contents format counts as empty, because its vertices could not be
    // measured.
    if (vb->vertexCount <= 0 || vb->contentsFormat == -1) {
        Error_Report("%s%s", prefix.c_str(), empty);
        return nullptr;
    }
    return vb;
}

// Checks a vertex range of the buffer, reporting what is wrong; the count is cut to the vertices
// the buffer has from the first.
bool FitRange(const VertexBuffer* vb, const std::string& prefix, int32_t first, int32_t* count) {
    if (*count < 1) {
        Error_Report("%sSpecified number of verts invalid.", prefix.c_str());
        return false;
    }
    // Passing this test leaves at least one vertex from the first, so the cut below cannot reach
    // zero: with 10 vertices, a first of 8 and a count of 5 give 2.
    if (first < 0 || first >= vb->vertexCount) {
        Error_Report("%sSpecified start vertex out of range.", prefix.c_str());
        return false;
    }
    *count = std::min(*count, vb->vertexCount - first);
    return true;
}

// The byte size of a vertex range, never past the bytes the vertex buffer holds; -1 when nothing
// is to be read.
int32_t RangeBytes(const VertexBuffer* vb, const VertexFormat* format, int32_t first,
                   int32_t count) {
    // Limits the count to whole vertices within the allocation: a capacity of 100 bytes at stride
    // 24 holds 4, so from vertex 1 at most 3 can be read. The test for a stride keeps the division
    // from failing.
    if (format->stride)
        count = int32_t(std::min<int64_t>(count, vb->capacity / format->stride - first));
    // Multiplied in 64 bits, so a size beyond the 32-bit range is seen and refused rather than
    // wrapped.
    const int64_t bytes = int64_t(count) * format->stride;
    if (count <= 0 || bytes > INT32_MAX) return -1;
    return int32_t(bytes);
}

// Both creating built-ins share this; ext adds a vertex range in arguments 3 and 4, and without it
// the whole buffer is taken.
void CreateFrom(RValue* result, RValue* args, bool ext) {
    // Set before the checks, so an early return leaves -1 as the answer.
    RealResult(result, -1);
    const std::string prefix =
        ext ? "buffer_create_from_vertex_buffer_ext: " : "buffer_create_from_vertex_buffer: ";
    VertexBuffer* vb = Source(args, prefix, "Specified vertex buffer doesn't exist.",
                              "Can't create buffer from frozen vertex buffer.",
                              "Can't create buffer from empty vertex buffer.");
    if (!vb) return;
    const int32_t type = Arg_GetInt32(args, 1), alignment = Arg_GetInt32(args, 2);
    if (alignment < 1 || alignment > 1024) {
        Error_Report("%sIllegal alignment size", prefix.c_str());
        return;
    }
    const VertexFormat* format = VertexFormat_Find(uint32_t(vb->contentsFormat));
    int32_t first = 0, count = vb->vertexCount;
    if (ext) {
        first = Arg_GetInt32(args, 3), count = Arg_GetInt32(args, 4);
        // FitRange may lower the count, so the buffer made below can be smaller than the script
        // asked for.
        if (!FitRange(vb, prefix, first, &count)) return;
    }
    // A format that no longer exists: nothing is read.
    if (!format) {
        Error_Report("%svertex format is invalid.", prefix.c_str());
        return;
    }
    const int32_t bytes = RangeBytes(vb, format, first, count);
    // Ends without a message, unlike the checks above; the script sees the -1.
    if (bytes < 0) return;
    const int32_t index = Buffer_Create(bytes, type, alignment);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return;
    }
    // The source starts at the first vertex: number 3 at stride 24 is byte 72. The new buffer has
    // exactly this many bytes, so the copy goes to offset 0 and needs neither growing nor
    // wrapping.
    Buffer_CopyMemory(buffer, vb->data + int64_t(first) * format->stride, bytes, 0, bytes, 0, false,
                      false, false);
    // The -1 is replaced only once the buffer exists and is filled.
    BufferResult(result, index);
}

void F_CreateFromVertexBuffer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CreateFrom(result, args, false);
}

void F_CreateFromVertexBufferExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                 RValue* args) {
    CreateFrom(result, args, true);
}

// Arguments are the vertex buffer, first vertex, vertex count, destination buffer and destination
// offset. It sets no result, so a script learns of a failure through the reported error.
void F_CopyFromVertexBuffer(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const std::string prefix = "buffer_copy_from_vertex_buffer: ";
    VertexBuffer* vb =
        Source(args, prefix, "Illegal Vertex Buffer Index", "Can't copy from frozen vertex buffer.",
               "Can't copy from empty vertex buffer.");
    if (!vb) return;
    const int32_t first = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    const VertexFormat* format = VertexFormat_Find(uint32_t(vb->contentsFormat));
    if (!FitRange(vb, prefix, first, &count)) return;
    if (!format) {
        Error_Report("%svertex format is invalid.", prefix.c_str());
        return;
    }
    // Looked up after the vertex range and format have passed, so when several arguments are wrong
    // the source's error is the one reported.
    IBuffer* destination = BufferArgument(args, 3,
                                          "buffer_copy_from_vertex_buffer: Illegal "
                                          "Destination Buffer Index");
    if (!destination) return;
    const int32_t bytes = RangeBytes(vb, format, first, count);
    if (bytes < 0) return;
    // The destination already exists and may be too short from the given offset, so its type
    // decides which of the grow and wrap flags is set; other types set neither.
    Buffer_CopyMemory(destination, vb->data + int64_t(first) * format->stride, bytes, 0, bytes,
                      Arg_GetInt32(args, 4), destination->type == BUFFER_GROW,
                      destination->type == BUFFER_WRAP, false);
}

// The numbers are argument counts and must cover the highest index the functions read: the ext
// version reads argument 4, hence 5.
const BuiltinFunction kRows[] = {
    {"buffer_create_from_vertex_buffer", F_CreateFromVertexBuffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_CreateFromVertexBufferExt, 5},
    {"buffer_copy_from_vertex_buffer", F_CopyFromVertexBuffer, 5},
};

} // namespace

void BufferVertexBuiltins_AddRows() {
    Function_AddRows(kRows);
}
