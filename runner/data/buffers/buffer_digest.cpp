// IBuffer's digests (MD5, SHA-1, CRC-32) over its bytes and its base64 form.
#include "runner/data/buffers/buffer.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/util/base64.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/digest/md5.h"
#include "runner/data/digest/sha1.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Feeds the range to the digest in pieces: a wrap buffer goes round from the offset as often
// as the count asks; others clamp the offset and cut the count at the end.
template <typename Feed>
void ForEachPiece(const IBuffer& buffer, int32_t offset, int32_t count, Feed feed) {
    int32_t size = buffer.size;
    // An empty buffer would make the modulo divide by zero and give the clamp an upper bound below
    // its lower one.
    if (size <= 0) return;
    int64_t at, rest;
    if (buffer.type == BUFFER_WRAP) {
        // Size 10, offset -3, count 12: the remainder -3 becomes 7, and the pieces are 3 bytes
        // from 7 and 9 bytes from 0.
        at = offset % size;
        if (at < 0) at += size;
        rest = count < 0 ? size : count;
    } else {
        // An offset past the end falls on the last byte, so at least one byte remains to be cut to
        // the count.
        at = std::clamp(offset, 0, size - 1);
        rest = count < 0 ? size - at : std::min<int64_t>(count, size - at);
    }
    while (rest > 0) {
        int64_t piece = std::min(rest, size - at);
        feed(buffer.data + at, static_cast<size_t>(piece));
        rest -= piece;
        // Matters to wrap buffers alone; for the others the first piece already uses up the rest.
        at = 0;
    }
}

} // namespace

// The digest covers bytes up to size, not just the used ones. An empty buffer leaves out
// untouched.
void IBuffer::MD5(RValue* out, int32_t offset, int32_t count) {
    if (size <= 0) return;
    MD5Context context;
    MD5_Init(&context);
    ForEachPiece(*this, offset, count,
                 [&](const uint8_t* bytes, size_t n) { MD5_Update(&context, bytes, n); });
    MD5_Final(&context);
    // 32 hexadecimal digits and the ending zero.
    char text[33];
    MD5_ToHex(&context, text);
    RValue_SetString(out, text);
}

void IBuffer::SHA1(RValue* out, int32_t offset, int32_t count) {
    if (size <= 0) return;
    SHA1Context context;
    SHA1_Reset(&context);
    ForEachPiece(*this, offset, count,
                 [&](const uint8_t* bytes, size_t n) { SHA1_Input(&context, bytes, n); });
    // When no digest can be given, out keeps its earlier value.
    if (!SHA1_Result(&context)) return;
    // 40 hexadecimal digits and the ending zero.
    char text[41];
    SHA1_ToHex(&context, text);
    RValue_SetString(out, text);
}

void IBuffer::CRC32(RValue* out, int32_t offset, int32_t count) {
    if (size <= 0) return;
    // zlib's checksum inverts before and after; the register here is never inverted.
    uint32_t crc = 0xFFFFFFFFu;
    ForEachPiece(*this, offset, count, [&](const uint8_t* bytes, size_t n) {
        // The first call passes 0, the usual zlib start. The outcome is the complement of the
        // common CRC-32: the text 123456789 gives 0x340BC6D9 instead of 0xCBF43926.
        crc = ~static_cast<uint32_t>(::crc32_z(~crc, bytes, n));
    });
    // The fields are overwritten directly below, so the old value must be released first.
    RValue_Free(out);
    out->val = crc;
    out->flags = 0;
    out->kind = VALUE_REAL;
}

void IBuffer::Base64Encode(RValue* out, int32_t offset, int32_t count) {
    UsedRange(&offset, &count);
    // Four characters for every three bytes begun, plus the ending zero: 5 bytes need 4 * 2 + 1 =
    // 9.
    int64_t capacity = 4 * ((int64_t{count} + 2) / 3) + 1;
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(capacity), true));
    if (!text) return;
    Base64_Encode(count > 0 ? data + offset : nullptr, count, text, static_cast<int32_t>(capacity));
    RValue_SetString(out, text);
    MM_FREE(text);
}

bool IBuffer::Base64Decode(const char* text, int32_t destinationOffset, int32_t count) {
    if (!text) return false;
    size_t length = std::strlen(text);
    // Four characters hold at most three bytes, and 4 bytes are added to spare: a text of 8
    // characters gets 6 + 4 = 10.
    int64_t capacity = 3 * static_cast<int64_t>(length) / 4 + 4;
    if (capacity > INT32_MAX) return false;
    auto* bytes = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(capacity), true));
    if (!bytes) return false;
    int32_t decoded = Base64_Decode(text, static_cast<int32_t>(capacity), bytes, false);
    // The decoded bytes do not wrap as a source, so a larger count is cut to their number, and a
    // negative one takes them all.
    if (decoded > 0)
        Buffer_CopyMemory(this, bytes, decoded, 0, count, destinationOffset,
                          type == BUFFER_GROW || size == 0, type == BUFFER_WRAP, false);
    MM_FREE(bytes);
    // True means that the text gave at least one byte.
    return decoded > 0;
}
