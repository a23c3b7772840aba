// MurmurHash3, the 32-bit x86 variant.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Hash_Murmur3(const void* bytes, size_t length, uint32_t seed);
