// The state writer and reader.
#include "runner/rollback/state_bytes.h"

// Appends values to a growing byte vector and reads them back behind a failure flag that sticks. A
// decoder can run through a whole sequence and test the flag once at the end. The read position
// never passes the block's size, which keeps the unsigned subtraction of the two from wrapping.
void CStateWriter::Put(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

// A null pointer is written like an empty string, so the two cannot be told apart when read back.
void CStateWriter::String(const char* text) {
    if (text) Put(text, std::strlen(text));
    U8(0);
}

std::string CStateReader::String() {
    if (!m_whole) return "";
    const void* end = std::memchr(m_data + m_position, 0, m_size - m_position);
    if (!end) {
        m_whole = false;
        return "";
    }
    const auto* stop = static_cast<const uint8_t*>(end);
    std::string text(reinterpret_cast<const char*>(m_data + m_position),
                     size_t(stop - (m_data + m_position)));
    // The extra 1 steps over the terminator: "ab" starting at position 4 has its zero at 6, and
    // reading resumes at 7.
    m_position = size_t(stop - m_data) + 1;
    return text;
}

bool CStateReader::Bytes(void* out, size_t size) {
    if (!m_whole || size > m_size - m_position) {
        m_whole = false;
        return false;
    }
    if (size) std::memcpy(out, m_data + m_position, size);
    m_position += size;
    return true;
}

int32_t CStateReader::Count(size_t minBytes) {
    const int32_t count = S32();
    // Dividing what is left avoids overflow in a product. With 10 bytes left and entries of at
    // least 4, a count of 2 passes and 3 fails.
    if (!m_whole || count < 0 || (minBytes && size_t(count) > Left() / minBytes)) {
        m_whole = false;
        return 0;
    }
    return count;
}
