// Bounds-checked reading of the game data file: the FORM container's chunks and the fields,
// tables and texts inside them. A read outside the file or its chunk ends the load.
#pragma once

#include <cstdint>
#include <vector>

// The game file in memory: its bytes, followed by one zero byte, and their count.
struct WadImage {
    uint8_t* start = nullptr;
    uint32_t size = 0;
};

// A chunk tag as the u32 that its four letters make.
constexpr uint32_t Wad_Tag(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 |
           uint32_t(uint8_t(name[2])) << 16 | uint32_t(uint8_t(name[3])) << 24;
}

// One chunk's data. Positions are relative to the data unless a name says "file offset".
class CWadChunk {
  public:
    CWadChunk() = default;
    CWadChunk(const WadImage* image, uint32_t tag, uint32_t dataOffset, uint32_t size);

    uint32_t Tag() const { return m_tag; }
    // The four letters of the tag (other bytes shown as '?').
    const char* Name() const { return m_name; }
    uint32_t Size() const { return m_size; }
    // File offset of the data.
    uint32_t Offset() const { return m_offset; }
    uint8_t* Data() const;
    const WadImage& Image() const { return *m_image; }

    uint8_t U8(uint64_t at) const;
    uint16_t U16(uint64_t at) const;
    uint32_t U32(uint64_t at) const;
    int32_t I32(uint64_t at) const { return int32_t(U32(at)); }
    uint64_t U64(uint64_t at) const;
    float F32(uint64_t at) const;
    void PutU32(uint64_t at, uint32_t value) const;

    // Ends the load unless count entries of entrySize bytes from `at` lie inside the data.
    void NeedTable(uint64_t at, uint64_t count, uint64_t entrySize, const char* what) const;
    // Whether [fileOffset, fileOffset + length) lies inside the data.
    bool Holds(uint32_t fileOffset, uint32_t length) const;
    // The zero-terminated text at a file offset; null for offset 0.
    const char* String(uint32_t fileOffset) const;

    // Ends the load with "Error on load\nChunk XXXX: <text>\n".
    [[noreturn]] void Fail(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  private:
    // The data's byte at `at`, after checking that `length` bytes from there are inside.
    uint8_t* Need(uint64_t at, uint32_t length) const;

    const WadImage* m_image = nullptr;
    uint32_t m_tag = 0;
    uint32_t m_offset = 0;
    uint32_t m_size = 0;
    char m_name[5] = {};
};

// The text at a file offset, null for 0; ends the load when it does not end inside the file.
const char* Wad_String(const WadImage& image, uint32_t fileOffset, const char* where);

// Checks the container (the file size must be the FORM size plus 8) and lists its chunks
// from offset 8 in file order, chunks of size 0 included. Ends the load when the size does
// not match or a chunk passes the end of the file.
std::vector<CWadChunk> Wad_ListChunks(const WadImage* image);
