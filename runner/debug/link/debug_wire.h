// The debugger link's wire: a bounds-checked reader of a tool's frame and the writer of a reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads little-endian fields from a frame; a read past its end fails the reader for good and
// gives zero, so a short or hostile frame never reads outside its bytes.
class CDebugReader {
  public:
    CDebugReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    uint32_t U32();
    int32_t S32() { return int32_t(U32()); }
    uint64_t U64();
    double F64();
    // A counted text (u32 byte count, bytes); fails when the count runs past the frame.
    std::string Text();
    // Skips n bytes; fails when they run past the frame.
    const uint8_t* Bytes(size_t n);
    // False once a read ran past the end.
    bool Ok() const { return m_ok; }
    size_t Position() const { return m_at; }
    size_t Left() const { return m_ok ? m_size - m_at : 0; }
    // Whether a count of entries of at least `each` bytes can fit in what is left.
    bool Fits(uint64_t count, size_t each) const { return m_ok && count * each <= Left(); }

  private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};

// Builds a reply; counts written before their entries are patched in place.
class CDebugWriter {
  public:
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void S32(int32_t v) { Put(&v, 4); }
    void U64(uint64_t v) { Put(&v, 8); }
    void F32(float v) { Put(&v, 4); }
    void F64(double v) { Put(&v, 8); }
    void Put(const void* bytes, size_t n);
    // A string record: u32 byte count with the NUL, the bytes and the NUL; "<null>" for none.
    void String(const char* text);
    // Writes a 0 count and returns where it lies, for Patch.
    size_t Count();
    void Patch(size_t at, uint32_t value);
    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    void Clear() { m_bytes.clear(); }

  private:
    std::vector<uint8_t> m_bytes;
};
