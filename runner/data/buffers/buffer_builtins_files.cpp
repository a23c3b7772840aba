// The buffer built-ins that save, load, digest, encode and compress buffers, and the
// asynchronous save and load built-ins.
#include "runner/data/buffers/buffer_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_arguments.h"
#include "runner/data/buffers/buffer_async.h"
#include "runner/data/buffers/buffer_table.h"

namespace {

// Stores a buffer that was built outside the table; its index.
int32_t Adopt(IBuffer* buffer) {
    // The buffer is fully built before it gets an index, so a failed load or decode uses no table
    // entry. After the store the table holds the pointer, and the caller must no longer delete it.
    int32_t index = Buffer_AllocIndex();
    Buffer_Store(index, buffer);
    return index;
}

void F_BufferSave(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    buffer->Save(Arg_GetString(args, 1), 0, -1);
    RealResult(result, 0);
}

void F_BufferSaveExt(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    const char* name = Arg_GetString(args, 1);
    int32_t offset = Arg_GetInt32(args, 2);
    int32_t size = Arg_GetInt32(args, 3);
    buffer->Save(name, offset, size);
}

// Loads into a new standard buffer that isn't in the table yet. On failure it can therefore simply
// be deleted, and the script gets the -1 set at the start along with a console message.
void F_BufferLoad(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    const char* name = Arg_GetString(args, 0);
    auto* buffer = new Buffer_Standard();
    if (!buffer->Load(name, 0, -1, 0)) {
        delete buffer;
        RunnerConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
        return;
    }
    BufferResult(result, Adopt(buffer));
}

void F_BufferLoadExt(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    const char* name = Arg_GetString(args, 1);
    // Load takes the file offset, the byte count and then the buffer offset. This call reads the
    // whole file, 0 and -1, and the script chooses only where in the buffer it lands.
    buffer->Load(name, 0, -1, Arg_GetInt32(args, 2));
}

void F_BufferLoadPartial(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    const char* name = Arg_GetString(args, 1);
    int32_t sourceOffset = Arg_GetInt32(args, 2);
    int32_t size = Arg_GetInt32(args, 3);
    // Here the script also picks the part of the file to read: args[2] is the offset in the file,
    // args[4] the offset in the buffer.
    buffer->Load(name, sourceOffset, size, Arg_GetInt32(args, 4));
}

// buffer_save_async and buffer_load_async: a groupable request over the buffer's bytes.
template <int32_t (*Request)(int32_t, const char*, int32_t, int32_t, RequestProcess, void*, void*,
                             bool, const char*)>
void F_BufferAsync(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // One body serves both directions, with the save or load function as the template argument.
    // The -1 stored first is the answer for an index outside the table. It is also what a request
    // gives while a group is open, since the call then only joins the group and the id comes from
    // buffer_async_group_end.
    RealResult(result, -1);
    int32_t limit = Buffer_TableLength();
    int32_t index = Arg_GetHandle(args, 0, REF_TAG_BUFFER, limit, nullptr, false, false);
    if (index < 0 || index >= limit) return;
    const char* name = Arg_GetString(args, 1);
    int32_t offset = Arg_GetInt32(args, 2);
    int32_t size = Arg_GetInt32(args, 3);
    // The request gets the table index rather than a buffer pointer, because the file work happens
    // later, in the frame's asynchronous stage.
    RealResult(result,
               Request(index, name, offset, size, nullptr, nullptr, nullptr, true, "default"));
}

void F_BufferAsyncGroupBegin(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Until the matching end, the asynchronous saves and loads made through F_BufferAsync are
    // collected under this name instead of starting requests of their own.
    BufferAsyncGroup_Begin(Arg_GetString(args, 0));
}

void F_BufferAsyncGroupEnd(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, -1);
    RealResult(result, BufferAsyncGroup_End());
}

void F_BufferAsyncGroupOption(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The whole argument array goes along with position 1, so the value keeps its script type and
    // the option decides how to read it.
    RealResult(result, BufferAsyncGroup_Option(Arg_GetString(args, 0), args, 1));
}

// buffer_md5, buffer_sha1, buffer_crc32 and buffer_base64_encode: the buffer's reader over an
// offset and a byte count.
template <void (IBuffer::*Read)(RValue*, int32_t, int32_t)>
void F_BufferRangeRead(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The member function is a template argument, which lets one body serve four rows. The reader
    // stores its own answer in the result; with an illegal buffer it isn't called and the result
    // stays as it was.
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    int32_t offset = Arg_GetInt32(args, 1);
    (buffer->*Read)(result, offset, Arg_GetInt32(args, 2));
}

void F_BufferBase64Decode(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    const char* text = Arg_GetString(args, 0);
    auto* buffer = new Buffer_Standard();
    // Decodes into a buffer outside the table, as F_BufferLoad does, so text that fails to decode
    // costs no index and answers -1.
    if (!buffer->Base64Decode(text, 0, -1)) {
        delete buffer;
        return;
    }
    BufferResult(result, Adopt(buffer));
}

void F_BufferBase64DecodeExt(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    const char* text = Arg_GetString(args, 1);
    // Decodes into a buffer the script already has, starting at the offset in args[2], so no new
    // index is made.
    buffer->Base64Decode(text, Arg_GetInt32(args, 2), -1);
}

void F_BufferCompress(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0, "Error in buffer_compress(): Illegal Buffer Index");
    if (!buffer) return;
    int32_t offset = Arg_GetInt32(args, 1);
    int32_t size = Arg_GetInt32(args, 2);
    int32_t length = 0;
    uint8_t* block = buffer->Compress(offset, size, &length);
    // The compressed block becomes a new buffer with the source's type and alignment, and the
    // source keeps its place in the table. A null block means there is nothing to wrap, and the
    // script gets -1 as the index.
    BufferResult(
        result,
        block ? Buffer_CreateFromMemory(block, length, buffer->type, buffer->alignment, true) : -1);
}

void F_BufferDecompress(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0, "Error in buffer_decompress(): Illegal Buffer Index");
    if (!buffer) return;
    int32_t length = 0;
    // Unlike compression this takes no range: Decompress works from the buffer itself and reports
    // the size of the block it made through length.
    uint8_t* block = buffer->Decompress(&length);
    BufferResult(
        result,
        block ? Buffer_CreateFromMemory(block, length, buffer->type, buffer->alignment, true) : -1);
}

// The last number is the argument count, which has to cover every args index the handler reads.
// The two asynchronous rows and the four range readers each share a template, so their counts must
// change together.
const BuiltinFunction kBufferFileFunctions[] = {
    {"buffer_save", F_BufferSave, 2},
    {"buffer_save_ext", F_BufferSaveExt, 4},
    {"buffer_load", F_BufferLoad, 1},
    {"buffer_load_ext", F_BufferLoadExt, 3},
    {"buffer_load_partial", F_BufferLoadPartial, 5},
    {"buffer_save_async", F_BufferAsync<BufferAsync_Save>, 4},
    {"buffer_load_async", F_BufferAsync<BufferAsync_Load>, 4},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
    {"buffer_md5", F_BufferRangeRead<&IBuffer::MD5>, 3},
    {"buffer_sha1", F_BufferRangeRead<&IBuffer::SHA1>, 3},
    {"buffer_crc32", F_BufferRangeRead<&IBuffer::CRC32>, 3},
    {"buffer_base64_encode", F_BufferRangeRead<&IBuffer::Base64Encode>, 3},
    {"buffer_base64_decode", F_BufferBase64Decode, 1},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
    {"buffer_compress", F_BufferCompress, 3},
    {"buffer_decompress", F_BufferDecompress, 1},
};

} // namespace

void BufferFileBuiltins_Register() {
    Function_AddRows(kBufferFileFunctions);
}
