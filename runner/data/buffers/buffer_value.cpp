// IBuffer's typed operations: values to bytes and back, write, read, peek, poke, write array
// and fill.
#include "runner/data/buffers/buffer.h"

#include "runner/code/builtins/arguments.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/half_float.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

// A value as the bytes of a data type: small values in place, texts by pointer.
struct ValueBytes {
    // Large enough for the widest numeric types, the 64-bit ones.
    uint8_t small[8];
    // Points into small or at a text held elsewhere. A copied ValueBytes would still point into
    // the first one's small, so it is passed by pointer, and a text must outlive its use.
    const uint8_t* bytes;
    int32_t length;
};

// The type T sets the number of bytes written, so the casts at the calls below decide the stored
// width.
template <typename T> void Store(ValueBytes* out, T value) {
    std::memcpy(out->small, &value, sizeof value);
    out->bytes = out->small;
    out->length = sizeof value;
}

// A fill's integer as the bytes of an integer type up to 32 bits: cut to the type's width.
void StoreFillInteger(int32_t dataType, int32_t n, ValueBytes* out) {
    // The range tests rely on the order of the data-type constants, narrow integers before wide
    // ones. 300 as an 8-bit type stores 44.
    if (dataType <= BUFFER_S8)
        Store(out, static_cast<uint8_t>(n));
    else if (dataType <= BUFFER_S16)
        Store(out, static_cast<uint16_t>(n));
    else
        Store(out, n);
}

// A real as the bytes of a numeric data type, converted as the argument readers convert a real;
// false for an unknown type.
bool RealToBytes(int32_t dataType, double d, bool fill, ValueBytes* out) {
    // A fill takes every integer up to 32 bits through Double_TruncInt32, where a plain write
    // sends the unsigned 16-bit and 32-bit types through 64 bits.
    if (fill && dataType <= BUFFER_S32) {
        StoreFillInteger(dataType, Double_TruncInt32(d), out);
        return true;
    }
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_S8:
        Store(out, static_cast<uint8_t>(Double_TruncInt32(d)));
        return true;
    case BUFFER_U16:
        Store(out, static_cast<uint16_t>(Double_TruncInt64(d)));
        return true;
    case BUFFER_S16:
        Store(out, static_cast<uint16_t>(Double_TruncInt32(d)));
        return true;
    case BUFFER_U32:
        // 3000000000 does not fit in int32_t, so it is truncated as 64 bits first and then fits
        // the unsigned 32.
        Store(out, static_cast<uint32_t>(Double_TruncInt64(d)));
        return true;
    case BUFFER_S32:
        Store(out, Double_TruncInt32(d));
        return true;
    case BUFFER_F16:
        Store(out, Half_FromReal(d));
        return true;
    case BUFFER_F32:
        Store(out, static_cast<float>(d));
        return true;
    case BUFFER_F64:
        Store(out, d);
        return true;
    case BUFFER_BOOL:
        // A threshold, not a test for nonzero: 0.5 stores 0 and 0.6 stores 1.
        Store(out, static_cast<uint8_t>(d > 0.5 ? 1 : 0));
        return true;
    default:
        return false;
    }
}

// The bytes of the value as the data type; false for an unknown type. A fill converts every
// integer type through Arg_GetInt32.
bool ToBytes(int32_t dataType, const RValue* value, bool fill, ValueBytes* out) {
    // Reals skip the argument readers. Texts and 64-bit integers are left out because they need
    // the conversions of the switch below.
    if (value->Kind() == VALUE_REAL && dataType != BUFFER_STRING && dataType != BUFFER_TEXT &&
        dataType != BUFFER_U64)
        return RealToBytes(dataType, value->val, fill, out);
    // The argument readers take the value as a one-element argument array.
    RValue* arg = const_cast<RValue*>(value);
    if (fill && dataType != BUFFER_U64 && dataType <= BUFFER_S32) {
        StoreFillInteger(dataType, Arg_GetInt32(arg, 0), out);
        return true;
    }
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_S8:
        Store(out, static_cast<uint8_t>(Arg_GetInt32(arg, 0)));
        return true;
    case BUFFER_U16:
        Store(out, static_cast<uint16_t>(Arg_GetUInt32(arg, 0)));
        return true;
    case BUFFER_S16:
        Store(out, static_cast<uint16_t>(Arg_GetInt32(arg, 0)));
        return true;
    case BUFFER_U32:
        Store(out, Arg_GetUInt32(arg, 0));
        return true;
    case BUFFER_S32:
        Store(out, Arg_GetInt32(arg, 0));
        return true;
    case BUFFER_F16:
        Store(out, Half_FromReal(Arg_GetReal(arg, 0)));
        return true;
    case BUFFER_F32:
        Store(out, Arg_GetFloat(arg, 0));
        return true;
    case BUFFER_F64:
        Store(out, Arg_GetReal(arg, 0));
        return true;
    case BUFFER_BOOL:
        Store(out, static_cast<uint8_t>(Arg_GetBool(arg, 0) ? 1 : 0));
        return true;
    case BUFFER_U64:
        // A fill narrows to 32 bits and then extends the sign, so -1 becomes eight 0xFF bytes.
        Store(out, fill ? int64_t{Arg_GetInt32(arg, 0)} : RValue_ToInt64(value));
        return true;
    case BUFFER_STRING:
    case BUFFER_TEXT: {
        const char* text = Arg_GetString(arg, 0);
        // The text is not copied, so the bytes must be used before the string goes away.
        out->bytes = reinterpret_cast<const uint8_t*>(text);
        // "abc" takes 4 bytes as BUFFER_STRING, with its zero, and 3 as BUFFER_TEXT.
        size_t length = std::strlen(text) + (dataType == BUFFER_STRING ? 1 : 0);
        // The length field has 32 bits; a longer text fails in the same way as an unknown type.
        if (length > INT32_MAX) return false;
        out->length = static_cast<int32_t>(length);
        return true;
    }
    default:
        return false;
    }
}

// Drops what the value holds, calling out only for the kinds that hold something.
void Release(RValue* out) {
    if (RValue_IsRefcounted(out->kind) ||
        (out->Kind() == VALUE_PTR && (out->flags & RVALUE_FLAG_OWNS_PTR)))
        RValue_Free(out);
}

void SetReal(RValue* out, double number) {
    // Released before the fields are overwritten, since afterwards nothing would refer to the old
    // content. SetInt32 and SetInt64 keep the same order.
    Release(out);
    out->val = number;
    out->flags = 0;
    out->kind = VALUE_REAL;
}

void SetInt32(RValue* out, int32_t number) {
    Release(out);
    out->v64 = 0;
    out->v32 = number;
    out->flags = 0;
    out->kind = VALUE_INT32;
}

void SetInt64(RValue* out, int64_t number) {
    Release(out);
    out->v64 = number;
    out->flags = 0;
    out->kind = VALUE_INT64;
}

// memcpy lets a value start at any address, without the alignment that a pointer cast would need.
template <typename T> T Load(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Copies a value's bytes; the small sizes with fixed-size copies.
void CopyBytes(uint8_t* to, const uint8_t* from, int32_t length) {
    switch (length) {
    case 1:
        *to = *from;
        break;
    case 2:
        std::memcpy(to, from, 2);
        break;
    case 4:
        std::memcpy(to, from, 4);
        break;
    case 8:
        std::memcpy(to, from, 8);
        break;
    default:
        std::memcpy(to, from, static_cast<size_t>(length));
        break;
    }
}

// The bytes of a numeric data type as the value the data-type table gives.
void FromBytes(int32_t dataType, const uint8_t* bytes, RValue* out) {
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_BOOL:
        SetInt32(out, bytes[0]);
        break;
    case BUFFER_S8:
        // The byte 200 comes back as -56 here, and as 200 for the unsigned type above.
        SetInt32(out, static_cast<int8_t>(bytes[0]));
        break;
    case BUFFER_U16:
        SetInt32(out, Load<uint16_t>(bytes));
        break;
    case BUFFER_S16:
        SetInt32(out, Load<int16_t>(bytes));
        break;
    case BUFFER_U32:
        // Widened to 64 bits because the upper half of the unsigned range does not fit in an
        // int32_t.
        SetInt64(out, Load<uint32_t>(bytes));
        break;
    case BUFFER_S32:
        SetInt32(out, Load<int32_t>(bytes));
        break;
    case BUFFER_F16:
        SetReal(out, Half_ToFloat(Load<uint16_t>(bytes)));
        break;
    case BUFFER_F32:
        SetReal(out, Load<float>(bytes));
        break;
    case BUFFER_F64:
        SetReal(out, Load<double>(bytes));
        break;
    case BUFFER_U64:
        // All 64 bits are kept, so a value with its top bit set comes back negative.
        SetInt64(out, Load<int64_t>(bytes));
        break;
    default:
        break;
    }
}

bool IsStringType(int32_t dataType) {
    return dataType == BUFFER_STRING || dataType == BUFFER_TEXT;
}

// The text from the offset to the first zero byte or the end; its length.
int32_t StringAt(const uint8_t* data, int32_t offset, int32_t size, RValue* out) {
    // The offset must lie below size; Read and Peek check that before they call.
    const uint8_t* start = data + offset;
    const void* zero = std::memchr(start, 0, static_cast<size_t>(size - offset));
    auto length =
        static_cast<int32_t>(zero ? static_cast<const uint8_t*>(zero) - start : size - offset);
    // The copy supplies an ending zero for a text that runs to the end of the buffer without one.
    std::string text(reinterpret_cast<const char*>(start), static_cast<size_t>(length));
    RValue_SetString(out, text.c_str());
    return length;
}

int64_t AlignUp(int64_t offset, int32_t alignment) {
    // The offset 13 with alignment 4 gives 16 / 4 * 4 = 16, and 16 stays 16. The alignment must be
    // at least 1.
    return (offset + alignment - 1) / alignment * alignment;
}

} // namespace

int32_t IBuffer::Write(int32_t dataType, const RValue* value) {
    AlignPosition();
    // At or past the end, a wrap buffer goes round and a grow buffer continues to the resize
    // below; the rest have no room.
    if (position >= size) {
        if (type == BUFFER_WRAP && size > 0)
            WrapPosition(position);
        else if (type != BUFFER_GROW)
            return BUFFER_NO_ROOM;
    }
    ValueBytes v;
    if (!ToBytes(dataType, value, false, &v)) return BUFFER_FAILED;
    // 64 bits, so that a long text near the top of the range cannot overflow the sum.
    int64_t end = int64_t{position} + v.length;
    if (end > size) {
        if (type == BUFFER_WRAP) {
            // A value may straddle the end: with size 10 and position 8, a 4-byte value puts 2
            // bytes at the end and 2 at the start.
            PutWrapped(position, v.bytes, v.length);
            WrapPosition(end);
            return BUFFER_OK;
        }
        if (type != BUFFER_GROW) return BUFFER_NO_ROOM;
        // Doubles from the current size, or from 4 when empty, until the value fits: size 100 and
        // end 250 give 400.
        int64_t grown = size > 0 ? size : 4;
        while (grown < end)
            grown *= 2;
        if (grown > INT32_MAX - 1024) return BUFFER_NO_ROOM;
        Resize(static_cast<int32_t>(grown));
        // Resize may not have reached the requested size, so nothing is written before this check.
        if (size < end) return BUFFER_NO_ROOM;
    }
    if (v.length > 0) CopyBytes(data + position, v.bytes, v.length);
    position = static_cast<int32_t>(end);
    CoverUsed(end);
    return BUFFER_OK;
}

int32_t IBuffer::WriteArray(int32_t dataType, const uint8_t* bytes, int32_t count) {
    if (dataType != BUFFER_U8) return BUFFER_BAD_TYPE;
    // Nothing to write counts as success, and the position stays.
    if (count <= 0 || !bytes) return BUFFER_OK;
    // Unlike Write, the position is not aligned first, and a wrap buffer does not go round.
    int64_t end = int64_t{position} + count;
    if (end > size) {
        if (type != BUFFER_GROW || end > INT32_MAX - 1024) return BUFFER_NO_ROOM;
        // Size 64 with end 100 grows to 128; with end 300 it grows to 300.
        Resize(static_cast<int32_t>(std::max<int64_t>(int64_t{size} * 2, end)));
        if (size < end) return BUFFER_NO_ROOM;
    }
    std::memcpy(data + position, bytes, static_cast<size_t>(count));
    position = static_cast<int32_t>(end);
    CoverUsed(end);
    return BUFFER_OK;
}

int32_t IBuffer::Read(int32_t dataType, RValue* out) {
    // Makes out a plain real first, so the error paths can set just its val.
    SetReal(out, 0);
    AlignPosition();
    if (position >= size) {
        if (type != BUFFER_WRAP || size <= 0) {
            out->val = -3.0;
            return BUFFER_FAILED;
        }
        WrapPosition(position);
    }
    // Texts do not wrap: they stop at a zero byte or at the end of the buffer.
    if (IsStringType(dataType)) {
        int32_t length = StringAt(data, position, size, out);
        // Steps over the zero. If there was none, the position ends one past size, which
        // BufferRecordReader::String uses to detect an unfinished text.
        position =
            static_cast<int32_t>(std::min<int64_t>(int64_t{position} + length + 1, INT32_MAX));
        return BUFFER_OK;
    }
    int32_t n = Buffer_TypeSize(dataType);
    if (n == 0) return BUFFER_FAILED;
    uint8_t bytes[8];
    int64_t end = int64_t{position} + n;
    // Outside wrap buffers, a value that is only partly inside is not read, and the position does
    // not move past it.
    if (end > size) {
        if (type != BUFFER_WRAP) {
            out->val = -3.0;
            return BUFFER_FAILED;
        }
        GetWrapped(position, bytes, n);
        WrapPosition(end);
    } else {
        CopyBytes(bytes, data + position, n);
        position = static_cast<int32_t>(end);
    }
    FromBytes(dataType, bytes, out);
    return BUFFER_OK;
}

void IBuffer::Peek(int32_t offset, int32_t dataType, RValue* out) {
    // Peek leaves out untouched when it cannot read; the offset is used without alignment and the
    // position does not change.
    if (offset < 0 || size <= 0) return;
    int64_t at = type == BUFFER_WRAP ? offset % size : offset;
    if (IsStringType(dataType)) {
        if (at < size) StringAt(data, static_cast<int32_t>(at), size, out);
        return;
    }
    int32_t n = Buffer_TypeSize(dataType);
    if (n == 0) return;
    uint8_t bytes[8];
    // A wrap buffer may give a value whose bytes lie on both sides of the end.
    if (type == BUFFER_WRAP)
        GetWrapped(at, bytes, n);
    else if (at + n <= size)
        std::memcpy(bytes, data + at, static_cast<size_t>(n));
    else
        return;
    FromBytes(dataType, bytes, out);
}

void IBuffer::Poke(int32_t offset, int32_t dataType, const RValue* value) {
    if (offset < 0) return;
    ValueBytes v;
    if (!ToBytes(dataType, value, false, &v)) return;
    if (type == BUFFER_WRAP)
        PutWrapped(offset, v.bytes, v.length);
    else if (int64_t{offset} + v.length <= size)
        PutWrapped(offset, v.bytes, v.length);
}

void IBuffer::Fill(int32_t offset, int32_t count, int32_t dataType, const RValue* value,
                   int32_t stride, bool zeroGaps) {
    if (size <= 0 || dataType < BUFFER_U8 || dataType > BUFFER_TEXT) return;
    ValueBytes v;
    if (!ToBytes(dataType, value, true, &v)) return;
    int64_t start = offset;
    if (type == BUFFER_WRAP) {
        start = offset % size;
        if (start < 0) start += size;
    } else if (offset < 0 || offset >= size) {
        return;
    }
    // A negative count runs to the end of the buffer. A wrap buffer may get a count above its
    // size, and then later values overwrite earlier ones.
    int64_t total = count < 0 ? size - start : count;
    if (type != BUFFER_WRAP) total = std::min(total, size - start);
    // A stride shorter than the value cuts it: a 4-byte value with stride 2 writes its first 2
    // bytes each time.
    int32_t length = stride > 0 ? std::min(v.length, stride) : v.length;
    // An empty text writes nothing.
    if (length <= 0) return;

    static const uint8_t kZeros[256] = {};
    int64_t at = start, end = start + total;
    // With a stride the first copy sits at the start itself; without one, copies sit at aligned
    // offsets, so an unaligned start begins with a gap.
    int64_t nextCopy = stride > 0 ? start : AlignUp(start, alignment);
    bool copyNext = nextCopy == start;
    // Copies and gaps alternate while a full value would still fit. Two-byte values over 10 bytes
    // with alignment 4 land at 0, 4 and 8, with gaps at 2 and 6. A remainder shorter than the
    // value is left as it was.
    while (end - at >= length) {
        if (copyNext) {
            PutWrapped(at, v.bytes, length);
            nextCopy = stride > 0 ? at + stride : AlignUp(at + length, alignment);
            at += length;
            copyNext = false;
            continue;
        }
        // The gap stops at the end of the range, so zeros do not spill past the requested count.
        int64_t gapEnd = std::min(nextCopy, end);
        while (zeroGaps && at < gapEnd) {
            // Long gaps are cleared in pieces of at most 256 bytes, the size of the zero array.
            auto piece = static_cast<int32_t>(std::min<int64_t>(gapEnd - at, sizeof kZeros));
            PutWrapped(at, kZeros, piece);
            at += piece;
        }
        // Also skips the gap when it is not to be zeroed.
        at = gapEnd;
        copyNext = true;
    }
}

Buffer_Fast::~Buffer_Fast() = default;

// The fast buffer takes single bytes only, with no alignment, wrapping or growth; a full buffer
// answers BUFFER_NO_ROOM.
int32_t Buffer_Fast::Write(int32_t dataType, const RValue* value) {
    if (dataType != BUFFER_U8) return BUFFER_BAD_TYPE;
    if (position >= size) return BUFFER_NO_ROOM;
    // The integer is cut to its low byte, so 300 stores 44.
    data[position++] = static_cast<uint8_t>(Arg_GetInt32(const_cast<RValue*>(value), 0));
    CoverUsed(position);
    return BUFFER_OK;
}

int32_t Buffer_Fast::Read(int32_t dataType, RValue* out) {
    SetReal(out, 0);
    if (dataType != BUFFER_U8) return BUFFER_BAD_TYPE;
    if (position >= size) return BUFFER_NO_ROOM;
    // SetReal already made out a real, so setting val is enough.
    out->val = data[position++];
    return BUFFER_OK;
}

void Buffer_Fast::Peek(int32_t offset, int32_t dataType, RValue* out) {
    // Unlike IBuffer::Peek, a refused peek gives 0 instead of leaving out as it was.
    SetReal(out, 0);
    if (dataType == BUFFER_U8 && offset >= 0 && offset < size) out->val = data[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t dataType, const RValue* value) {
    if (dataType != BUFFER_U8 || offset < 0 || offset >= size) return;
    data[offset] = static_cast<uint8_t>(Arg_GetInt32(const_cast<RValue*>(value), 0));
    // CoverUsed takes the offset after the last byte written, hence the one added.
    CoverUsed(offset + 1);
}
