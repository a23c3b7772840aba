// Records of typed values in a byte buffer: a writer of numbers and texts, and a reader that
// keeps one failure flag for the whole record, so a record is checked once after reading it.
#pragma once

#include <cstdint>
#include <string>

class IBuffer;

// Writes the number as the data type at the buffer's position.
void Buffer_WriteNumber(IBuffer* buffer, int32_t dataType, double number);

class BufferRecordWriter {
  public:
    explicit BufferRecordWriter(IBuffer* buffer) : m_buffer(buffer) {}

    void S32(int32_t value);
    void U32(uint32_t value);
    void F32(float value);
    void F64(double value);
    void Bool(bool value) { S32(value ? 1 : 0); }
    // The text's bytes and a zero.
    void String(const char* text);

  private:
    IBuffer* m_buffer;
};

class BufferRecordReader {
  public:
    explicit BufferRecordReader(IBuffer* buffer) : m_buffer(buffer) {}

    // False once any read ran past the end; every read after that gives 0 or "".
    bool Whole() const { return m_whole; }
    // Marks the record as unusable.
    void Fail() { m_whole = false; }

    int32_t S32();
    uint32_t U32();
    float F32();
    double F64();
    bool Bool() { return S32() != 0; }
    // A text ended by a zero byte inside the buffer.
    std::string String();
    // An s32 count of records of at least minBytes each; a negative count, or one whose records
    // cannot fit in the bytes left, fails the record and gives 0.
    int32_t Count(int64_t minBytes);
    // Moves past bytes that must lie inside the buffer.
    void Skip(int64_t bytes);

  private:
    double Number(int32_t dataType);

    IBuffer* m_buffer;
    bool m_whole = true;
};
