// Path_GetDirectory.
#include "runner/core/system/path.h"

#include "runner/core/memory/memory_manager.h"

#include <cstring>

// Cuts the path at whichever of its last '/' and last '\' comes later and copies the front part,
// so "a/b\c" gives "a/b". The path must not be null.
char* Path_GetDirectory(const char* path, bool keepSeparator) {
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = (!slash || (backslash && backslash > slash)) ? backslash : slash;
    size_t length = 0;
    // A separator at index 0 leaves the length 0, so "/x" gives an empty string even with
    // keepSeparator set.
    if (last && last != path) length = size_t(last - path) + (keepSeparator ? 1 : 0);
    auto* directory = static_cast<char*>(MM_ALLOC(length + 1, false));
    std::memcpy(directory, path, length);
    directory[length] = '\0';
    return directory;
}
