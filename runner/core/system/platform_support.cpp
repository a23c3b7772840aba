// Environment look-up; names and values are UTF-8 bytes on Linux.
#include "runner/core/system/platform_support.h"

#include "runner/core/memory/memory_manager.h"

#include <cstdlib>
#include <cstring>

char* Platform_GetEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return nullptr;
    size_t size = std::strlen(value) + 1;
    auto* copy = static_cast<char*>(MM_ALLOC(size, false));
    std::memcpy(copy, value, size);
    return copy;
}

bool Platform_ReturnFalse() {
    return false;
}
