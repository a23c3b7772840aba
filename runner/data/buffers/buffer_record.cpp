// Typed record writes and reads over IBuffer.
#include "runner/data/buffers/buffer_record.h"

#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer.h"

// Passes typed values between C++ and a buffer by wrapping each one in an RValue for IBuffer's
// Write and Read. Numbers travel as doubles, which hold 32-bit integers exactly. The reader must
// ask for the same types in the same order as they were written, since no type marks are stored.
void Buffer_WriteNumber(IBuffer* buffer, int32_t dataType, double number) {
    RValue v{};
    v.val = number;
    v.kind = VALUE_REAL;
    buffer->Write(dataType, &v);
}

void BufferRecordWriter::S32(int32_t value) {
    Buffer_WriteNumber(m_buffer, BUFFER_S32, value);
}

void BufferRecordWriter::U32(uint32_t value) {
    Buffer_WriteNumber(m_buffer, BUFFER_U32, value);
}

void BufferRecordWriter::F32(float value) {
    Buffer_WriteNumber(m_buffer, BUFFER_F32, value);
}

void BufferRecordWriter::F64(double value) {
    Buffer_WriteNumber(m_buffer, BUFFER_F64, value);
}

void BufferRecordWriter::String(const char* text) {
    m_buffer->WriteString(text ? text : "");
}

double BufferRecordReader::Number(int32_t dataType) {
    // After a failure the buffer is not read again, so its position stays put.
    if (!m_whole) return 0.0;
    RValue v{};
    if (m_buffer->Read(dataType, &v) != BUFFER_OK) {
        m_whole = false;
        return 0.0;
    }
    return RValue_AsReal(&v);
}

int32_t BufferRecordReader::S32() {
    return static_cast<int32_t>(Number(BUFFER_S32));
}

uint32_t BufferRecordReader::U32() {
    return static_cast<uint32_t>(Number(BUFFER_U32));
}

float BufferRecordReader::F32() {
    return static_cast<float>(Number(BUFFER_F32));
}

double BufferRecordReader::F64() {
    return Number(BUFFER_F64);
}

std::string BufferRecordReader::String() {
    if (!m_whole) return {};
    RValue v{};
    const bool read = m_buffer->Read(BUFFER_STRING, &v) == BUFFER_OK;
    const char* text = read ? RValue_GetText(&v) : nullptr;
    std::string result = text ? text : "";
    // Released only after the text was copied to result, and before the failure return so that
    // both paths free it.
    RValue_Free(&v);
    // Without a zero byte the read runs one past the end.
    if (!read || m_buffer->position > m_buffer->size) {
        m_whole = false;
        return {};
    }
    return result;
}

int32_t BufferRecordReader::Count(int64_t minBytes) {
    const int32_t count = S32();
    const int64_t left = int64_t{m_buffer->size} - m_buffer->position;
    // With 20 bytes left after the count and minBytes 8, a count of 2 passes (16) and 3 fails
    // (24). Callers can thus size storage by the count.
    if (!m_whole || count < 0 || int64_t{count} * minBytes > left) {
        m_whole = false;
        return 0;
    }
    return count;
}

void BufferRecordReader::Skip(int64_t bytes) {
    if (!m_whole) return;
    // Compared with the bytes left instead of added to the position, so a huge skip cannot
    // overflow.
    if (bytes < 0 || bytes > int64_t{m_buffer->size} - m_buffer->position) {
        m_whole = false;
        return;
    }
    m_buffer->position += static_cast<int32_t>(bytes);
}
