// IBuffer: a growable byte buffer with typed little-endian reads and writes at a position.
#pragma once

#include <cstdint>

struct RValue;

// Buffer data types of the typed reads and writes.
enum BufferDataType : int32_t {
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_U64 = 12,
};

class IBuffer {
  public:
    uint8_t* data = nullptr;
    int32_t position = 0;
    // Bytes written so far (the high-water mark of the position).
    int32_t usedSize = 0;
    // Bytes allocated.
    int32_t size = 0;
    // Raised and lowered by asynchronous users.
    int32_t refCount = 0;

    explicit IBuffer(int32_t initialSize = 0);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Writes the value converted to the type at the position and advances; false for an
    // unknown type.
    virtual bool Write(int32_t type, const RValue* value);
    // Reads a value of the type at the position and advances: a number, or an int64 for
    // BUFFER_U64. False, with the number 0, when the bytes run out or the type is unknown.
    virtual bool Read(int32_t type, RValue* out);
    // Writes the text and its terminating zero.
    void WriteString(const char* text);
    // A new block (MemoryManager) holding the zero-terminated text at the position; the text
    // ends at the end of the written bytes when no zero comes first.
    char* ReadString();
    void SeekStart() { position = 0; }

  private:
    void Reserve(int32_t bytes);
    void Put(const void* bytes, int32_t count);
};
