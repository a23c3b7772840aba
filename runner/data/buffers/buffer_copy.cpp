// Copies into buffers and between memory blocks, with the grow and wrap rules of either side.
#include "runner/data/buffers/buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Copies byte ranges with separate limits for each side. The source rules run first and settle the
// count, the destination rules then cut it or refuse the copy, and CopyPieces moves what is left.
// Buffer_CopyMemory adds growth and the used size to this, and IBuffer::Copy picks its flags from
// the two buffer types. Offsets and counts are held in 64 bits, so their sums cannot overflow
// before they are checked.
int64_t PositiveMod(int64_t value, int64_t modulus) {
    int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// The source offset and count after the source's rules (the source length is at least 1).
void LimitSource(int32_t sourceLength, bool wrapSource, int64_t* offset, int64_t* count) {
    // A negative count means the whole source length; without wrapping it is still cut below to
    // what follows the offset.
    if (*count < 0) *count = sourceLength;
    // A wrapping source keeps its count, which may exceed the length and repeat the source.
    // Otherwise, with length 10, offset 8 and count 5, 2 bytes are left.
    if (wrapSource) {
        *offset = PositiveMod(*offset, sourceLength);
        return;
    }
    *offset = std::clamp<int64_t>(*offset, 0, sourceLength - 1);
    *count = std::min<int64_t>(*count, sourceLength - *offset);
}

// The destination offset and count after a sized destination's rules; false for no copy.
bool LimitDestination(int32_t destinationLength, bool wrapDestination, int64_t* offset,
                      int64_t* count) {
    if (destinationLength <= 0) return false;
    if (wrapDestination) {
        *offset = PositiveMod(*offset, destinationLength);
        return true;
    }
    // No lower clamp here: both callers raise a negative destination offset to 0 first.
    if (*offset >= destinationLength) return false;
    *count = std::min<int64_t>(*count, destinationLength - *offset);
    return true;
}

// Copies in pieces that continue at offset 0 after either end; answers the destination
// offset after the last piece. Each piece's end goes to the callback.
template <typename Covered>
int64_t CopyPieces(uint8_t* destination, int32_t destinationLength, int64_t destinationOffset,
                   const uint8_t* source, int32_t sourceLength, int64_t sourceOffset, int64_t count,
                   Covered covered) {
    // Destination length 10 at 8, source length 5 at 3, count 6: the first piece is 2 bytes and
    // reaches both ends, the second puts 4 bytes at 0, and the answer is 4.
    while (count > 0) {
        // The return to 0 waits for the next piece, so a copy that stops exactly at the end
        // answers the length, not 0.
        if (destinationOffset >= destinationLength) destinationOffset = 0;
        if (sourceOffset >= sourceLength) sourceOffset = 0;
        int64_t piece =
            std::min({count, destinationLength - destinationOffset, sourceLength - sourceOffset});
        // memmove, because source and destination may be overlapping parts of the same memory.
        std::memmove(destination + destinationOffset, source + sourceOffset,
                     static_cast<size_t>(piece));
        destinationOffset += piece;
        sourceOffset += piece;
        count -= piece;
        covered(destinationOffset);
    }
    return destinationOffset;
}

} // namespace

int32_t Buffer_CopyWrapped(void* destination, int32_t destinationLength, const void* source,
                           int32_t sourceLength, int32_t sourceOffset, int32_t count,
                           int32_t destinationOffset, bool wrapDestination, bool wrapSource) {
    if (!destination || !source || destinationLength <= 0 || sourceLength <= 0) return -1;
    // A negative destination offset becomes 0 even when the destination wraps; a negative source
    // offset is left to LimitSource, which wraps or clamps it.
    int64_t from = sourceOffset, to = std::max(destinationOffset, 0), n = count;
    LimitSource(sourceLength, wrapSource, &from, &n);
    if (!LimitDestination(destinationLength, wrapDestination, &to, &n)) return -1;
    return static_cast<int32_t>(CopyPieces(static_cast<uint8_t*>(destination), destinationLength,
                                           to, static_cast<const uint8_t*>(source), sourceLength,
                                           from, n, [](int64_t) {}));
}

int32_t Buffer_CopyMemory(IBuffer* destination, const void* source, int32_t sourceLength,
                          int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool grow,
                          bool wrapDestination, bool wrapSource) {
    if (!destination || !source || sourceLength < 1) return -1;
    int64_t from = sourceOffset, to = std::max(destinationOffset, 0), n = count;
    LimitSource(sourceLength, wrapSource, &from, &n);
    std::vector<uint8_t> moved;
    // Growth needs both the caller's flag and a grow buffer; any other combination falls under the
    // sized destination's rules.
    if (grow && destination->type == BUFFER_GROW) {
        if (to + n > INT32_MAX - 1024) return -1;
        if (to + n > destination->size) {
            // A source inside the destination would not survive the resize.
            const auto* bytes = static_cast<const uint8_t*>(source);
            // The whole source is saved, not just the range, because the offset in from still
            // counts from its start.
            if (destination->memory && bytes >= destination->memory &&
                bytes < destination->memory + destination->allocatedBytes) {
                moved.assign(bytes, bytes + sourceLength);
                source = moved.data();
            }
            destination->Resize(static_cast<int32_t>(to + n));
        }
        // Resize returns nothing that is checked here, so the size itself tells whether the room
        // is there.
        if (to + n > destination->size) return -1;
    } else if (!LimitDestination(destination->size, wrapDestination, &to, &n)) {
        return -1;
    }
    return static_cast<int32_t>(
        CopyPieces(destination->data, destination->size, to, static_cast<const uint8_t*>(source),
                   sourceLength, from, n, [destination](int64_t end) {
                       // Raised after each piece: a wrapped copy that reaches the end and goes on
                       // at 0 still marks the buffer as used up to its end.
                       if (end > destination->usedSize)
                           destination->usedSize = static_cast<int32_t>(end);
                   }));
}

void IBuffer::Copy(int32_t offset, int32_t count, IBuffer* destination, int32_t destinationOffset) {
    // With a negative count the offset test is skipped, and the source rules clamp or wrap the
    // offset instead.
    if (!destination || count == 0 || (offset >= usedSize && count >= 0)) return;
    // The source length is size, not usedSize, so a copy that starts within the used bytes can run
    // on past them.
    Buffer_CopyMemory(destination, data, size, offset, count, destinationOffset,
                      destination->type == BUFFER_GROW, destination->type == BUFFER_WRAP,
                      type == BUFFER_WRAP);
}
