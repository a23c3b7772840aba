// CStream: growth, little-endian fields, strings and the hexadecimal text form.
#include "runner/data/buffers/stream.h"

#include "runner/core/memory/memory_manager.h"

#include <cstring>

namespace {

// Keeps one byte block with a single position shared by reading and writing. Writes go through
// Put, which has Reserve enlarge the block, and the fixed-size reads go through Take, which moves
// the position only when all bytes are there. The block is either owned or borrowed, and Release
// is the one place that frees an owned one. The hexadecimal form covers the bytes before the
// position when written, and replaces the whole content when read.
const char kHexDigits[] = "0123456789ABCDEF";

int32_t HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // The terminating zero also ends up here, which is what stops the scan in FromHex.
    return -1;
}

} // namespace

CStream::CStream(int64_t initialCapacity) {
    if (initialCapacity > 0) {
        data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(initialCapacity), true));
        if (data) capacity = initialCapacity;
    }
}

CStream::~CStream() {
    Release();
}

void CStream::Release() {
    if (!borrowed) MM_FREE(data);
    data = nullptr;
    borrowed = false;
    capacity = 0;
    position = 0;
}

// Drops the current block first. The caller's bytes must outlive their use here.
void CStream::Borrow(uint8_t* bytes, int64_t size) {
    Release();
    data = bytes;
    capacity = size;
    borrowed = true;
}

void CStream::Reserve(int64_t n) {
    if (position + n <= capacity) return;
    // The larger of double the capacity and the exact need: at capacity and position 16, 4 more
    // bytes give 32, but 40 more give 56.
    int64_t grown = capacity * 2 > position + n ? capacity * 2 : position + n;
    if (borrowed) {
        // A borrowed block is not this stream's to reallocate, so its bytes are copied to a new
        // block that the stream owns from then on.
        auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(grown), true));
        if (!block) return;
        if (data && capacity > 0) std::memcpy(block, data, static_cast<size_t>(capacity));
        data = block;
        borrowed = false;
    } else {
        auto* block = static_cast<uint8_t*>(MM_REALLOC(data, static_cast<uint64_t>(grown)));
        if (!block) return;
        data = block;
    }
    capacity = grown;
}

void CStream::Put(const void* bytes, int64_t n) {
    Reserve(n);
    // Reserve reports failure only by leaving the capacity as it was; the write is then dropped
    // and the position stays.
    if (position + n > capacity) return;
    std::memcpy(data + position, bytes, static_cast<size_t>(n));
    position += n;
}

bool CStream::Take(void* bytes, int64_t n) {
    if (Remaining() < n) return false;
    std::memcpy(bytes, data + position, static_cast<size_t>(n));
    position += n;
    return true;
}

void CStream::WriteInt32(int32_t value) {
    Put(&value, sizeof value);
}

void CStream::WriteInt64(int64_t value) {
    Put(&value, sizeof value);
}

void CStream::WriteDouble(double value) {
    Put(&value, sizeof value);
}

void CStream::WriteString(const char* text) {
    auto length = static_cast<int32_t>(text ? std::strlen(text) : 0);
    WriteInt32(length);
    WriteBytes(text, length);
}

void CStream::WriteBytes(const void* bytes, int64_t n) {
    if (n <= 0 || !bytes) return;
    Put(bytes, n);
}

int32_t CStream::ReadInt32() {
    int32_t value = 0;
    return Take(&value, sizeof value) ? value : 0;
}

int64_t CStream::ReadInt64() {
    int64_t value = 0;
    return Take(&value, sizeof value) ? value : 0;
}

double CStream::ReadDouble() {
    double value = 0;
    return Take(&value, sizeof value) ? value : 0;
}

char* CStream::ReadString() {
    int32_t length = 0;
    // With a single byte 5 left, the length is 5 but nothing remains after it, so the result is an
    // empty string, not null.
    int64_t lengthBytes = Remaining() < 4 ? Remaining() : 4;
    Take(&length, lengthBytes);
    if (length <= 0) return nullptr;
    int64_t n = length < Remaining() ? length : Remaining();
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(n) + 1, false));
    if (!text) return nullptr;
    Take(text, n);
    text[n] = '\0';
    return text;
}

int64_t CStream::ReadBytes(void* destination, int64_t n) {
    if (n <= 0) return 0;
    if (n > Remaining()) n = Remaining();
    Take(destination, n);
    return n;
}

int64_t CStream::Seek(int64_t offset, int32_t origin) {
    int64_t base = origin == 1 ? position : (origin == 2 ? capacity : 0);
    // Only the lower end is clamped. Past the capacity Remaining is 0, so reads find nothing, and
    // a write makes Reserve grow the block from there.
    position = base + offset < 0 ? 0 : base + offset;
    return position;
}

char* CStream::ToHex() const {
    if (position <= 0 || !data) return nullptr;
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(position) * 2 + 1, false));
    if (!text) return nullptr;
    for (int64_t i = 0; i < position; ++i) {
        text[2 * i] = kHexDigits[data[i] >> 4];
        text[2 * i + 1] = kHexDigits[data[i] & 15];
    }
    text[2 * position] = '\0';
    return text;
}

void CStream::FromHex(const char* text) {
    Release();
    if (!text) return;
    int64_t pairs = 0;
    // Stops at the first character that is not a hex digit, without reading beyond the terminator.
    // The text 3F0 gives one byte, 0x3F, and the odd digit is ignored.
    while (HexValue(text[2 * pairs]) >= 0 && HexValue(text[2 * pairs + 1]) >= 0)
        ++pairs;
    if (pairs == 0) return;
    data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(pairs), false));
    if (!data) return;
    for (int64_t i = 0; i < pairs; ++i)
        data[i] = static_cast<uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
    capacity = pairs;
}
