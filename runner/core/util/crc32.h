// CRC-32 (reflected, polynomial 0xEDB88320) without the closing inversion.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds the lookup table; later calls do nothing.
void CRC32_InitTable();
// The register after the bytes, starting from 0xFFFFFFFF and not inverted at the end.
uint32_t CRC32(const void* bytes, size_t length);
// CRC32 over the text up to its terminating zero; 0xFFFFFFFF for a null text.
uint32_t CRC32_String(const char* text);
