// The buffer table: buffers by index for scripts and the other subsystems, and its locks.
#pragma once

#include <cstdint>

class IBuffer;
class Mutex;
struct RValue;

// The RefType tag of buffer references.
constexpr uint32_t REF_TAG_BUFFER = 0x08000001;

// The frame lock: held by the frame, taken by native extensions around buffer bytes. Created
// by BufferBuiltins_Init.
extern Mutex* g_pBufferMutex;

// Under "Buffer_Alloc": the first empty entry, or a new one after growing the table (32, then
// doubling); the entry holds a placeholder until the caller stores its buffer.
int32_t Buffer_AllocIndex();
// Stores the buffer in an entry taken by Buffer_AllocIndex.
void Buffer_Store(int32_t index, IBuffer* buffer);
// A new buffer of the type (0 to 4) in the table; -1 with the script error for other types.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A fast buffer (type 3) gets a copy of the bytes and its position at the end; other types use
// the memory itself, owning it when asked. The used size is the size either way.
int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, int32_t type, int32_t alignment,
                                bool owns);
// The buffer, or null for an index outside the table or an empty entry. No lock.
IBuffer* Buffer_Get(int32_t index);
// Under "Buffer_Alloc": destroys the buffer, whatever its reference count, and empties the entry.
void Buffer_Delete(int32_t index);
// Destroys every buffer (shut-down, and before another game file starts).
void Buffer_FreeAll();
// IBuffer::WriteArray (type 1) on the buffer of the index; -1 with "Illegal Buffer Index %d".
int32_t Buffer_WriteArrayAt(int32_t index, const uint8_t* bytes, int32_t count);
// IBuffer::Write on the buffer of the index; -1 with "Illegal Buffer Index %d".
int32_t Buffer_WriteValueAt(int32_t index, int32_t dataType, const RValue* value);
// The number of live buffers, the highest live index (-1 for none) and the table length.
int32_t Buffer_CountLive(int32_t* lastIndex, int32_t* tableLength);
// The table length: the bound of buffer handles.
int32_t Buffer_TableLength();
// The "Buffer_Alloc" lock.
Mutex* Buffer_AllocMutex();
