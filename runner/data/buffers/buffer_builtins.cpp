// The buffer built-ins that create, delete, read, write, move, inspect, resize, fill and copy
// buffers; and the group's registrar.
#include "runner/data/buffers/buffer_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/mutex.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_arguments.h"
#include "runner/data/buffers/buffer_table.h"

#include <algorithm>

namespace {

// The index in an argument of the kinds number, string, int32, int64, bool and reference,
// read without raising an error; -1 for other kinds.
int32_t QuietIndex(RValue* args, int32_t position) {
    // Kinds that aren't listed end at -1. The callers pass that straight to Buffer_Get and rely on
    // getting null back for it.
    const RValue* v = &args[position];
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Double_TruncInt32(v->val);
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return v->v32;
    case VALUE_STRING: {
        const char* text = RValue_GetText(v);
        // Text reaches Arg_GetInt32 only if it starts with a digit, which keeps plain words from
        // raising a conversion error. "12" is converted, while "abc", "-1", an empty string and a
        // null text all give -1.
        return text && *text >= '0' && *text <= '9' ? Arg_GetInt32(args, position) : -1;
    }
    default:
        return -1;
    }
}

// Both range checks run before anything is allocated, and a refused call leaves the result as it
// was handed in. A size of 0 is accepted, and so is an alignment such as 3, because only the range
// 1 to 1024 is tested here.
void F_BufferCreate(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t size = Arg_GetInt32(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    int32_t alignment = Arg_GetInt32(args, 2);
    if (size < 0) {
        Error_Report("buffer_create: Illegal size %d", size);
        return;
    }
    if (alignment < 1 || alignment > 1024) {
        Error_Report("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    BufferResult(result, Buffer_Create(size, type, alignment));
}

void F_BufferDelete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t limit = Buffer_TableLength();
    int32_t index = Arg_GetHandle(args, 0, REF_TAG_BUFFER, limit, nullptr, false, false);
    if (index < 0 || index >= limit) return;
    // The lock is held from the lookup through the delete, so no other holder of it can replace or
    // free the entry between the reference check and Buffer_Delete. The guard releases it on every
    // return below.
    LockGuard guard(Buffer_AllocMutex());
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return;
    // A pending asynchronous load, for one, holds a reference until its result is handled.
    // Deleting the buffer under it would take away the destination of the read, so the call
    // reports the count and keeps the buffer.
    if (buffer->refCount > 0) {
        Error_Report("Cannot delete buffer, it's in use by %d others", buffer->refCount);
        return;
    }
    Buffer_Delete(index);
}

// The result starts as -1, so an illegal buffer leaves that as the answer; otherwise the status
// from Write replaces it. The value in args[2] is passed unconverted, because how it must be read
// depends on the type.
void F_BufferWrite(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    int32_t type = Arg_GetInt32(args, 1);
    RealResult(result, buffer->Write(type, &args[2]));
}

void F_BufferRead(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    int32_t type = Arg_GetInt32(args, 1);
    int32_t status = buffer->Read(type, result);
    if (status == BUFFER_OK) return;
    // After a failure the result may hold the code -3 instead of a value. It has to be tested
    // before the next line overwrites it with 0, which is what the script gets from a failed read.
    // Only the -3 case also raises an error.
    bool pastEnd = result->Kind() == VALUE_REAL && result->val == -3.0;
    RealResult(result, 0);
    if (pastEnd) Error_Report("Attempting to read from outside the buffer, returning 0");
}

void F_BufferPoke(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    int32_t offset = Arg_GetInt32(args, 1);
    int32_t type = Arg_GetInt32(args, 2);
    buffer->Poke(offset, type, &args[3]);
}

void F_BufferPeek(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    int32_t offset = Arg_GetInt32(args, 1);
    int32_t type = Arg_GetInt32(args, 2);
    buffer->Peek(offset, type, result);
}

void F_BufferSeek(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    int32_t base = Arg_GetInt32(args, 1);
    int32_t offset = Arg_GetInt32(args, 2);
    RealResult(result, buffer->Seek(base, offset));
}

void F_BufferTell(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    if (IBuffer* buffer = BufferArgument(args, 0)) RealResult(result, buffer->position);
}

void F_BufferGetSize(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    if (IBuffer* buffer = BufferArgument(args, 0)) RealResult(result, buffer->size);
}

// A bad index is an ordinary answer here, not an error: QuietIndex and Buffer_Get turn it into
// null, and the script gets -1. F_BufferGetAlignment and F_BufferExists work the same way.
void F_BufferGetType(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = Buffer_Get(QuietIndex(args, 0));
    RealResult(result, buffer ? buffer->type : -1);
}

void F_BufferGetAlignment(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = Buffer_Get(QuietIndex(args, 0));
    RealResult(result, buffer ? buffer->alignment : -1);
}

void F_BufferExists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // RValue_InitBool sets up a fresh value, so whatever the result held is released first.
    RValue_Free(result);
    RValue_InitBool(result, Buffer_Get(QuietIndex(args, 0)) != nullptr);
}

void F_BufferSizeof(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, Buffer_TypeSize(Arg_GetInt32(args, 0)));
}

// The result becomes a null pointer before the buffer is looked up, so an illegal index still
// answers with a valid pointer value. Otherwise it is the address of the buffer's own storage, not
// a copy, and no reference is taken to keep the buffer alive.
void F_BufferGetAddress(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValue_Free(result);
    result->ptr = nullptr;
    result->flags = 0;
    result->kind = VALUE_PTR;
    if (IBuffer* buffer = BufferArgument(args, 0)) result->ptr = buffer->data;
}

void F_BufferResize(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    // A sound or a request still reads the bytes where they are.
    if (buffer->refCount > 0) {
        Error_Report("Cannot resize buffer, it's in use by %d others", buffer->refCount);
        return;
    }
    buffer->Resize(Arg_GetInt32(args, 1));
}

void F_BufferSetUsedSize(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    int32_t size = Arg_GetInt32(args, 1);
    if (size < 0) {
        Error_Report("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    // The new used size is never below the current one and never above the buffer size. With a
    // size of 100 and 40 bytes used, asking for 60 gives 60, asking for 20 leaves 40, and asking
    // for 200 gives 100.
    buffer->usedSize = std::min(std::max(buffer->usedSize, size), buffer->size);
}

void F_BufferFill(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* buffer = BufferArgument(args, 0);
    if (!buffer) return;
    int32_t offset = Arg_GetInt32(args, 1);
    int32_t type = Arg_GetInt32(args, 2);
    int32_t size = Arg_GetInt32(args, 4);
    // The script passes the value before the size, as args[3] and args[4], while Fill takes the
    // size before the type and the value by address.
    buffer->Fill(offset, size, type, &args[3], -1, true);
}

void F_BufferCopy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IBuffer* source = BufferArgument(args, 0, "Illegal Source Buffer Index %d");
    if (!source) return;
    int32_t sourceOffset = Arg_GetInt32(args, 1);
    int32_t size = Arg_GetInt32(args, 2);
    IBuffer* destination = BufferArgument(args, 3, "Illegal Destination Buffer Index %d");
    if (!destination) return;
    int32_t destinationOffset = Arg_GetInt32(args, 4);
    if (source == destination) {
        Error_Report("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(sourceOffset, size, destination, destinationOffset);
    RealResult(result, 0);
}

// The position brought inside a wrap buffer; false when it is outside any other buffer.
bool Inside(const IBuffer* buffer, int64_t* at) {
    if (*at >= 0 && *at < buffer->size) return true;
    // Testing the size here also keeps the modulo below from dividing by zero.
    if (buffer->type != BUFFER_WRAP || buffer->size <= 0) return false;
    *at %= buffer->size;
    // The remainder takes the sign of the position in C++, so a negative one needs one more size
    // added. For a size of 10, position 23 becomes 3, and -3 stays -3 and then becomes 7.
    if (*at < 0) *at += buffer->size;
    return true;
}

int32_t OffsetFromEnd(int32_t offset, int32_t size) {
    // Offsets of 0 or more pass unchanged, even beyond the end; the copy loop tests those with
    // Inside. A negative offset into an empty buffer becomes 0, which avoids a modulo by zero.
    if (offset >= 0 || size <= 0) return offset < 0 ? 0 : offset;
    // Counts a negative offset back from the end, wrapping as often as needed. For a size of 10,
    // -3 gives 7 and -13 gives 7 too; the outer modulo turns -10, which would give 10, into 0.
    return (size + offset % size) % size;
}

// Copies count blocks of size bytes, stepping each side by its own stride from one block to the
// next. Every argument is converted and checked before a byte moves, but a copy that runs out of
// range partway keeps the bytes already written.
void F_BufferCopyStride(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t sourceIndex = Arg_GetInt32(args, 0);
    int32_t sourceOffset = Arg_GetInt32(args, 1);
    int32_t size = Arg_GetInt32(args, 2);
    int32_t sourceStride = Arg_GetInt32(args, 3);
    int32_t count = Arg_GetInt32(args, 4);
    int32_t destinationIndex = Arg_GetInt32(args, 5);
    int32_t destinationOffset = Arg_GetInt32(args, 6);
    int32_t destinationStride = Arg_GetInt32(args, 7);
    IBuffer* source = Buffer_Get(sourceIndex);
    if (!source) {
        Error_Report("Illegal Source Buffer Index %d", sourceIndex);
        return;
    }
    sourceOffset = OffsetFromEnd(sourceOffset, source->size);
    if (size < 0) {
        Error_Report("Size cannot be a negative number");
        return;
    }
    if (count < 0) {
        Error_Report("Count cannot be a negative number");
        return;
    }
    IBuffer* destination = Buffer_Get(destinationIndex);
    if (!destination) {
        Error_Report("Illegal Destination Buffer Index %d", destinationIndex);
        return;
    }
    if (source == destination) {
        Error_Report("Source and Destination buffers can't be the same");
        return;
    }
    // From here on the answer is 0, whether nothing is asked for, the copy completes or it stops
    // early. The error returns above leave the result untouched.
    RealResult(result, 0);
    if (size == 0 || count == 0) return;
    destinationOffset = OffsetFromEnd(destinationOffset, destination->size);
    if (destination->type == BUFFER_GROW) {
        // One past the highest byte the copy will write. Offset 4, size 2, count 3 and stride 8
        // need 4 + 2 + 16 = 22 bytes. With a negative stride the first block reaches furthest, so
        // the stride term is held at 0.
        int64_t needed = int64_t{destinationOffset} + size +
                         std::max<int64_t>(0, int64_t{count - 1} * destinationStride);
        // The sum is 64-bit, so a huge request can't wrap round to a small size. One above the
        // limit skips the resize, and the loop then stops at the present end of the buffer.
        if (needed > destination->size && needed <= INT32_MAX - 1024)
            destination->Resize(static_cast<int32_t>(needed));
    }
    for (int64_t i = 0; i < count; ++i) {
        for (int64_t j = 0; j < size; ++j) {
            // Both counters are 64-bit so that the stride products are too, and can't overflow as
            // 32-bit ones could.
            int64_t from = sourceOffset + i * sourceStride + j;
            int64_t to = destinationOffset + i * destinationStride + j;
            // The first byte outside either buffer ends the whole copy, not just the current
            // block. Wrap buffers bring the position back inside instead.
            if (!Inside(source, &from) || !Inside(destination, &to)) return;
            destination->data[to] = source->data[from];
            // The used size is a high-water mark: it rises to one past the furthest byte written
            // and doesn't drop when a stride steps backwards.
            if (to + 1 > destination->usedSize)
                destination->usedSize = static_cast<int32_t>(to + 1);
        }
    }
}

// Each row holds the script name, the handler and the argument count. The handlers ignore the
// count they are passed and index args directly, so a row's count must cover the highest index its
// handler reads: F_BufferFill reads args[4] and needs 5.
const BuiltinFunction kBufferFunctions[] = {
    {"buffer_create", F_BufferCreate, 3},
    {"buffer_delete", F_BufferDelete, 1},
    {"buffer_write", F_BufferWrite, 3},
    {"buffer_read", F_BufferRead, 2},
    {"buffer_poke", F_BufferPoke, 4},
    {"buffer_peek", F_BufferPeek, 3},
    {"buffer_seek", F_BufferSeek, 3},
    {"buffer_tell", F_BufferTell, 1},
    {"buffer_get_size", F_BufferGetSize, 1},
    {"buffer_get_type", F_BufferGetType, 1},
    {"buffer_get_alignment", F_BufferGetAlignment, 1},
    {"buffer_exists", F_BufferExists, 1},
    {"buffer_sizeof", F_BufferSizeof, 1},
    {"buffer_get_address", F_BufferGetAddress, 1},
    {"buffer_resize", F_BufferResize, 2},
    {"buffer_set_used_size", F_BufferSetUsedSize, 2},
    {"buffer_fill", F_BufferFill, 5},
    {"buffer_copy", F_BufferCopy, 5},
    {"buffer_copy_stride", F_BufferCopyStride, 8},
};

} // namespace

void BufferBuiltins_Register() {
    Function_AddRows(kBufferFunctions);
}

void BufferBuiltins_Init() {
    // Called for its effect alone: the allocation lock exists before any built-in that takes it is
    // registered.
    Buffer_AllocMutex();
    // The null test keeps an existing lock, which other code may already be holding, if this runs
    // again.
    if (!g_pBufferMutex) g_pBufferMutex = new Mutex("g_pBufferMutex");
    BufferBuiltins_Register();
    BufferFileBuiltins_Register();
}
