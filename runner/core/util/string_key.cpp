// Text keys of the hash maps.
#include "runner/core/util/string_key.h"

#include "runner/core/util/hash_murmur3.h"

#include <cstring>

uint32_t StringKey_Hash(const char* text) {
    return Hash_Murmur3(text, std::strlen(text), 0);
}

bool StringKey_Equals(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}
