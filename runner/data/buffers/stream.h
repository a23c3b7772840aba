// CStream: a growable little-endian byte stream with its hexadecimal text form, behind the
// containers' write and read built-ins and the runner's inflating stream.
#pragma once

#include <cstdint>

class CStream {
  public:
    // When set the stream does not own its data and never frees it.
    bool borrowed = false;
    // Bytes available in the data block.
    int64_t capacity = 0;
    // The next byte to read or write; for a stream being written, the length written.
    int64_t position = 0;
    uint8_t* data = nullptr;

    // Position 0, a zero-filled block of that capacity when it is not 0.
    explicit CStream(int64_t initialCapacity = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Reads over caller bytes that stay the caller's.
    void Borrow(uint8_t* bytes, int64_t size);

    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    // int32 length up to the terminator (0 for null), then the bytes.
    void WriteString(const char* text);
    // Nothing for n <= 0 or no bytes.
    void WriteBytes(const void* bytes, int64_t n);

    // 0, with no advance, when the value does not fit in the bytes that remain.
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    // int32 length from the bytes that remain (missing high bytes 0); null for a length of 0
    // or below; else a new zero-terminated block (MemoryManager) cut to the bytes that remain.
    char* ReadString();
    // Copies at most the bytes that remain; answers the bytes copied.
    int64_t ReadBytes(void* destination, int64_t n);

    // Origin 0 from the start, 1 from the position, 2 from the capacity; never below 0.
    int64_t Seek(int64_t offset, int32_t origin);
    int64_t Capacity() const { return capacity; }
    int64_t Remaining() const { return position < capacity ? capacity - position : 0; }

    // Two uppercase hex digits per byte from 0 to the position, in a new zero-terminated block
    // (MemoryManager); null for an empty stream.
    char* ToHex() const;
    // The leading run of hex digit pairs (either case) decoded into a new block, position 0.
    void FromHex(const char* text);

  private:
    void Reserve(int64_t n);
    void Put(const void* bytes, int64_t n);
    bool Take(void* bytes, int64_t n);
    void Release();
};
