// IBuffer: storage from the memory manager, doubling as it fills; little-endian on every host.
#include "runner/data/buffer.h"

#include "runner/core/memory_manager.h"
#include "runner/core/rvalue.h"
#include "runner/core/rvalue_convert.h"

#include <bit>
#include <cstring>

namespace {

// Keeps typed values and zero-terminated texts in one block, with a single position shared by
// reads and writes. A write goes through Put, which has Reserve make room, copies the bytes and
// raises usedSize; a read stops at usedSize, so the zeroed spare bytes behind it are not given out
// as data. Whoever has just written must call SeekStart before reading the same bytes back.
static_assert(std::endian::native == std::endian::little,
              "typed access assumes a little-endian host");

int32_t TypeSize(int32_t type) {
    switch (type) {
    case BUFFER_U32:
    case BUFFER_S32:
    case BUFFER_F32:
        return 4;
    case BUFFER_F64:
    case BUFFER_U64:
        return 8;
    default:
        return 0;
    }
}

} // namespace

IBuffer::IBuffer(int32_t initialSize) {
    if (initialSize > 0) {
        data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(initialSize), true));
        size = initialSize;
    }
}

IBuffer::~IBuffer() {
    MM_FREE(data);
}

// Doubles from the current size, or from 64 for an empty buffer, until the bytes fit: with size 64
// and position 60, 8 more bytes need 68 and give 128. The block may move, so pointers into data do
// not outlive a write.
void IBuffer::Reserve(int32_t bytes) {
    int64_t need = int64_t{position} + bytes;
    if (need <= size) return;
    int64_t grown = size > 0 ? int64_t{size} * 2 : 64;
    while (grown < need)
        grown *= 2;
    data = static_cast<uint8_t*>(MM_REALLOC(data, static_cast<uint64_t>(grown)));
    std::memset(data + size, 0, static_cast<size_t>(grown - size));
    size = static_cast<int32_t>(grown);
}

void IBuffer::Put(const void* bytes, int32_t count) {
    Reserve(count);
    std::memcpy(data + position, bytes, static_cast<size_t>(count));
    position += count;
    if (position > usedSize) usedSize = position;
}

bool IBuffer::Write(int32_t type, const RValue* value) {
    switch (type) {
    case BUFFER_U32: {
        uint32_t v = static_cast<uint32_t>(RValue_ToInt64(value));
        Put(&v, 4);
        return true;
    }
    case BUFFER_S32: {
        int32_t v = RValue_ToInt32(value);
        Put(&v, 4);
        return true;
    }
    case BUFFER_F32: {
        float v = static_cast<float>(RValue_ToReal(value));
        Put(&v, 4);
        return true;
    }
    case BUFFER_F64: {
        double v = RValue_ToReal(value);
        Put(&v, 8);
        return true;
    }
    case BUFFER_U64: {
        int64_t v = RValue_ToInt64(value);
        Put(&v, 8);
        return true;
    }
    default:
        return false;
    }
}

bool IBuffer::Read(int32_t type, RValue* out) {
    out->val = 0;
    out->flags = 0;
    out->kind = VALUE_REAL;
    int32_t n = TypeSize(type);
    // The test comes before the position moves, so a failed read consumes nothing and leaves the
    // number 0 in the result.
    if (n == 0 || position < 0 || usedSize - position < n) return false;
    const uint8_t* p = data + position;
    position += n;
    switch (type) {
    case BUFFER_U32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        out->val = v;
        break;
    }
    case BUFFER_S32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        out->val = v;
        break;
    }
    case BUFFER_F32: {
        float v;
        std::memcpy(&v, p, 4);
        out->val = v;
        break;
    }
    case BUFFER_F64:
        std::memcpy(&out->val, p, 8);
        break;
    // Only BUFFER_U64 gets here, because TypeSize gave 0 for unknown types and the read has
    // already failed.
    default:
        std::memcpy(&out->v64, p, 8);
        out->kind = VALUE_INT64;
        break;
    }
    return true;
}

void IBuffer::WriteString(const char* text) {
    if (!text) text = "";
    Put(text, static_cast<int32_t>(std::strlen(text)) + 1);
}

char* IBuffer::ReadString() {
    int32_t start = position < 0 ? usedSize : position;
    int32_t end = start;
    while (end < usedSize && data[end] != 0)
        ++end;
    int32_t length = end - start;
    // One byte longer than the text; the copy leaves that byte alone, so the block's zero fill
    // ends the text.
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(length) + 1, true));
    if (length > 0) std::memcpy(text, data + start, static_cast<size_t>(length));
    // Steps over the zero when one was found, so successive calls read successive texts.
    position = end < usedSize ? end + 1 : usedSize;
    return text;
}
