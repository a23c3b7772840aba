// Little-endian typed values in a byte block: the writer of saved states and preferences, and a
// reader that refuses every read past the end of its block.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CStateWriter {
  public:
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    void S16(int16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void S32(int32_t v) { Put(&v, 4); }
    void U64(uint64_t v) { Put(&v, 8); }
    // Numbers pass through a double, as the buffer's writers take them.
    void F32(double v) {
        const float f = float(v);
        Put(&f, 4);
    }
    void F64(double v) { Put(&v, 8); }
    void String(const char* text);
    void Bytes(const void* data, size_t size) { Put(data, size); }
    // Overwrites four bytes written before.
    void PatchS32(size_t offset, int32_t v) { std::memcpy(&bytes[offset], &v, 4); }
    size_t Size() const { return bytes.size(); }

  private:
    void Put(const void* data, size_t size);
};

class CStateReader {
  public:
    CStateReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // False once a read ran past the end; every later read gives 0 or "".
    bool Whole() const { return m_whole; }
    void Fail() { m_whole = false; }
    size_t Position() const { return m_position; }
    void SetPosition(size_t position) { m_position = position <= m_size ? position : m_size; }
    size_t Left() const { return m_size - m_position; }

    uint8_t U8() { return Get<uint8_t>(); }
    int16_t S16() { return Get<int16_t>(); }
    uint32_t U32() { return Get<uint32_t>(); }
    int32_t S32() { return Get<int32_t>(); }
    uint64_t U64() { return Get<uint64_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }
    std::string String();
    // Copies size bytes; false (nothing copied) when they are not all there.
    bool Bytes(void* out, size_t size);
    // A count of entries of at least minBytes each that fit in what is left, else 0 and a fail.
    int32_t Count(size_t minBytes);

  private:
    template <class T> T Get() {
        T v{};
        Bytes(&v, sizeof v);
        return v;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_whole = true;
};
