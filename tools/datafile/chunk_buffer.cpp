// A chunk's data as it is built, with the file offsets to fill in once the file is laid out.
#include "tools/datafile/chunk_buffer.h"

#include <cstring>

#include "tools/datafile/string_table.h"

namespace datafile {

// Low byte first whatever the host's byte order, so 0x1234 is stored as 34 12; U32 and U64 build
// on this by sending their low half first.
void ChunkBuffer::U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
}

void ChunkBuffer::U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
}

void ChunkBuffer::U64(uint64_t v) {
    U32(uint32_t(v));
    U32(uint32_t(v >> 32));
}

void ChunkBuffer::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void ChunkBuffer::Bytes(const void* bytes, uint32_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    m_data.insert(m_data.end(), p, p + count);
}

void ChunkBuffer::Text(std::string_view text) {
    Bytes(text.data(), uint32_t(text.size()));
    U8(0);
}

uint32_t ChunkBuffer::GetU32(uint32_t at) const {
    return uint32_t(m_data[at]) | uint32_t(m_data[at + 1]) << 8 | uint32_t(m_data[at + 2]) << 16 |
           uint32_t(m_data[at + 3]) << 24;
}

void ChunkBuffer::PutU32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m_data[at + i] = uint8_t(v >> (8 * i));
}

// The placeholder goes in first so that SetOffset has a word to refer to; it stays 0 when the
// target has no chunk.
void ChunkBuffer::Offset(Place target) {
    U32(0);
    SetOffset(Size() - 4, target);
}

// Only notes the fixup and leaves the word's bytes alone; the -1 marks it as a place, not a
// string.
void ChunkBuffer::SetOffset(uint32_t at, Place target) {
    if (target.chunk) m_fixups.push_back({at, target, -1});
}

// Keeps the index from Intern, not an offset.
void ChunkBuffer::String(std::string_view text) {
    U32(0);
    if (!text.empty()) m_fixups.push_back({Size() - 4, {}, m_strings.Intern(text)});
}

} // namespace datafile
