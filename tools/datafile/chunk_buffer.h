// A chunk's data as it is built, with the file offsets to fill in once the file is laid out.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace datafile {

class ChunkBuffer;
class StringTable;

// A byte position inside a chunk's data; no chunk means no place (offset 0).
struct Place {
    const ChunkBuffer* chunk = nullptr;
    uint32_t at = 0;
};

// The four letters of a tag as the loader compares them: one little-endian u32.
constexpr uint32_t ChunkTag(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 |
           uint32_t(uint8_t(name[2])) << 16 | uint32_t(uint8_t(name[3])) << 24;
}

class ChunkBuffer {
  public:
    // A u32 at `at` that becomes the file offset of a place, or of a string's first character.
    struct Fixup {
        uint32_t at;
        Place target;
        int64_t string; // string index, or -1 for a place
    };

    ChunkBuffer(uint32_t tag, StringTable& strings) : m_tag(tag), m_strings(strings) {}

    uint32_t Tag() const { return m_tag; }
    uint32_t Size() const { return uint32_t(m_data.size()); }
    const std::vector<uint8_t>& Data() const { return m_data; }
    const std::vector<Fixup>& Fixups() const { return m_fixups; }
    Place Here() const { return {this, Size()}; }
    Place At(uint32_t at) const { return {this, at}; }

    void U8(uint8_t v) { m_data.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(uint32_t(v)); }
    void U64(uint64_t v);
    void F32(float v);
    void Zeros(uint32_t count) { m_data.insert(m_data.end(), count, 0); }
    void Bytes(const void* bytes, uint32_t count);
    // The text's bytes and a terminating zero.
    void Text(std::string_view text);
    void Align4() { Zeros((4 - Size() % 4) % 4); }

    uint32_t GetU32(uint32_t at) const;
    void PutU32(uint32_t at, uint32_t v);

    // A u32 that becomes the file offset of the place (0 for no place).
    void Offset(Place target);
    // The same for a word already written at `at`.
    void SetOffset(uint32_t at, Place target);
    // A u32 that becomes the file offset of the text's first character in the string chunk;
    // an empty text is written as 0.
    void String(std::string_view text);

  private:
    uint32_t m_tag;
    StringTable& m_strings;
    std::vector<uint8_t> m_data;
    std::vector<Fixup> m_fixups;
};

} // namespace datafile
