// IBuffer: a block of memory with a type, an alignment, a read/write position and a used size,
// read and written as typed little-endian values; Buffer_Standard and Buffer_Fast.
#pragma once

#include "runner/core/values/rvalue.h"

#include <cstdint>

enum BufferType : int32_t {
    BUFFER_FIXED = 0,
    BUFFER_GROW = 1,
    BUFFER_WRAP = 2,
    BUFFER_FAST = 3,
    BUFFER_VBUFFER = 4,
};

// The type argument of reads, writes, peeks, pokes and fills.
enum BufferDataType : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

// Results of the typed operations.
constexpr int32_t BUFFER_OK = 0;
constexpr int32_t BUFFER_FAILED = -1;
constexpr int32_t BUFFER_NO_ROOM = -2;
constexpr int32_t BUFFER_BAD_TYPE = -4;

class IBuffer {
  public:
    // The allocation (size plus alignment bytes), or caller memory.
    uint8_t* memory = nullptr;
    int32_t allocatedBytes = 0;
    // The first byte: memory rounded up to the alignment, or caller memory as given.
    uint8_t* data = nullptr;
    // Usable bytes (the capacity).
    int32_t size = 0;
    // A power of two from 1 to 1024.
    int32_t alignment = 1;
    int32_t type = BUFFER_GROW;
    int32_t position = 0;
    // The highest byte offset written so far, never more than the size.
    int32_t usedSize = 0;
    // 0 to alignment-1, added to the position when it is aligned.
    int32_t alignmentPhase = 0;
    // The value slot of WriteString and ReadString; undefined between uses.
    RValue scratch{};
    bool ownsMemory = false;
    // Pending asynchronous operations using the buffer; script cannot delete it while above 0.
    int32_t refCount = 0;

    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Size bytes (zero-filled) of the type with the requested alignment, owned.
    void InitSized(int32_t newSize, int32_t newType, int32_t requestedAlignment);
    // The caller's memory as the data, unaligned; freed with the buffer when owned.
    void InitFromMemory(void* bytes, int32_t newSize, int32_t newType, int32_t requestedAlignment,
                        bool owns);
    // No memory, size 0, alignment 1, grow.
    void InitEmpty();

    // Writes the value as the data type at the (aligned) position and advances: 0, -1 for an
    // unknown type or no text, -2 for no room.
    virtual int32_t Write(int32_t dataType, const RValue* value);
    // Copies bytes at the position (type 1 only, else -4) without alignment: 0 or -2.
    virtual int32_t WriteArray(int32_t dataType, const uint8_t* bytes, int32_t count);
    // Reads a value of the data type at the (aligned) position and advances: 0, or -1 with the
    // value -3.0 past the end (0 for other failures).
    virtual int32_t Read(int32_t dataType, RValue* out);
    // Base 0 from the start, 1 relative, 2 back from the end; answers the position.
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Reads at the offset without moving the position; the value is untouched outside.
    virtual void Peek(int32_t offset, int32_t dataType, RValue* out);
    // Writes at the offset without moving the position.
    virtual void Poke(int32_t offset, int32_t dataType, const RValue* value);
    // Writes the range of the used bytes as the whole file in the save area.
    virtual bool Save(const char* name, int32_t offset, int32_t count);
    // Reads the file (save area first, then the game folder) into the buffer.
    virtual bool Load(const char* name, int32_t sourceOffset, int32_t count,
                      int32_t destinationOffset);
    virtual void Base64Encode(RValue* out, int32_t offset, int32_t count);
    // True when at least one byte was decoded.
    virtual bool Base64Decode(const char* text, int32_t destinationOffset, int32_t count);
    virtual void MD5(RValue* out, int32_t offset, int32_t count);
    virtual void SHA1(RValue* out, int32_t offset, int32_t count);
    virtual void CRC32(RValue* out, int32_t offset, int32_t count);
    // New memory of the new size with the old bytes kept; answers the new used size.
    virtual int32_t Resize(int32_t newSize);
    virtual void Copy(int32_t offset, int32_t count, IBuffer* destination,
                      int32_t destinationOffset);
    virtual void Fill(int32_t offset, int32_t count, int32_t dataType, const RValue* value,
                      int32_t stride, bool zeroGaps);
    // A new block (MemoryManager) of the compressed range and its length, or null.
    virtual uint8_t* Compress(int32_t offset, int32_t count, int32_t* length);
    // A new block (MemoryManager) of the inflated used bytes and its length, or null.
    virtual uint8_t* Decompress(int32_t* length);

    // Copies elementSize * count bytes from the position without alignment; answers the bytes.
    int32_t ReadBytes(void* destination, int32_t elementSize, int32_t count);
    // Copies elementSize * count bytes to the position without alignment; answers the bytes.
    int32_t WriteBytes(const void* source, int32_t elementSize, int32_t count);
    // Writes the text and a zero (a missing text as the text "\x04"); the Write result.
    int32_t WriteString(const char* text);
    // A new block (MemoryManager) with the zero-terminated text at the position, or null.
    char* ReadString();

  protected:
    IBuffer() = default;

    // Moves the position to the next aligned place.
    void AlignPosition();
    // Sets a wrap buffer's position to the place inside it, the phase following each wrap.
    void WrapPosition(int64_t at);
    // Raises the used size to cover an end offset.
    void CoverUsed(int64_t end);
    // Copies bytes at the offset, a wrap buffer continuing at 0.
    void PutWrapped(int64_t offset, const uint8_t* bytes, int32_t count);
    void GetWrapped(int64_t offset, uint8_t* bytes, int32_t count) const;
    // A range of the used bytes: offset clamped, a negative count meaning the rest.
    void UsedRange(int32_t* offset, int32_t* count) const;
};

// Types 0, 1, 2 and 4.
class Buffer_Standard : public IBuffer {
  public:
    // An empty grow buffer.
    Buffer_Standard() { InitEmpty(); }
    Buffer_Standard(int32_t newSize, int32_t newType, int32_t requestedAlignment) {
        InitSized(newSize, newType, requestedAlignment);
    }
    ~Buffer_Standard() override;
};

// Type 3: one-byte values only, no alignment, no growth and no wrapping.
class Buffer_Fast : public IBuffer {
  public:
    explicit Buffer_Fast(int32_t newSize) { InitSized(newSize, BUFFER_FAST, 1); }
    ~Buffer_Fast() override;

    int32_t Write(int32_t dataType, const RValue* value) override;
    int32_t Read(int32_t dataType, RValue* out) override;
    void Peek(int32_t offset, int32_t dataType, RValue* out) override;
    void Poke(int32_t offset, int32_t dataType, const RValue* value) override;
};

// The byte count of a data type: 0 for the string types and unknown types.
int32_t Buffer_TypeSize(int32_t dataType);

// Copies count bytes (-1: all) of the source into the buffer at the destination offset with the
// grow and wrap rules; the destination offset after the copy, or -1.
int32_t Buffer_CopyMemory(IBuffer* destination, const void* source, int32_t sourceLength,
                          int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool grow,
                          bool wrapDestination, bool wrapSource);
// The same copy between two plain blocks; -1 when either is missing or empty, or a
// non-wrapping destination offset is at or past its end.
int32_t Buffer_CopyWrapped(void* destination, int32_t destinationLength, const void* source,
                           int32_t sourceLength, int32_t sourceOffset, int32_t count,
                           int32_t destinationOffset, bool wrapDestination, bool wrapSource);
