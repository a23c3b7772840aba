// The debugger link's reader and writer.
#include "runner/debug/link/debug_wire.h"

#include <cstring>

// Moves bounds-checked fields out of a request and appends fields to a growing reply. Reads all go
// through one check, which compares n with the bytes left, so a huge n can't wrap past it; after a
// failure the position stays put and later reads give zero or empty text. Callers can therefore
// read several fields and test Ok() once.
const uint8_t* CDebugReader::Bytes(size_t n) {
    if (!m_ok || n > m_size - m_at) {
        m_ok = false;
        return nullptr;
    }
    const uint8_t* at = m_bytes + m_at;
    m_at += n;
    return at;
}

uint32_t CDebugReader::U32() {
    uint32_t v = 0;
    if (const uint8_t* p = Bytes(4)) std::memcpy(&v, p, 4);
    return v;
}

uint64_t CDebugReader::U64() {
    uint64_t v = 0;
    if (const uint8_t* p = Bytes(8)) std::memcpy(&v, p, 8);
    return v;
}

double CDebugReader::F64() {
    double v = 0;
    if (const uint8_t* p = Bytes(8)) std::memcpy(&v, p, 8);
    return v;
}

std::string CDebugReader::Text() {
    const uint32_t n = U32();
    const uint8_t* p = Bytes(n);
    if (!p) return {};
    std::string text(reinterpret_cast<const char*>(p), n);
    // The tool counts the terminating NUL.
    const size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return text;
}

void CDebugWriter::Put(const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), p, p + n);
}

void CDebugWriter::String(const char* text) {
    if (!text) text = "<null>";
    const size_t n = std::strlen(text) + 1;
    U32(uint32_t(n));
    Put(text, n);
}

size_t CDebugWriter::Count() {
    const size_t at = m_bytes.size();
    U32(0);
    return at;
}

// Takes an offset, not a pointer, because the vector may have moved its bytes since Count().
void CDebugWriter::Patch(size_t at, uint32_t value) {
    std::memcpy(m_bytes.data() + at, &value, 4);
}
