// IBuffer's whole-file save to the save area and load from the save area or the game folder.
#include "runner/data/buffers/buffer.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/load_save.h"

#include <cstring>

// Moves whole files between storage and the buffer: saving writes the chosen used range, and
// loading reads the file into a temporary block that Buffer_CopyMemory places by the buffer's
// type.
bool IBuffer::Save(const char* name, int32_t offset, int32_t count) {
    UsedRange(&offset, &count);
    static const uint8_t kNothing = 0;
    return LoadSave_WriteSaveFile(name, count > 0 ? data + offset : &kNothing, count);
}

bool IBuffer::Load(const char* name, int32_t sourceOffset, int32_t count,
                   int32_t destinationOffset) {
    // Web addresses are not file names here; the prefix test is case-sensitive.
    if (!name || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0)
        return false;
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    // A file in the save area hides a bundled one of the same name.
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return false;
    // An empty file counts as loaded but leaves the buffer unchanged.
    if (length > 0)
        Buffer_CopyMemory(this, bytes, length, sourceOffset, count < 0 ? -1 : count,
                          destinationOffset, type == BUFFER_GROW, type == BUFFER_WRAP, false);
    MM_FREE(bytes);
    return true;
}
