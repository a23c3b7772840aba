// IBuffer: construction, alignment of the position, seeking, resizing and the byte helpers.
#include "runner/data/buffers/buffer.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

// Manages a block whose first usable byte is aligned, and moves raw bytes in and out of it at a
// shared position. The three Init methods replace the memory and reset the position, used size and
// phase together. ReadBytes and WriteBytes then follow the type: a wrap buffer continues at 0
// through the wrapped helpers, a grow buffer is resized before the write, and the others cut the
// count at the capacity. Strings instead pass through the virtual Write and Read, with scratch as
// the value slot.
static_assert(std::endian::native == std::endian::little,
              "typed access assumes a little-endian host");

namespace {

// The smallest power of two not below the request, 1 to 1024.
int32_t AlignmentFor(int32_t requested) {
    // The limits come first, so bit_ceil sees only 2 to 1023: 17 gives 32, and 1000 gives 1024.
    if (requested <= 1) return 1;
    if (requested >= 1024) return 1024;
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(requested)));
}

int64_t PositiveMod(int64_t value, int64_t modulus) {
    // The C++ remainder takes the sign of the value: -3 % 10 is -3, which becomes 7.
    int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

int32_t ClampInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

IBuffer::~IBuffer() {
    if (ownsMemory) MM_FREE(memory);
    RValue_Free(&scratch);
}

Buffer_Standard::~Buffer_Standard() = default;

void IBuffer::InitSized(int32_t newSize, int32_t newType, int32_t requestedAlignment) {
    if (ownsMemory) MM_FREE(memory);
    alignment = AlignmentFor(requestedAlignment);
    type = newType;
    size = std::max(newSize, 0);
    // The extra alignment bytes leave room to move data forward to an aligned address. The sum is
    // made in 64 bits so that a size near INT32_MAX fails the next test instead of overflowing.
    int64_t bytes = int64_t{size} + alignment;
    memory = bytes <= INT32_MAX
                 ? static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(bytes), true))
                 : nullptr;
    ownsMemory = memory != nullptr;
    if (!memory) size = 0;
    allocatedBytes = memory ? static_cast<int32_t>(bytes) : 0;
    auto address = reinterpret_cast<uintptr_t>(memory);
    // With alignment 16 and an address 8 past a multiple, data starts 8 bytes in. The outer
    // remainder turns a skip of 16 into 0 for an address that is already aligned.
    data = memory ? memory + ((alignment - address % alignment) % alignment) : nullptr;
    position = 0;
    usedSize = 0;
    alignmentPhase = 0;
}

void IBuffer::InitFromMemory(void* bytes, int32_t newSize, int32_t newType,
                             int32_t requestedAlignment, bool owns) {
    // When the caller hands back the block already held, freeing it would leave the buffer
    // pointing at released memory.
    if (ownsMemory && memory != bytes) MM_FREE(memory);
    memory = static_cast<uint8_t*>(bytes);
    data = memory;
    size = memory ? std::max(newSize, 0) : 0;
    allocatedBytes = size;
    alignment = AlignmentFor(requestedAlignment);
    type = newType;
    ownsMemory = owns;
    position = 0;
    usedSize = 0;
    alignmentPhase = 0;
}

void IBuffer::InitEmpty() {
    if (ownsMemory) MM_FREE(memory);
    memory = nullptr;
    data = nullptr;
    allocatedBytes = 0;
    size = 0;
    alignment = 1;
    type = BUFFER_GROW;
    ownsMemory = false;
    position = 0;
    usedSize = 0;
    alignmentPhase = 0;
}

void IBuffer::AlignPosition() {
    if (alignment <= 1) return;
    // The phase stands for the bytes lost to earlier wraps. With alignment 4, position 5 moves to
    // 8 in phase 0, but to 6 in phase 2, since 5 + 2 rounds up to 8 and the phase is taken off
    // again.
    int64_t shifted = int64_t{position} + alignmentPhase;
    int64_t aligned = (shifted + alignment - 1) / alignment * alignment;
    position = ClampInt32(aligned - alignmentPhase);
}

void IBuffer::WrapPosition(int64_t at) {
    if (size <= 0) {
        position = ClampInt32(at);
        return;
    }
    // Rounds down for negative places too: with size 10, 23 is 2 wraps and position 3, while -3 is
    // -1 wraps and position 7.
    int64_t wraps = at >= 0 ? at / size : -((-at + size - 1) / size);
    position = static_cast<int32_t>(at - wraps * size);
    // Keeps position plus phase equal, modulo the alignment, to the offset without wrapping. With
    // size 10 and alignment 4 each wrap adds 2; a size that is a multiple of the alignment leaves
    // the phase alone.
    alignmentPhase =
        static_cast<int32_t>(PositiveMod(alignmentPhase + wraps * (size % alignment), alignment));
}

void IBuffer::CoverUsed(int64_t end) {
    if (end > usedSize) usedSize = static_cast<int32_t>(std::min<int64_t>(end, size));
}

// Writes up to the end and goes on at 0: 5 bytes at offset 8 of 10 become 2 bytes at 8 and 3 at 0.
// When count exceeds the size, later bytes overwrite earlier ones. The position is left to the
// caller.
void IBuffer::PutWrapped(int64_t offset, const uint8_t* bytes, int32_t count) {
    if (size <= 0) return;
    int64_t at = PositiveMod(offset, size);
    while (count > 0) {
        int32_t piece = static_cast<int32_t>(std::min<int64_t>(count, size - at));
        std::memmove(data + at, bytes, static_cast<size_t>(piece));
        CoverUsed(at + piece);
        bytes += piece;
        count -= piece;
        at = 0;
    }
}

void IBuffer::GetWrapped(int64_t offset, uint8_t* bytes, int32_t count) const {
    if (size <= 0) return;
    int64_t at = PositiveMod(offset, size);
    while (count > 0) {
        int32_t piece = static_cast<int32_t>(std::min<int64_t>(count, size - at));
        std::memcpy(bytes, data + at, static_cast<size_t>(piece));
        bytes += piece;
        count -= piece;
        at = 0;
    }
}

// With 10 used bytes, offset 4 and count -1 give the 6 bytes from 4. An empty buffer gives offset
// 0 and count 0.
void IBuffer::UsedRange(int32_t* offset, int32_t* count) const {
    *offset = std::clamp(*offset, 0, std::max(usedSize - 1, 0));
    int32_t rest = usedSize - *offset;
    if (*count < 0 || *count > rest) *count = std::max(rest, 0);
}

int32_t IBuffer::Seek(int32_t base, int32_t offset) {
    switch (base) {
    case 0:
        position = std::max(offset, 0);
        alignmentPhase = 0;
        break;
    case 1: {
        int64_t moved = int64_t{position} + offset;
        if (type == BUFFER_WRAP && size > 0) {
            WrapPosition(moved);
        } else {
            position = static_cast<int32_t>(std::clamp<int64_t>(moved, 0, INT32_MAX));
        }
        break;
    }
    case 2:
        // Counts back from the capacity, not from the used size: offset 3 in a buffer of 10 gives
        // 7, and a negative offset gives the end.
        position = size - std::min(std::max(offset, 0), size);
        alignmentPhase = 0;
        break;
    default:
        break;
    }
    return position;
}

int32_t IBuffer::Resize(int32_t newSize) {
    newSize = std::max(newSize, 0);
    int64_t bytes = int64_t{newSize} + alignment;
    auto* block = bytes <= INT32_MAX
                      ? static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(bytes), false))
                      : nullptr;
    // The old block is still untouched here, so a failed allocation leaves the buffer as it was;
    // callers have to look at size to notice.
    if (!block) return usedSize;
    auto address = reinterpret_cast<uintptr_t>(block);
    uint8_t* newData = block + ((alignment - address % alignment) % alignment);
    int32_t kept = std::min(size, newSize);
    if (kept > 0) std::memcpy(newData, data, static_cast<size_t>(kept));
    std::memset(newData + kept, 0, static_cast<size_t>(newSize - kept));
    if (ownsMemory) MM_FREE(memory);
    memory = block;
    allocatedBytes = static_cast<int32_t>(bytes);
    data = newData;
    ownsMemory = true;
    size = newSize;
    // A position that no longer lies inside the new size goes back to the start, before the used
    // size is worked out from it.
    if (position >= newSize) {
        position = 0;
        alignmentPhase = 0;
    }
    usedSize = std::min(std::max(usedSize, position), newSize);
    return usedSize;
}

int32_t IBuffer::ReadBytes(void* destination, int32_t elementSize, int32_t count) {
    // Negative factors count as 0, and the 64-bit product of two int32 values cannot overflow.
    int64_t wanted = int64_t{std::max(elementSize, 0)} * std::max(count, 0);
    if (wanted <= 0 || !destination) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    if (type == BUFFER_WRAP) {
        if (size <= 0 || wanted > INT32_MAX) return 0;
        // A wrap read delivers the full count, repeating the contents when it exceeds the size.
        GetWrapped(position, out, static_cast<int32_t>(wanted));
        WrapPosition(position + wanted);
        return static_cast<int32_t>(wanted);
    }
    if (position < 0) position = 0;
    if (position >= size) return 0;
    auto n = static_cast<int32_t>(std::min<int64_t>(wanted, size - position));
    std::memcpy(out, data + position, static_cast<size_t>(n));
    position += n;
    return n;
}

int32_t IBuffer::WriteBytes(const void* source, int32_t elementSize, int32_t count) {
    int64_t wanted = int64_t{std::max(elementSize, 0)} * std::max(count, 0);
    if (wanted > INT32_MAX || (wanted > 0 && !source)) return 0;
    auto n = static_cast<int32_t>(wanted);
    const auto* in = static_cast<const uint8_t*>(source);
    if (type == BUFFER_WRAP) {
        if (size <= 0) return 0;
        WrapPosition(position);
        // Even an empty write raises the used size to the position, as after a seek forward.
        if (n == 0) {
            CoverUsed(position);
            return 0;
        }
        PutWrapped(position, in, n);
        WrapPosition(int64_t{position} + n);
        return n;
    }
    if (position < 0) position = 0;
    if (n == 0) {
        CoverUsed(position);
        return 0;
    }
    if (type == BUFFER_GROW && int64_t{position} + n > size) {
        // The margin of 1024, the largest alignment, keeps the sum in Resize within int32.
        if (int64_t{position} + n > INT32_MAX - 1024) return 0;
        // Grows to exactly the end of this write. As n is above 0, the position stays below the
        // new size and Resize does not rewind it; if Resize fails, the checks below cut or refuse
        // the write.
        Resize(position + n);
    }
    if (position >= size) return 0;
    n = std::min(n, size - position);
    std::memcpy(data + position, in, static_cast<size_t>(n));
    position += n;
    CoverUsed(position);
    return n;
}

int32_t IBuffer::WriteString(const char* text) {
    RValue_SetString(&scratch, text ? text : "\x04");
    int32_t result = Write(BUFFER_STRING, &scratch);
    // The slot is freed and then set to undefined, so the destructor's RValue_Free does not meet
    // the released text again.
    RValue_Free(&scratch);
    scratch.v64 = 0;
    scratch.flags = 0;
    scratch.kind = VALUE_UNDEFINED;
    return result;
}

char* IBuffer::ReadString() {
    RValue_Free(&scratch);
    scratch.v64 = 0;
    scratch.flags = 0;
    scratch.kind = VALUE_UNDEFINED;
    Read(BUFFER_STRING, &scratch);
    const char* text = scratch.Kind() == VALUE_STRING ? RValue_GetText(&scratch) : nullptr;
    // The copy has to be made before the slot is freed, as the text belongs to it.
    char* copy = scratch.Kind() == VALUE_STRING ? String_Duplicate(text ? text : "") : nullptr;
    RValue_Free(&scratch);
    scratch.v64 = 0;
    scratch.flags = 0;
    scratch.kind = VALUE_UNDEFINED;
    return copy;
}

int32_t Buffer_TypeSize(int32_t dataType) {
    // Indexed by type minus 1: BUFFER_F64 (9) finds 8, and BUFFER_STRING (11) finds 0.
    static const int32_t kSizes[] = {1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};
    return dataType >= 1 && dataType <= 13 ? kSizes[dataType - 1] : 0;
}
