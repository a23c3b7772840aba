// Every read of the data file image goes through here, so every bound is checked once.
#include "runner/run/loader/wad_chunk.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/run/loader/load_error.h"

namespace {

// Splits the container into chunks and reads numbers and texts from them. Wad_ListChunks checks
// that each chunk ends inside the file, so the field reads need to check only against their
// chunk's size. Texts are found by file offset and may lie outside the chunk that names them. A
// failed check throws through Load_Fail. A chunk keeps a pointer to its WadImage, not a copy, so
// that object must outlive it.
constexpr uint32_t kChunkHeaderSize = 8;

// Copied with memcpy because a field may stand at an unaligned address.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

CWadChunk::CWadChunk(const WadImage* image, uint32_t tag, uint32_t dataOffset, uint32_t size)
    : m_image(image), m_tag(tag), m_offset(dataOffset), m_size(size) {
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first, the order in which Wad_Tag packs the letters.
        const char c = char(tag >> (8 * i));
        m_name[i] = c >= 0x20 && c < 0x7F ? c : '?';
    }
}

uint8_t* CWadChunk::Data() const {
    return m_image->start + m_offset;
}

uint8_t* CWadChunk::Need(uint64_t at, uint32_t length) const {
    // The sum is made in 64 bits: a read of 4 bytes at 4294967295 fails here, where a 32-bit sum
    // would wrap to 3 and pass.
    if (at + length > m_size)
        Fail("a read of %u bytes at %llu passes the end of its %u bytes", length,
             (unsigned long long)at, m_size);
    return Data() + at;
}

uint8_t CWadChunk::U8(uint64_t at) const {
    return *Need(at, 1);
}

uint16_t CWadChunk::U16(uint64_t at) const {
    uint16_t value;
    std::memcpy(&value, Need(at, 2), sizeof value);
    return value;
}

uint32_t CWadChunk::U32(uint64_t at) const {
    return ReadU32(Need(at, 4));
}

uint64_t CWadChunk::U64(uint64_t at) const {
    uint64_t value;
    std::memcpy(&value, Need(at, 8), sizeof value);
    return value;
}

float CWadChunk::F32(uint64_t at) const {
    float value;
    std::memcpy(&value, Need(at, 4), sizeof value);
    return value;
}

void CWadChunk::PutU32(uint64_t at, uint32_t value) const {
    std::memcpy(Need(at, 4), &value, sizeof value);
}

void CWadChunk::NeedTable(uint64_t at, uint64_t count, uint64_t entrySize, const char* what) const {
    // Counts are at most 32 bits and entries small, so the product cannot overflow.
    if (at > m_size || count * entrySize > m_size - at)
        Fail("%s of %llu entries of %llu bytes at %llu passes the end of its %u bytes", what,
             (unsigned long long)count, (unsigned long long)entrySize, (unsigned long long)at,
             m_size);
}

bool CWadChunk::Holds(uint32_t fileOffset, uint32_t length) const {
    // For 20 bytes of data at 100, 4 bytes at 116 are inside (16 + 4 = 20) and 4 bytes at 117 are
    // not.
    return fileOffset >= m_offset && uint64_t(fileOffset - m_offset) + length <= m_size;
}

const char* CWadChunk::String(uint32_t fileOffset) const {
    return Wad_String(*m_image, fileOffset, m_name);
}

void CWadChunk::Fail(const char* format, ...) const {
    char text[768];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Load_Fail("Error on load\nChunk %s: %s\n", m_name, text);
}

const char* Wad_String(const WadImage& image, uint32_t fileOffset, const char* where) {
    if (fileOffset == 0) return nullptr;
    if (fileOffset >= image.size)
        Load_Fail("Error on load\nChunk %s: string offset %u lies outside the file (%u bytes)\n",
                  where, fileOffset, image.size);
    const char* text = reinterpret_cast<const char*>(image.start + fileOffset);
    // The search stops at the image's size, so the zero byte kept after the image does not count
    // as an end.
    if (!std::memchr(text, 0, image.size - fileOffset))
        Load_Fail("Error on load\nChunk %s: the text at %u has no end inside the file\n", where,
                  fileOffset);
    return text;
}

std::vector<CWadChunk> Wad_ListChunks(const WadImage* image) {
    const uint32_t size = image->size;
    if (!image->start || size < kChunkHeaderSize)
        Load_Fail("Error on load\nThe game file has %u bytes, too few for its container\n", size);
    const uint32_t formSize = ReadU32(image->start + 4);
    // Widened so that a huge FORM size cannot wrap; a FORM size of 1000 needs a file of 1008
    // bytes.
    if (uint64_t(formSize) + kChunkHeaderSize != size)
        Load_Fail("Error attempting to load wad file with unexpected size %d szFORM %d\n",
                  int32_t(size), int32_t(formSize));

    std::vector<CWadChunk> chunks;
    uint32_t at = kChunkHeaderSize;
    while (at < size) {
        if (size - at < kChunkHeaderSize)
            Load_Fail("Error on load\nThe chunk header at %u passes the end of the file (%u "
                      "bytes)\n",
                      at, size);
        const uint32_t tag = ReadU32(image->start + at);
        const uint32_t length = ReadU32(image->start + at + 4);
        const uint32_t data = at + kChunkHeaderSize;
        // Made before its length is checked, so that the error can show its printable name.
        CWadChunk chunk(image, tag, data, length);
        // Compared with the bytes left, as data + length could wrap. This also keeps at from
        // passing size, on which the subtraction at the loop's top relies.
        if (length > size - data)
            Load_Fail("Error on load\nChunk %s at %u: its %u bytes pass the end of the file (%u "
                      "bytes)\n",
                      chunk.Name(), at, length, size);
        chunks.push_back(chunk);
        at = data + length;
    }
    return chunks;
}
