// CRC-32 table and the byte-at-a-time checksum.
#include "runner/core/util/crc32.h"

namespace {

uint32_t g_crcTable[256];
bool g_crcTableBuilt = false;

} // namespace

void CRC32_InitTable() {
    if (g_crcTableBuilt) return;
    // Each entry is what eight single-bit steps make of that byte. Entry 0x80 shifts down to 1 in
    // seven steps, and the eighth yields 0xEDB88320.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_crcTable[i] = c;
    }
    g_crcTableBuilt = true;
}

// Inverting the result gives the usual CRC-32: "123456789" returns 0x340BC6D9 here, against
// 0xCBF43926.
uint32_t CRC32(const void* bytes, size_t length) {
    CRC32_InitTable();
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ g_crcTable[(crc ^ p[i]) & 0xFF];
    return crc;
}

uint32_t CRC32_String(const char* text) {
    if (!text) return 0xFFFFFFFFu;
    size_t length = 0;
    while (text[length])
        ++length;
    return CRC32(text, length);
}
